/*
 * Runs wrap_text over a table of inputs, limits and exact expected results, printing the input
 * when one fails.
 */
#include "app/style/dialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisklane::app {
namespace {

// The limit is inclusive: "short text" has 10 characters and stays whole, "short texts" has 11 and
// breaks. A word longer than the limit is never cut but gets its own line.
TEST(WrapText, BreaksAtBlanksBeforeTheLimit) {
  const struct {
    std::string text;
    std::size_t max;
    std::string expected;
  } cases[] = {
      {"", 10, ""},
      {"short text", 10, "short text"},
      {"short texts", 10, "short\ntexts"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"a verylongwordindeed b", 5, "a\nverylongwordindeed\nb"},
      // Characters, not bytes: "é" is two bytes.
      {"\u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9\u00e9", 10,
       "\u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9\u00e9"},
      {"\u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 10,
       "\u00e9\u00e9\u00e9\u00e9\n\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_text(c.text, c.max), c.expected) << c.text;
}

}  // namespace
}  // namespace brisklane::app
