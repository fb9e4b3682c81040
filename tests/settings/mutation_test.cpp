// Randomly damaged files never break the readers' promises.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "base/utf8.hpp"
#include "settings/session.hpp"
#include "settings/settings.hpp"
#include "settings/text.hpp"

namespace brisklane::settings {
namespace {

// Makes one to six random edits: overwrite a byte, insert one, erase up to eight, or copy a
// stretch of the text to another place. The generator is taken by reference, so successive calls
// differ while a fixed seed repeats the whole run.
std::string mutate(std::string text, std::mt19937& rng) {
  static const std::string kAlphabet = "[]{}=\"',.\n #\\-0123456789eEinfatrueslhkyz_\xC3\xA9\xFF";
  const int edits = 1 + static_cast<int>(rng() % 6);
  // An erase can empty the text, and the modulo by its size would then divide by zero.
  for (int e = 0; e < edits && !text.empty(); ++e) {
    std::size_t at = rng() % text.size();
    switch (rng() % 4) {
      case 0:
        text[at] = kAlphabet[rng() % kAlphabet.size()];
        break;
      case 1:
        text.insert(at, 1, kAlphabet[rng() % kAlphabet.size()]);
        break;
      case 2:
        text.erase(at, 1 + rng() % 8);
        break;
      default: {
        std::size_t from = rng() % text.size();
        // substr makes a copy first, so inserting the text into itself is well defined; a length
        // past the end is cut short.
        text.insert(at, text.substr(from, rng() % 40));
      }
    }
  }
  return text;
}

// Returns the number of panes under the node and raises max_depth to the deepest level seen. The
// caller sets max_depth to 0 first, as it is never lowered here.
std::size_t count_panes(const LayoutNode& n, std::size_t depth, std::size_t& max_depth) {
  max_depth = std::max(max_depth, depth);
  if (const auto* s = n.as_split()) {
    EXPECT_GE(s->ratio, kSplitRatioMin);
    EXPECT_LE(s->ratio, kSplitRatioMax);
    return count_panes(*s->first, depth + 1, max_depth) +
           count_panes(*s->second, depth + 1, max_depth);
  }
  const auto* p = n.as_pane();
  EXPECT_FALSE(p->shell.empty());
  EXPECT_EQ(base::trim_unicode_space(p->shell), p->shell);
  return 1;
}

TEST(Mutation, SessionReaderKeepsItsLimits) {
  SavedSession seed;
  for (int t = 0; t < 3; ++t) {
    seed.tabs.push_back(LayoutNode::split(
        t % 2 == 0, 0.25f, LayoutNode::pane("Bash", "/home/me"),
        LayoutNode::split(false, 0.6f, LayoutNode::pane("Zsh"), LayoutNode::pane("sh", "/"))));
  }
  seed.viewer_files = {"/a", "/b"};
  seed.active = 2;
  seed.prompt_studio_docked = true;
  const std::string text = session_text(seed);
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    // Each round damages the intact text again, so damage does not pile up.
    const std::string damaged = mutate(text, rng);
    SavedSession s = parse_session(damaged);
    ASSERT_LE(s.tabs.size(), kSessionMaxTabs);
    ASSERT_LE(s.viewer_files.size(), kSessionMaxViewerFiles);
    if (s.tabs.empty()) {
      ASSERT_EQ(s.active, 0u);
    } else {
      ASSERT_LT(s.active, s.tabs.size());
    }
    for (const auto& tab : s.tabs) {
      std::size_t depth = 0;
      EXPECT_LE(count_panes(tab, 0, depth), kSessionMaxPanesPerTab);
      // Panes hang one level below their split, hence the extra one.
      EXPECT_LE(depth, kSessionMaxDepth + 1);
    }
    // What was read writes back and reads again unchanged.
    ASSERT_EQ(parse_session(session_text(s)), s) << damaged;
  }
}

TEST(Mutation, SettingsReaderKeepsItsLimits) {
  const std::string text = std::string(default_settings_text()) +
                           "\"Ctrl+K\" = \"command_palette\"\n\"F5\" = \"restart_shell\"\n";
  std::mt19937 rng(11);
  for (int i = 0; i < 3000; ++i) {
    const std::string damaged = mutate(text, rng);
    SettingsLoad load = read_settings(damaged);
    const Settings& s = load.settings;
    ASSERT_TRUE(std::isfinite(s.font_size));
    ASSERT_GE(s.font_size, kFontSizeMin);
    ASSERT_LE(s.font_size, kFontSizeMax);
    ASSERT_LE(s.scrollback, kScrollbackMax);
    if (s.default_shell) {
      ASSERT_FALSE(s.default_shell->empty());
      ASSERT_EQ(base::trim_unicode_space(*s.default_shell), *s.default_shell);
    }
    // Strictly rising names mean the list is sorted and holds no duplicate.
    for (std::size_t k = 1; k < s.keys.size(); ++k) ASSERT_LT(s.keys[k - 1].first, s.keys[k].first);
    // A failed load is all or nothing: plain defaults and exactly one problem.
    if (load.load_failed) {
      ASSERT_EQ(s, Settings{});
      ASSERT_EQ(load.problems.size(), 1u);
    }
    for (const auto& p : load.problems) {
      ASSERT_FALSE(p.empty());
      // Each problem must fit on one line.
      ASSERT_EQ(p.find_first_of("\n\r"), std::string::npos) << p;
    }
  }
}

}  // namespace
}  // namespace brisklane::settings
