#!/usr/bin/env bash
# Mechanical renames in src/app and tests/app that follow the move of the
# modules onto base's result, UTF-8 and version. Run from the repository root.
set -euo pipefail

# rename PATTERN SED_EXPRESSION: applies the expression to every app file
# that matches the (extended) pattern.
rename() {
  grep -rlZE "$1" src/app tests/app 2>/dev/null | xargs -0 -r sed -i -E "$2" || true
}

# One result type: fs::Status and pty's Result/Error are base's.
rename 'fs::Status' 's/\bfs::Status\b/base::Status/g'
rename 'pty::(Result|Error|os_error_text)\b' 's/\bpty::(Result|Error|os_error_text)\b/base::\1/g'
rename '"(fs/status|pty/result)\.hpp"' 's@"(fs/status|pty/result)\.hpp"@"base/result.hpp"@g'
# A session's start failure: base's error() is the message, error_text() adds the cause.
rename 'started\.error\(\)\.text\(\)' 's/started\.error\(\)\.text\(\)/started.error_text()/g'

# One UTF-8: fs's checks are base's.
rename '"fs/utf8\.hpp"' 's@"fs/utf8\.hpp"@"base/utf8.hpp"@g'
rename 'fs::(is_valid_utf8|to_valid_utf8)\b' 's/\bfs::(is_valid_utf8|to_valid_utf8)\b/base::\1/g'
