#pragma once

// Turning a path into the text a pane's shell reads back as that same path.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "terminal/shell.hpp"

namespace brisklane::terminal {

// The text to type for `path` in a shell of `kind`; the caller appends a space.
std::string quote_path_for_shell(ProgramKind kind, std::string_view path);

// Single-quoted for a POSIX shell unless every character is plain.
std::string quote_posix(std::string_view text);

// "C:\x\y" gives {'c', "x/y"}; "C:" gives {'c', ""}; drive-relative forms give nothing.
std::optional<std::pair<char, std::string>> split_drive_path(std::string_view text);

}  // namespace brisklane::terminal
