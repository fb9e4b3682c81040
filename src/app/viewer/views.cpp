/*
 * Builds the viewer's view tree from the app state without changing that state. viewer_frame puts
 * the toolbar, error, find bar, canvas and status line in a column beside the workspace. Buttons
 * and inputs carry ready-made viewer messages, and canvas_message translates what happens on the
 * canvas into the same kind of message. The canvas reads its text and colors through FileLines,
 * which refers to the open file instead of copying it.
 */
#include "app/viewer/views.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "app/viewer/actions.hpp"
#include "ui/code_view_element.hpp"

namespace brisklane::app {
namespace {

namespace vm = viewer_msg;

Message viewer_message(ViewerMessage m) {
  return Message{msg::Viewer{std::move(m)}};
}

// The open file's lines as the canvas reads them.
class FileLines final : public ui::CodeLines {
 public:
  // Keeps a reference, so the file must stay alive and at the same address while the canvas uses
  // this object. Adding or removing entries in the files vector can move it.
  explicit FileLines(const ViewerFile& file) : file_(file) {}
  std::uint64_t count() const override { return file_.document.display_lines.size(); }
  std::string_view display(std::uint64_t line) const override {
    return file_.document.display_lines[line];
  }
  // Must be true before spans() is called for the line, because spans() reads the optional
  // highlights unchecked. It is false for a file not yet colored and for lines past the end of the
  // highlights.
  bool has_spans(std::uint64_t line) const override {
    return file_.highlights && line < file_.highlights->size();
  }
  std::span<const ui::CodeSpan> spans(std::uint64_t line) const override {
    // One buffer serves all lines, so a returned span is valid only until the next call. Reusing
    // it saves an allocation for each line drawn.
    spans_.clear();
    for (const viewer::HighlightSpan& s : (*file_.highlights)[line])
      spans_.push_back({s.start, s.end, s.slot, s.bold, s.italic});
    return spans_;
  }

