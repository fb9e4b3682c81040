// Long sentences of panels, pages and dialogs wrap at the width they get:
// laid out with the real fonts, every line of each is inside its box.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/agents/mission_views.hpp"
#include "app/git/views.hpp"
#include "app/monitor/views.hpp"
#include "ui/headless.hpp"
#include "ui/paint.hpp"
#include "ui/text_wrap.hpp"
#include "view_fixture.hpp"

namespace brisklane::app {
namespace {

// Each text of the tree that begins with `start`, with where it went.
void find_texts(const View& v, const View::Layout& l, const std::string& start,
                std::vector<std::pair<const View*, ui::Rect>>& out) {
  if (v.kind() == View::Kind::Text && v.text().starts_with(start)) out.push_back({&v, l.rect});
  for (std::size_t i = 0; i < v.children().size() && i < l.children.size(); ++i)
    find_texts(v.children()[i], l.children[i], start, out);
}

struct Case {
  const char* name;
  std::function<View(const App&)> build;
  std::function<void(App&)> state;
  ui::Size window;
  std::vector<std::string> sentences;  // how each begins
};

constexpr const char* kGpuReason =
    "The NVIDIA management library (libnvidia-ml.so.1) could not be loaded: no such file";

// A panel builder framed at the side panel's width.
std::function<View(const App&)> framed(View (*panel)(const App&), float width) {
  return [=](const App& app) {
    return View::row({View::container(panel(app)).width(ui::Fixed(width)).height(ui::Fill),
                      View::space(ui::Fill, ui::Fill)})
        .width(ui::Fill)
        .height(ui::Fill);
  };
}

TEST(ViewWrap, LongSentencesWrapInsideTheirBoxes) {
  auto paused = [](App& app) {
    app.git.snapshot = GitPaused{"/work/repo", {"core.fsmonitor = ./watch.sh"}};
  };
  const std::vector<Case> cases = {
      {"paused git panel",
       framed(git_panel, 280),  // the side panel is 300 wide with 10 of padding
       paused,
       {1200, 760},
       {"Automatic Git status is paused", "Its own configuration (.git/config)",
        "Only trust it if you know"}},
      {"trust banner", git_dashboard_view, paused, {480, 300}, {"Its own config makes git run"}},
      {"Mission Control without agents",
       [](const App& app) { return mission_page_view(app, panes::Instant{}); },
       [](App&) {},
       {480, 300},
       {"Start one in"}},
      {"remove-worktree dialog",
       remove_worktree_overlay,
       [](App& app) {
         app.remove_worktree_dialog = RemoveWorktreeDialog{"/work/repo", "/work/repo-wt/x", "x"};
       },
       {480, 300},
       {"The folder is deleted."}},
      {"monitor",
       framed(monitor_panel, 280),
       [](App& app) {
         SystemSample s;
         s.gpu = system::GpuReading::failed(kGpuReason);
         app.monitor.latest = s;
       },
       {1200, 760},
       {"The NVIDIA management library", "Measured by the operating system"}},
  };
  for (const Case& c : cases) {
    App app = testing::workspace();
    c.state(app);
    ui::Headless h(c.window);
    const View view = c.build(app);
    View::Layout l;
    h.frame(view, &l);
    for (const std::string& start : c.sentences) {
      std::vector<std::pair<const View*, ui::Rect>> found;
      find_texts(view, l, start, found);
      ASSERT_EQ(found.size(), 1u) << c.name << ": " << start;
      const View* text = found.front().first;
      const ui::Rect r = found.front().second;
      auto measure = [&](std::string_view t) {
        return ui::paint::measure_text(text->font_face(), text->text_size(), t);
      };
      // Its lines at the width it got, each within that width, and the box
      // as tall as they are.
      const auto lines = ui::wrap_lines(text->text(), r.width,
                                        [&](std::string_view t) { return measure(t).width; });
      std::string joined;
      for (const ui::TextLine& line : lines) {
        const std::string_view piece = std::string_view(text->text()).substr(line.begin, line.size);
        EXPECT_LE(measure(piece).width, r.width + 0.5f) << c.name << ": " << piece;
        joined += (joined.empty() ? "" : "\n") + std::string(piece);
      }
      EXPECT_GE(r.height + 0.5f, measure(joined).height) << c.name << ": " << start;
      EXPECT_GT(lines.size(), 1u) << c.name << ": " << start;  // long enough to need it
      EXPECT_LE(r.x + r.width, c.window.width) << c.name << ": " << start;
    }
  }
}

}  // namespace
}  // namespace brisklane::app
