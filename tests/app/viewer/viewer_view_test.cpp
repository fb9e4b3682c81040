// The viewer frame's element tree and texts, built from the state.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../view_fixture.hpp"
#include "app/update.hpp"
#include "app/view.hpp"
#include "app/viewer/actions.hpp"
#include "app/viewer/views.hpp"
#include "ui/headless.hpp"

namespace brisklane::app {
namespace {

using testing::button_with;
using testing::has;
using testing::texts;

namespace vm = viewer_msg;

// Searches the tree depth first and stops at the first canvas; the function passes itself to
// any_of as the test for the children.
bool has_canvas(const View& v) {
  if (v.kind() == View::Kind::Canvas) return true;
  return std::any_of(v.children().begin(), v.children().end(), has_canvas);
}

// Builds a record without touching the disk. The byte size is set apart from the lines, so a test
// can reach a size limit without making that much text. The display lines must match the lines in
// number.
ViewerFile file_of(std::size_t lines, std::uint64_t bytes, std::string syntax = "Plain Text") {
  ViewerFile f;
  f.document.path = "/w/notes.txt";
  f.document.lines.assign(lines, "x");
  f.document.display_lines.assign(lines, "x");
  f.document.size = bytes;
  f.document.syntax = std::move(syntax);
  return f;
}

TEST(ViewerStatusLine, ReadsTheFileAndItsView) {
  ViewerFile f = file_of(120, 3482);
  f.visible_rows = 40;
  EXPECT_EQ(viewer_status_line(f), "Plain Text · 120 lines · UTF-8 · LF · 3.4 KB · lines 1–40");

  // Either limit alone switches colouring off. This file is one line over 50,000 with few bytes;
  // the next sits exactly on both limits and is still coloured until one more byte is added.
  ViewerFile big = file_of(50'001, 100, "C++");
  EXPECT_TRUE(viewer_status_line(big).starts_with("C++ (too large to color) · "))
      << viewer_status_line(big);
  ViewerFile edge = file_of(50'000, 2'097'152, "C++");
  EXPECT_TRUE(viewer_status_line(edge).starts_with("C++ · 50000 lines"))
      << viewer_status_line(edge);
  edge.document.size += 1;
  EXPECT_NE(viewer_status_line(edge).find("too large"), std::string::npos);
  // Plain text has nothing to colour, so the note is left out even above the byte limit.
  ViewerFile plain = file_of(10, 3'000'000);
  EXPECT_EQ(viewer_status_line(plain).find("too large"), std::string::npos);
  // The file is still one byte over the limit here, so a running highlight job takes precedence
  // over the size note.
  edge.highlighting = true;
  EXPECT_TRUE(viewer_status_line(edge).starts_with("C++ (coloring…) · "))
      << viewer_status_line(edge);

  // With no lines the range must read 0–0 and not start at 1.
  ViewerFile empty = file_of(0, 0);
  empty.document.crlf = true;
  empty.document.encoding = viewer::TextEncoding::Utf16Be;
  EXPECT_EQ(viewer_status_line(empty), "Plain Text · 0 lines · UTF-16 BE · CRLF · 0 B · lines 0–0");

  // The ends may come in either order and both count: 7 down to 3 is 5 lines.
  f.selected_lines = std::pair<std::uint64_t, std::uint64_t>{7, 3};
  EXPECT_NE(viewer_status_line(f).find(" · 5 lines selected (Ctrl+C)"), std::string::npos);
  f.selected_lines = std::pair<std::uint64_t, std::uint64_t>{4, 4};
  EXPECT_NE(viewer_status_line(f).find(" · 1 line selected (Ctrl+C)"), std::string::npos);

  // The unit is chosen before rounding: 1,048,575 bytes is still below a megabyte, and 1023.999 KB
  // rounds to "1024.0 KB".
  for (const auto& [bytes, text] : std::vector<std::pair<std::uint64_t, std::string>>{
           {1023, "1023 B"}, {1024, "1.0 KB"}, {1'048'575, "1024.0 KB"}, {1'048'576, "1.0 MB"}})
    EXPECT_EQ(viewer_size_text(bytes), text);
}

TEST(ViewerFindCount, CountsHitsAndTheCurrentOne) {
  App app;
  EXPECT_EQ(viewer_find_count(app), "");
  // The text depends on how far the search has got: nothing without a query, then the missing
  // hits, then the bare total, and a position once a hit is current. Index 0 is shown as 1.
  app.viewer.find_query = "q";
  EXPECT_EQ(viewer_find_count(app), "no matches");
  app.viewer.find_hits = std::vector<std::uint64_t>(12, 0);
  EXPECT_EQ(viewer_find_count(app), "12 lines");
  app.viewer.find_current = 0;
  EXPECT_EQ(viewer_find_count(app), "1 of 12 lines");
}

TEST(ViewerFrame, EmptyStateDisabledButtonsAndTheFiveToFourShare) {
  App app;
  View workspace = View::space(ui::Fill, ui::Fill);
  // While the viewer is hidden the workspace comes back unwrapped, so the root is the plain space
  // that was passed in.
  EXPECT_EQ(viewer_frame(app, View::space(ui::Fill, ui::Fill)).kind(), View::Kind::Space);

  app.viewer.shown = true;
  app.viewer.error = "cannot read /x: gone";
  app.viewer.find_open = true;
  View frame = viewer_frame(app, std::move(workspace));
  std::vector<std::string> t = texts(frame);
  EXPECT_TRUE(has(t, "Open a file from the explorer (View) or from a Git diff."));
  EXPECT_TRUE(has(t, "cannot read /x: gone"));
  EXPECT_FALSE(has_canvas(frame));
  // A disabled button is still in the tree but has no message to send. Find keeps its message even
  // with no file open.
  for (const char* disabled : {"Copy path", "Insert path", "Reload"}) {
    ASSERT_TRUE(button_with(frame, disabled)) << disabled;
    EXPECT_FALSE(button_with(frame, disabled)->on_press()) << disabled;
  }
  EXPECT_TRUE(button_with(frame, "Find")->on_press());
  // The error line comes before the find bar.
  EXPECT_LT(std::find(t.begin(), t.end(), "cannot read /x: gone"),
            std::find(t.begin(), t.end(), "↑"));

  // A made-up measure, half the font size for each byte, keeps the layout independent of real
  // fonts.
  const auto measure = [](ui::FontFace, float size, std::string_view s) {
    return ui::Size{static_cast<float>(s.size()) * size * 0.5f, size};
  };
  // The workspace takes five parts of nine and the viewer four: 1800 * 5 / 9 = 1000 and 1800 * 4 /
  // 9 = 800.
  const View::Layout l = frame.layout({0, 0, 1800, 900}, measure);
  ASSERT_EQ(l.children.size(), 2u);
  EXPECT_FLOAT_EQ(l.children[0].rect.width, 1000);
  EXPECT_FLOAT_EQ(l.children[1].rect.width, 800);
  EXPECT_FLOAT_EQ(l.children[1].rect.x, 1000);
}

TEST(ViewerFrame, AnActiveFileShowsItsTabCanvasAndStatus) {
  App app;
  app.viewer.shown = true;
  app.viewer.files.push_back(file_of(3, 6));
  app.viewer.files.push_back(file_of(1, 1));
  app.viewer.files[1].document.path = "/";
  app.viewer.active = 0;
  View frame = viewer_frame(app, View::space(ui::Fill, ui::Fill));
  std::vector<std::string> t = texts(frame);
  EXPECT_TRUE(has(t, "notes.txt"));
  EXPECT_TRUE(has(t, "/"));  // no file name: the whole path
  EXPECT_TRUE(has_canvas(frame));
  EXPECT_TRUE(has(t, "Plain Text · 3 lines · UTF-8 · LF · 6 B · lines 1–3"));
  // The button must carry the viewer's own Reload message wrapped in msg::Viewer, which is the
  // form update() takes.
  ASSERT_TRUE(button_with(frame, "Reload")->on_press());
  const Message& reload = *button_with(frame, "Reload")->on_press();
  ASSERT_TRUE(std::holds_alternative<msg::Viewer>(reload));
  EXPECT_TRUE(std::holds_alternative<vm::Reload>(std::get<msg::Viewer>(reload).message));

  // An active index past the end counts as no active file.
  app.viewer.active = 5;
  EXPECT_FALSE(has_canvas(viewer_frame(app, View::space(ui::Fill, ui::Fill))));
}

// A theme switch repaints the open file in the new colours at the next
// frame, although nothing about the file changed.
TEST(ViewerFrame, AThemeSwitchRepaintsTheOpenFile) {
  App app;
  app.viewer.shown = true;
  app.viewer.files.push_back(file_of(3, 6));
  app.viewer.active = 0;
  ui::Headless h;
  // Whether the picture holds the current theme's background.
  auto painted_in_current_theme = [&] {
    // Painting the frame fills the file's geometry cache, which outlives the view. A cache kept
    // across the theme switch would still hold the old background and fail the search below.
    h.frame(viewer_frame(app, View::space(ui::Fill, ui::Fill)));
    const std::uint32_t bg = ui::pack_color(slot(UiSlot::Bg0));
    const auto& quads = app.viewer.files[0].geometry_cache.list.quads;
    return std::any_of(quads.begin(), quads.end(),
                       [&](const ui::DrawQuad& q) { return q.color == bg; });
  };
  // The first theme is painted so that a cache exists before the switch; without it the second
  // check would prove nothing.
  update(app, Message{msg::RunCommand{Command::theme(ThemeId::Midnight)}});
  EXPECT_TRUE(painted_in_current_theme());
  update(app, Message{msg::RunCommand{Command::theme(ThemeId::Arctic)}});
  EXPECT_TRUE(painted_in_current_theme());
  // The colours are looked up without the App, so the theme outlives this test. Midnight is set
  // again for tests that run later in the same process.
  update(app, Message{msg::RunCommand{Command::theme(ThemeId::Midnight)}});
}

// Choosing a file scrolls the strip of open files, when it must, so that
// its tab shows whole.
TEST(ViewerFrame, TheActiveFileStaysInViewOfItsStrip) {
  ui::Headless h({1200, 760});
  App app = testing::workspace(1);
  app.viewer.shown = true;
  for (int i = 0; i < 6; ++i) {
    app.viewer.files.push_back(file_of(3, 6));
    app.viewer.files.back().document.path =
        "/w/a_rather_long_file_name_" + std::to_string(i) + ".cpp";
  }
  // The order goes to both ends and into the middle, so the strip has to scroll both ways. The
  // scroll offset carries over from one choice to the next.
  for (std::size_t chosen : {5u, 0u, 3u, 5u, 1u}) {
    SCOPED_TRACE(chosen);
    const Task t = update(app, msg::Viewer{vm::SelectTab{chosen}});
    // No runtime is here to carry out the task, so its scroll requests are applied to the headless
    // window by hand before the next frame.
    for (const auto* snap : t.all<Task::SnapTo>()) {
      if (snap->relative)
        h.ops().snap_to(snap->id, snap->x, snap->y, snap->keep);
      else
        h.ops().reveal(snap->id, snap->keep);
    }
    const View root = app_view(app);
    View::Layout l;
    h.frame(root, &l);
    const View::Layout* strip = root.find(l, std::string(kViewerTabStripId));
    const View::Layout* tab = root.find(l, viewer_tab_entry_id(chosen));
    ASSERT_TRUE(strip && tab);
    const float offset = h.scroll_offset(kViewerTabStripId);
    // The layout gives the tab's place before scrolling, so the offset is taken off before
    // comparing it with the strip. Half a pixel is allowed for rounding.
    EXPECT_GE(tab->rect.x - offset, strip->rect.x - 0.5f);
    EXPECT_LE(tab->rect.x + tab->rect.width - offset, strip->rect.x + strip->rect.width + 0.5f);
  }
}

}  // namespace
}  // namespace brisklane::app