 private:
  const ViewerFile& file_;
  mutable std::vector<ui::CodeSpan> spans_;
};

ui::CodeViewColors canvas_colors() {
  ui::CodeViewColors c;
  c.bg_0 = slot(UiSlot::Bg0);
  c.bg_1 = slot(UiSlot::Bg1);
  c.border = slot(UiSlot::Border);
  c.selection = slot(UiSlot::Selection);
  c.text = slot(UiSlot::Text);
  c.text_faint = slot(UiSlot::TextFaint);
  c.accent = slot(UiSlot::Accent);
  c.yellow = slot(UiSlot::Yellow);
  // Relies on the ten syntax slots having consecutive values from Syntax0 on; reordering that enum
  // would mix up the code colors.
  for (int i = 0; i < 10; ++i)
    c.code[i] = slot(static_cast<UiSlot>(static_cast<int>(UiSlot::Syntax0) + i));
  return c;
}

Message canvas_message(const ui::CodeViewAction& a) {
  using K = ui::CodeViewAction::Kind;
  switch (a.kind) {
    case K::ScrollBy:
      return viewer_message(vm::Scroll{a.rows});
    case K::MinimapPressed:
      return viewer_message(vm::CenterOn{a.line});
    case K::MinimapDragged:
      return viewer_message(vm::ScrollTo{a.fraction});
    // The canvas reports how many rows fit, and this count is what paging and the status line work
    // with once it is stored as visible_rows.
    case K::RowsFit:
      return viewer_message(vm::Rows{a.count});
    case K::LinePressed:
      return viewer_message(vm::Pointer{a.line, a.extend});
    case K::LineDragged:
      return viewer_message(vm::MoveTo{a.line});
  }
  // Reached only for a kind outside the enum, as each listed case returns.
  return viewer_message(vm::Rows{a.count});
}

View toolbar(const App& app, bool has_file) {
  std::vector<View> tabs;
  // The messages and ids built here carry the tab's position, not its path, so they hold only for
  // the file order at the time the view was built.
  for (std::size_t i = 0; i < app.viewer.files.size(); ++i) {
    const bool on = app.viewer.active && *app.viewer.active == i;
    View name = button(viewer::file_label(app.viewer.files[i].document.path),
                       viewer_message(vm::SelectTab{i}),
                       on ? ButtonLook::Bordered : ButtonLook::Flat, 12, ui::Padding(3, 8));
    View close =
        button("×", viewer_message(vm::CloseTab{i}), ButtonLook::FlatDanger, 12, ui::Padding(3, 6));
    tabs.push_back(View::row({std::move(name).id("viewer-tab-" + std::to_string(i)),
                              std::move(close).id("viewer-tab-close-" + std::to_string(i))})
                       .spacing(0)
                       .id(viewer_tab_entry_id(i)));
  }
  View strip = View::scrollable(std::string(kViewerTabStripId),
                                View::row(std::move(tabs)).spacing(4).align_y(ui::Align::Center),
                                ui::ScrollAxis::Horizontal)
                   .width(ui::Fill)
                   .scrollbar_width(2);
  // Gives no message when no file is open, so the buttons that need a file have nothing to send.
  // Find and hide don't go through this and keep their messages.
  auto when_file = [&](ViewerMessage m) -> std::optional<Message> {
    if (!has_file) return std::nullopt;
    return viewer_message(std::move(m));
  };
  return View::row({std::move(strip),
                    flat_button("Find", viewer_message(vm::OpenFind{})).id("viewer-find"),
                    // Beside a narrow terminal the path buttons give way to those
                    // that act on what is shown.
                    flat_button("Copy path", when_file(vm::CopyPath{}))
                        .id("viewer-copy-path")
                        .gives_way(1, 48),
                    flat_button("Insert path", when_file(vm::InsertPath{}))
                        .id("viewer-insert-path")
                        .gives_way(2, 48),
                    flat_button("Reload", when_file(vm::Reload{})).id("viewer-reload"),
                    flat_button("×", viewer_message(vm::Hide{})).id("viewer-hide")})
      .spacing(4)
      .width(ui::Fill)
      .align_y(ui::Align::Center);
}

// Edits to the text send the whole query as FindQuery, and submitting the input does the same as
// the down button, FindNext. The count beside it comes from viewer_find_count.
View find_bar(const App& app) {
  View input =
      styled_input(View::text_input(
                       std::string(kViewerFindId), app.viewer.find_query, "Find in file",
                       [](std::string q) { return viewer_message(vm::FindQuery{std::move(q)}); },
                       viewer_message(vm::FindNext{}))
                       .size(12)
                       .padding(ui::Padding(4, 8))
                       .width(ui::Fill),
                   input_style());
  return View::row({std::move(input), label(viewer_find_count(app), 11, slot(UiSlot::TextDim)),
                    flat_button("↑", viewer_message(vm::FindPrevious{})).id("viewer-find-up"),
                    flat_button("↓", viewer_message(vm::FindNext{})).id("viewer-find-down"),
                    flat_button("×", viewer_message(vm::CloseFind{})).id("viewer-find-close")})
      .spacing(4)
      .width(ui::Fill)
      .align_y(ui::Align::Center);
}

View canvas(const App& app, const ViewerFile& file) {
  ui::CodeView view;
  view.selection = file.selected_lines;
  // Hits are handed over only while the find bar is open, so closing it removes the marks even if
  // the hit list is still filled.
  if (app.viewer.find_open) {
    view.hits = app.viewer.find_hits;
    // find_current is an index into find_hits, while the canvas wants the line itself. The range
    // check guards against an index that is past the end of the present list.
    if (app.viewer.find_current && *app.viewer.find_current < app.viewer.find_hits.size())
      view.current_hit = app.viewer.find_hits[*app.viewer.find_current];
  }
  view.top_line = file.top_line;
  view.visible_rows = file.visible_rows;
  view.font_size = app.font_size;
  view.colors = canvas_colors();
  // The geometry cache belongs to the file, not to this view, so it outlasts the view being
  // rebuilt. It is mutable, which lets the canvas fill it through a const file.
  View c = ui::code_view_canvas<Message>(std::string(kViewerCanvasId), std::move(view),
                                         std::make_shared<FileLines>(file), file.geometry_cache,
                                         canvas_message);
  // The border shows whether the viewer holds the keys.
  const ui::Color edge = slot(app.screen.focus.viewer ? UiSlot::Accent : UiSlot::Border);
  return View::container(std::move(c))
      .width(ui::Fill)
      .height(ui::Fill)
      .padding(1)
      .border(edge, 1)
      .radius(4);
}

}  // namespace

// Units are steps of 1024 and the unit is chosen before rounding: 1536 gives "1.5 KB", while
// 1048575, one byte short of a megabyte, gives "1024.0 KB".
std::string viewer_size_text(std::uint64_t bytes) {
  if (bytes >= 1048576) return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1048576.0);
  if (bytes >= 1024) return fmt::format("{:.1f} KB", static_cast<double>(bytes) / 1024.0);
  return fmt::format("{} B", bytes);
}

