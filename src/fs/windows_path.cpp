/*
 * Recognises drive paths and drops the verbatim prefix by looking at characters alone, without
 * asking the file system.
 */
#include "fs/windows_path.hpp"

#include "base/utf8.hpp"

namespace brisklane::fs {

namespace {
bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

bool has_drive_form(std::string_view text) {
  if (text.size() < 2 || !is_ascii_letter(text[0]) || text[1] != ':') return false;
  return text.size() == 2 || text[2] == '\\' || text[2] == '/';
}

std::string strip_verbatim_prefix(std::string_view target) {
  constexpr std::string_view kVerbatim = "\\\\?\\";
  if (base::is_valid_utf8(target) && target.size() >= kVerbatim.size() + 2 &&
      target.substr(0, kVerbatim.size()) == kVerbatim) {
    std::string_view rest = target.substr(kVerbatim.size());
    // The size check above demands six bytes, four of prefix and two more, so both of these reads
    // stay inside the text.
    if (is_ascii_letter(rest[0]) && rest[1] == ':') return std::string(rest);
  }
  return std::string(target);
}

}  // namespace brisklane::fs
