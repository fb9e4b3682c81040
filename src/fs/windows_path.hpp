#pragma once
// Text rules for Windows path forms. Settings and session files written on
// Windows carry such paths, so they are understood here as plain text.

#include <string>
#include <string_view>

namespace brisklane::fs {

// A drive path: an ASCII letter, ':', then nothing or '\' or '/'.
// "C:", "c:\x" and "C:/x" pass; "C:x", UNC and verbatim paths do not.
bool has_drive_form(std::string_view text);

// "\\?\D:\work" becomes "D:\work"; every other text is returned unchanged,
// including verbatim UNC forms such as "\\?\UNC\server\share".
std::string strip_verbatim_prefix(std::string_view target);

}  // namespace brisklane::fs
