#pragma once
// Small text helpers shared by the git parsers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::git {

// An unsigned 32-bit decimal with an optional leading "+"; none otherwise.
std::optional<std::uint32_t> parse_u32(std::string_view s);
// A signed 64-bit decimal with an optional leading "+" or "-"; none otherwise.
std::optional<std::int64_t> parse_i64(std::string_view s);

// Splits at every `sep`; a text ending in `sep` gives an empty last piece.
std::vector<std::string_view> split(std::string_view s, char sep);

// Lossy UTF-8 for display.
std::string lossy(std::string_view bytes);

// Control characters (below 32 and 127) as \n, \t or \xNN, so a value shows
// on one line.
std::string escape_controls(std::string_view s);

bool is_hex_digit(char c);

}  // namespace brisklane::git
