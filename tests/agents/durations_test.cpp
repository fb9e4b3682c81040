/*
 * Pins the exact text of two formatters: spans of whole seconds, and the age of the last output
 * when it is absent, fresh or older.
 */
#include "agents/durations.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace brisklane::agents {
namespace {

using namespace std::chrono_literals;

TEST(FormatDuration, TwoUnitsTruncated) {
  // A span shows at most two units, and the rest is cut rather than rounded: 3659 s reads 1h 00m,
  // losing 59 s.
  const std::pair<std::uint64_t, std::string> cases[] = {
      {0, "0s"},
      {59, "59s"},
      {60, "1m 00s"},
      {3599, "59m 59s"},
      {3600, "1h 00m"},
      {3659, "1h 00m"},
      {86399, "23h 59m"},
      {86400, "1d 00h"},
      {183600, "2d 03h"},
      {365 * 86400ull, "365d 00h"},
      {std::numeric_limits<std::uint64_t>::max(), "213503982334601d 07h"},
  };
  for (const auto& [s, want] : cases) EXPECT_EQ(format_duration(s), want) << s;
}

TEST(OutputAgeText, Phrases) {
  EXPECT_EQ(output_age_text(std::nullopt), "no output yet");
  // Ages below 2 s read as now.
  EXPECT_EQ(output_age_text(1900ms), "output now");
  EXPECT_EQ(output_age_text(2s), "no output for 2s");
  EXPECT_EQ(output_age_text(65s), "no output for 1m 05s");
}

}  // namespace
}  // namespace brisklane::agents