std::string viewer_status_line(const ViewerFile& file) {
  const ViewerDocument& d = file.document;
  const std::uint64_t n = d.lines.size();
  std::string syntax = d.syntax;
  // The order matters: finished highlights win over a running job, and the size limits are looked
  // at only when there is neither. Plain text is left out of the last case, as it has no colors to
  // miss.
  if (file.highlights)
    syntax = d.syntax;
  else if (file.highlighting)
    syntax = fmt::format("{} (coloring…)", d.syntax);
  else if (d.syntax != "Plain Text" &&
           (d.size > viewer::kHighlightMaxBytes || n > viewer::kHighlightMaxLines))
    syntax = fmt::format("{} (too large to color)", d.syntax);
  // top_line counts from 0 and the text from 1. With 120 lines and 30 rows, top_line 100 gives
  // last = min(120, 130) = 120 and first = 101. An empty file gives 0 for both, because first is
  // capped by last.
  const std::uint64_t last = std::min(n, file.top_line + file.visible_rows);
  const std::uint64_t first = std::min(file.top_line + 1, last);
  std::vector<std::string> parts = {syntax,
                                    fmt::format("{} lines", n),
                                    std::string(viewer::encoding_label(d.encoding)),
                                    d.crlf ? "CRLF" : "LF",
                                    viewer_size_text(d.size),
                                    fmt::format("lines {}–{}", first, last)};
  if (file.selected_lines) {
    const auto [a, b] = *file.selected_lines;
    // The cursor can lie above the anchor, so the smaller is taken from the larger to keep the
    // unsigned difference from wrapping. Both ends count: anchor 7 and cursor 3 make 5 lines.
    const std::uint64_t count = (a > b ? a - b : b - a) + 1;
    parts.push_back(fmt::format("{} line{} selected (Ctrl+C)", count, a != b ? "s" : ""));
  }
  return fmt::format("{}", fmt::join(parts, " · "));
}

std::string viewer_find_count(const App& app) {
  const std::size_t h = app.viewer.find_hits.size();
  // find_current counts from 0, so index 1 among 12 hits reads "2 of 12 lines". Hits without a
  // current one show only their number, and an empty query shows nothing instead of "no matches".
  if (h > 0 && app.viewer.find_current)
    return fmt::format("{} of {} lines", *app.viewer.find_current + 1, h);
  if (h > 0) return fmt::format("{} lines", h);
  return app.viewer.find_query.empty() ? std::string() : std::string("no matches");
}

View viewer_frame(const App& app, View workspace) {
  if (!app.viewer.shown) return workspace;
  // Null when no file is open. The frame is still drawn then, with a hint in place of the canvas
  // and status line, so an open error can be read without a file.
  const ViewerFile* file = active_viewer_file(app);
  std::vector<View> column;
  column.push_back(toolbar(app, file != nullptr));
  if (app.viewer.error) column.push_back(label(*app.viewer.error, 12, slot(UiSlot::Red)));
  if (app.viewer.find_open) column.push_back(find_bar(app));
  if (file) {
    column.push_back(canvas(app, *file));
    column.push_back(label(viewer_status_line(*file), 11, slot(UiSlot::TextDim)));
  } else {
    column.push_back(
        View::container(label("Open a file from the explorer (View) or from a Git diff.", 12,
                              slot(UiSlot::TextDim)))
            .width(ui::Fill)
            .height(ui::Fill)
            .center());
  }
  View frame = styled(
      View::container(View::column(std::move(column)).spacing(6).width(ui::Fill).height(ui::Fill))
          .padding(8)
          .width(ui::Fill)
          .height(ui::Fill),
      rule_style());
  // Narrower than this the toolbar's labels would go.
  constexpr float kMinWidth = 200;
  // Four ninths of the row fall below the minimum once it is narrower than 450, and from there the
  // minimum sets the viewer's width.
  return View::row(
             {View::container(std::move(workspace)).width(ui::FillPortion(5)),
              View::container(std::move(frame)).width(ui::FillPortion(4)).min_width(kMinWidth)})
      .spacing(0);
}

}  // namespace brisklane::app
