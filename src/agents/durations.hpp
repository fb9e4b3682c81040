#pragma once
// Short texts for measured times: how long an agent has run, how long ago it
// last wrote output.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace brisklane::agents {

// "59s", "1m 05s", "3h 00m", "2d 03h": two units, truncated.
std::string format_duration(std::uint64_t seconds);

// "no output yet", "output now" (under 2 s) or "no output for {duration}".
std::string output_age_text(std::optional<std::chrono::nanoseconds> age);

}  // namespace brisklane::agents
