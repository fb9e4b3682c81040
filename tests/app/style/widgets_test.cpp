// The shared builders' looks, drawn by the toolkit without a window.

#include "app/style/widgets.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/style/dialog.hpp"
#include "ui/headless.hpp"

namespace brisklane::app {
namespace {

TEST(CaptionText, IsElevenPixelsHigh) {
  const auto measure = [](ui::FontFace, float size, std::string_view) {
    return ui::Size{10, size};
  };
  EXPECT_FLOAT_EQ(caption_text("SYSTEM").layout({0, 0, 200, 100}, measure).rect.height, 11);
}

// How many vertices of the last frame carry each colour of the theme.
std::vector<std::size_t> theme_colours(const ui::Headless& h) {
  std::vector<std::size_t> out;
  for (std::size_t s = 0; s < kUiColorCount; ++s)
    out.push_back(h.vertices_colored(slot(static_cast<UiSlot>(s))));
  return out;
}

// A button without a message draws its label faint, whatever its look or
// label colour, and the pointer over it changes nothing; with a message the
// label is not faint and the pointer over it shows.
TEST(Buttons, DisabledOnesAreFaintAndNeverHot) {
  using Build = std::function<View(std::optional<Message>)>;
  const Message m{msg::StudioClose{}};
  const std::vector<std::pair<std::string, Build>> builders = {
      {"flat", [](auto p) { return flat_button("Reload", std::move(p)); }},
      {"bordered in a colour",
       [](auto p) {
         return button("Open test terminals", std::move(p), ButtonLook::Bordered, 12,
                       ui::Padding(4, 10), slot(UiSlot::Accent));
       }},
      {"accent",
       [](auto p) {
         return accent_button("Go", std::move(p), slot(UiSlot::Green), 12, ui::Padding(4, 10));
       }},
      {"action",
       [](auto p) { return action_button("Go to", std::move(p), UiSlot::Accent, false); }},
  };
  for (const auto& [name, build] : builders) {
    for (const bool live : {false, true}) {
      ui::Headless h({400, 100});
      const View b = View::container(build(live ? std::optional(m) : std::nullopt)).padding(10);
      h.mouse_move(390, 90);
      h.frame(b);
      const auto away = theme_colours(h);
      h.mouse_move(25, 20);
      h.frame(b);
      h.frame(b);
      const auto over = theme_colours(h);
      const std::size_t faint = static_cast<std::size_t>(UiSlot::TextFaint);
      if (live) {
        EXPECT_EQ(away[faint], 0u) << name;
        EXPECT_NE(away, over) << name;
      } else {
        EXPECT_GT(away[faint], 0u) << name;
        EXPECT_EQ(away, over) << name;
      }
    }
  }
}

}  // namespace
}  // namespace brisklane::app
