#pragma once
// UTF-8 checks for text that reaches users or files: paths, names, values.

#include <string>
#include <string_view>

namespace brisklane::fs {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// The text with every invalid sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace brisklane::fs
