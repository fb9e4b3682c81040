#!/usr/bin/env bash
# Mechanical renames in src/app for changes made outside it; run from the repo root.
set -euo pipefail
# find_on_path moved from terminal to fs.
sed -i 's/terminal::find_on_path/fs::find_on_path/g' src/app/command_helpers.cpp src/app/boot.cpp
sed -i 's|^#include "terminal/shell.hpp"$|#include "fs/find_on_path.hpp"\n#include "terminal/shell.hpp"|' src/app/command_helpers.cpp src/app/boot.cpp
