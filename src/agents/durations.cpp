/*
 * Turns seconds into a text of at most two units, and the age of the last output into a phrase.
 */
#include "agents/durations.hpp"

#include <fmt/format.h>

namespace brisklane::agents {

std::string format_duration(std::uint64_t s) {
  if (s < 60) return fmt::format("{}s", s);
  if (s < 3600) return fmt::format("{}m {:02}s", s / 60, s % 60);
  if (s < 86400) return fmt::format("{}h {:02}m", s / 3600, (s % 3600) / 60);
  return fmt::format("{}d {:02}h", s / 86400, (s % 86400) / 3600);
}

std::string output_age_text(std::optional<std::chrono::nanoseconds> age) {
  if (!age) return "no output yet";
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*age).count();
  // The cast truncates, so 1.9 s is still "now"; negative ages end here too, before the unsigned
  // cast.
  if (seconds <= 1) return "output now";
  return "no output for " + format_duration(static_cast<std::uint64_t>(seconds));
}

}  // namespace brisklane::agents
