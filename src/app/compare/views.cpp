/*
 * Builds the compare page from the app's state and one comparison result. compare_page ends early
 * with a placeholder when the worktrees could not be listed or there are no two sides; the section
 * builders rely on that and read r.sides without testing it again. Nothing here changes the state:
 * controls carry messages or commands, and the handlers act on them. Long lists go through
 * row_list, which calls its row builder later, while drawing, so a builder must own or share the
 * data it captures.
 */
#include "app/compare/views.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/agent_kind.hpp"
#include "app/compare/actions.hpp"
#include "app/style/dialog.hpp"
#include "app/style/view_text.hpp"
#include "app/style/widgets.hpp"
#include "base/utf8.hpp"
#include "ui/layers.hpp"
#include "ui/pick_list.hpp"
#include "ui/text_editor.hpp"

namespace brisklane::app {
namespace {

// Files beyond this number are not listed, only counted in a note under the table.
constexpr std::size_t kFileRows = 500;
// Caps the side-by-side list's content at 2000 rows of 18, a height of 36000.
constexpr std::size_t kSideRows = 2000;
// The fixed height of the side-by-side list, and the most that the file list may take.
constexpr float kListHeight = 420;
constexpr float kBarWidth = 6;
// Rows of one height, so that the rows in view follow from the offset alone.
constexpr float kFileRowHeight = 30;
constexpr float kSideRowHeight = 18;
// The file table's columns: the path's at least this, then A's and B's.
constexpr float kPathMinWidth = 100;
// The header and the cells share this width, so the columns line up. Two of them, the path's
// minimum and 8 more give the table its least width of 100 + 220 + 8 = 328.
constexpr float kSideColumnWidth = 110;

// A scrolled list that builds, lays out and draws only the rows in view: a
// long diff costs what its visible part costs.
View row_list(std::string id, std::size_t count, float row_height, float height,
              std::function<View(std::size_t)> build) {
  // The canvas keeps the id and the builder by value, since it runs after this function has
  // returned. The builder is called only with indexes below count, and each row is forced to
  // row_height, because a row of another height would not match the computed positions.
  return View::canvas(
      ui::Fill, ui::Fixed(height),
      [id = std::move(id), count, row_height, build = std::move(build)](const ui::Rect& r,
                                                                        std::vector<Message>& out) {
        const float content = static_cast<float>(count) * row_height;
        // Scrolling needs the height of all rows, not just of those built; otherwise the list
        // could not be scrolled past its visible part.
        const float offset = ui::layers::begin_scroll(id, r, content, false, kBarWidth);
        // Rows give up room for the bar only when the content is taller than the list.
        const float width = r.width - (content > r.height ? kBarWidth : 0.0f);
        const auto [first, last] = visible_row_range(count, row_height, offset, r.height);
        for (std::size_t i = first; i < last; ++i) {
          const View row = build(i).width(ui::Fill).height(ui::Fixed(row_height));
          // The first row may begin above the list: with rows 18 high and an offset of 45, row 2
          // is placed at 36 - 45, so 9 above the top edge.
          const ui::Rect at{r.x, r.y + static_cast<float>(i) * row_height - offset, width,
                            row_height};
          // Keyed by the row's index, so a row keeps its widget ids as it scrolls.
          ui::paint::push_id(static_cast<int>(i));
          row.draw(row.layout(at), out, slot(UiSlot::Text));
          ui::paint::pop_id();
        }
        // Closes the region opened by begin_scroll, also when no row was in view.
        ui::layers::end_scroll();
      });
}

View dim(std::string s) {
  return label(std::move(s), 11, slot(UiSlot::TextDim));
}
View section(std::string s) {
  return label(std::move(s), 11, slot(UiSlot::TextDim)).font(ui::FontFace::Ui);
}
// Callers pass no message while the action has nothing to work on, such as a blank test command.
View action(std::string s, std::optional<Message> m) {
  return button(std::move(s), std::move(m), ButtonLook::Bordered, 12, ui::Padding(4, 10),
                slot(UiSlot::Accent));
}

// Keeps the folder beside its text, since the text shows only the last part of the path and may
// not be unique.
struct WorktreeLabel {
  std::filesystem::path folder;
  std::string text;
};

// A worktree in /work/fix on branch topic shows "fix", a dot and "topic"; without a branch it
// shows just "fix".
WorktreeLabel worktree_label(const git::Worktree& w) {
  std::string text = path_display_text(w.path);
  if (w.branch) text = fmt::format("{} \u00b7 {}", text, *w.branch);
  return {w.path, std::move(text)};
}

// The index picked in texts is used to look up labels, so the two must keep the same order and
// length. The text shown comes from the side itself, so the current worktree is named even when it
// is not among the labels. The drawing code holds copies, as it runs after this function has
// returned.
View worktree_choice(const char* letter, const std::vector<WorktreeLabel>& labels,
                     const agents::CompareSide& side, bool for_a) {
  std::vector<std::string> texts;
  for (const auto& l : labels) texts.push_back(l.text);
  const std::string shown = worktree_label(side.worktree).text;
  const ui::PickListLook look{slot(UiSlot::Bg2),     slot(UiSlot::Border), slot(UiSlot::Text),
                              slot(UiSlot::TextDim), slot(UiSlot::Bg3),    4};
  View pick = View::canvas(
      ui::Fixed(300), ui::Fixed(13 * 1.3f + 8),
      [labels, texts = std::move(texts), shown, look, for_a](const ui::Rect& r,
                                                             std::vector<Message>& out) {
        if (auto i = ui::draw_pick_list(for_a ? "compare-choose-a" : "compare-choose-b", r, shown,
                                        texts, 13, ui::Padding(4, 8), look)) {
          WorktreeChoice c{labels[*i].folder};
          // Sending the folder rather than the index keeps the choice right even if the list of
          // worktrees has changed when the message is handled.
          out.push_back(for_a ? Message{msg::ComparePickA{c}} : Message{msg::ComparePickB{c}});
        }
      });
  return View::column({section(letter), std::move(pick)}).spacing(4);
}

// Shows the error in place of the totals when this side's changes could not be read. A file
// without line counts still counts as a file but adds 0 to the sums: one file with +3 and -1 and
// one without counts give "2 files" and +3 −1 lines.
View side_card(std::string heading, const agents::CompareSide& side, UiSlot colour) {
  const auto* changes = side.changes.get();
  if (!changes)
    return section_card(std::move(heading), "\u2014", side.changes.error(), UiSlot::Yellow);
  std::uint64_t added = 0, removed = 0;
  for (const auto& c : *changes) {
    added += c.added.value_or(0);
    removed += c.removed.value_or(0);
  }
  return section_card(std::move(heading),
                      fmt::format("{} file{}", changes->size(), changes->size() == 1 ? "" : "s"),
                      fmt::format("+{} \u2212{} lines \u00b7 {}", added, removed,
                                  side.worktree.branch.value_or("detached")),
                      colour);
}

// One side's counts of a file row; absent when that side did not change it.
struct FileCell {
  // If either count is missing, file_cell shows a word instead of numbers.
  std::optional<std::uint32_t> added;
  std::optional<std::uint32_t> removed;
  bool untracked = false;
};
struct FileRow {
  std::string path;
  std::optional<FileCell> a, b;
};

std::optional<FileCell> cell_of(const git::ChangedFile* change) {
  if (!change) return std::nullopt;
  return FileCell{change->added, change->removed, change->untracked};
}

// Shows a dash for a side that did not change the file, and counts with a bar when both numbers
// are known. An untracked file shows only its added lines, as "new +12". Without counts the cell
// says "new" or "binary". The value of largest is the same for the whole table, so that the bars
// of different rows can be compared.
View file_cell(std::uint64_t largest, const std::optional<FileCell>& change) {
  std::vector<View> parts;
  if (!change) {
    parts.push_back(label("\u2014", 11, slot(UiSlot::TextFaint)));
  } else if (change->added && change->removed) {
    parts.push_back(label(change->untracked
                              ? fmt::format("new +{}", *change->added)
                              : fmt::format("+{} \u2212{}", *change->added, *change->removed),
                          11, slot(UiSlot::Text)));
    parts.push_back(change_bar(*change->added, *change->removed, largest));
  } else {
    parts.push_back(change->untracked ? label("new", 11, slot(UiSlot::Text))
                                      : label("binary", 11, slot(UiSlot::TextDim)));
  }
  return View::column(std::move(parts)).spacing(2).width(ui::Fixed(kSideColumnWidth));
}

View colored_label(std::string text, UiSlot colour) {
  return View::container(label(std::move(text), 10, slot(colour)))
      .padding(ui::Padding(1, 6, 1, 6))
      .border(slot(colour, 0.5f), 1)
      .radius(4);
}

// The whole row is one button that sends the file's path. The index serves only to make the
// widget's id, so it has no effect on which file is opened.
View file_row(const FileRow& f, std::size_t index, bool selected, std::uint64_t largest) {
  std::vector<View> name{label(f.path, 12, slot(selected ? UiSlot::Accent : UiSlot::Text))};
  // Both cells are present only when A and B each changed this file.
  if (f.a && f.b) name.push_back(colored_label("both", UiSlot::Yellow));
  View row = View::row({View::row(std::move(name)).spacing(6).width(ui::Fill),
                        file_cell(largest, f.a), file_cell(largest, f.b)})
                 .width(ui::Fill);
  View press = with_tooltip(View::button(std::move(row), Message{msg::CompareSelectFile{f.path}})
                                .padding(ui::Padding(3, 4))
                                .width(ui::Fill)
                                .hover_background(slot(UiSlot::Bg3)),
                            fmt::format("{}\nClick: this file in A beside B", f.path))
                   .id("compare-file-" + std::to_string(index));
  if (selected) press = std::move(press).background(slot(UiSlot::Bg3));
  return press;
}

// A missing line still gives a cell, with an empty number and text, so that the line on the other
// side stays in its own half of the row.
View side_by_side_cell(const std::optional<git::NumberedLine>& line,
                       std::optional<ui::Color> tint) {
  std::string text;
  if (line)
    for (char c : line->text) text += c == '\t' ? std::string("    ") : std::string(1, c);
  View row = View::row({View::container(label(line ? std::to_string(line->number) : "", 11,
                                              slot(UiSlot::TextFaint)))
                            .width(ui::Fixed(40)),
                        label(std::move(text), 12, slot(UiSlot::Text)).font(ui::FontFace::Mono)})
                 .spacing(8)
                 .width(ui::Fill);
  // Keeps the tint's colour but replaces its alpha, so that the text stays readable on it.
  if (tint) row = std::move(row).background(ui::Color{tint->r, tint->g, tint->b, 0.13f});
  return row;
}

// A hunk header is one label across the row, taken from the left side or, if that is absent, from
// the right. In the other rows the tint tells what happened: Changed colours both halves, Removed
// only the left and Added only the right, while rows of other kinds stay plain.
View side_row(const git::SideBySideRow& row) {
  if (row.kind == git::SideRowKind::HunkHeader)
    return label(row.left    ? row.left->text
                 : row.right ? row.right->text
                             : "",
                 11, slot(UiSlot::Purple));
  const bool left_tint =
      row.kind == git::SideRowKind::Changed || row.kind == git::SideRowKind::Removed;
  const bool right_tint =
      row.kind == git::SideRowKind::Changed || row.kind == git::SideRowKind::Added;
  return View::row({side_by_side_cell(
                        row.left, left_tint ? std::optional(slot(UiSlot::Accent)) : std::nullopt),
                    side_by_side_cell(row.right, right_tint ? std::optional(slot(UiSlot::Purple))
                                                            : std::nullopt)})
      .width(ui::Fill);
}

// Five rows of 30 take 150, while twenty would need 600 and are held to 420, with the rest reached
// by scrolling.
float list_height(std::size_t rows, float row_height) {
  return std::min(kListHeight, static_cast<float>(rows) * row_height);
}

// Shows the first case that applies, and the order matters. The result is a null pointer while the
// file is being read, and its rows may hold an error, so both are ruled out before the binary flag
// and the rows are looked at.
View side_by_side_section(const App& app, const CompareResult& r) {
  const CompareState& c = app.compare;
  std::vector<View> col{
      section("SIDE BY SIDE"),
      View::row(
          {label("A \u00b7 " + truncate_label(path_display_text(r.sides->first.worktree.path), 40),
                 11, slot(UiSlot::Accent)),
           label("B \u00b7 " + truncate_label(path_display_text(r.sides->second.worktree.path), 40),
                 11, slot(UiSlot::Purple))})
          .spacing(16)};
  if (!c.side_by_side) {
    col.push_back(dim("Click a file to see it in A beside B."));
    return View::column(std::move(col)).spacing(6).width(ui::FillPortion(3));
  }
  col.push_back(label(c.side_by_side->file, 12, slot(UiSlot::Text)));
  const std::shared_ptr<const CompareFileResult>& result = c.side_by_side->result;
  if (!result) {
    col.push_back(dim("Reading\u2026"));
  } else if (!result->rows) {
    col.push_back(dim("Not available: " + result->rows.error()));
  } else if (result->rows.value().binary) {
    col.push_back(dim("Binary file: the two versions differ."));
  } else if (result->rows.value().rows.empty()) {
    col.push_back(dim("Identical in A and B."));
  } else {
    const std::size_t total = result->rows.value().rows.size();
    const std::size_t shown = std::min(total, kSideRows);
    // Capturing the pointer by value keeps these rows alive until they are drawn, even if a new
    // request has replaced the page's result by then.
    col.push_back(
        row_list("brisklane-compare-rows", shown, kSideRowHeight, kListHeight,
                 [result](std::size_t i) { return side_row(result->rows.value().rows[i]); }));
    // Either of two limits brings up the note: this page's cap on rows, or a result that was
    // already cut short when it arrived.
    if (total > kSideRows || result->truncated)
      col.push_back(dim(
          fmt::format("\u2026 only the first {} rows / {} diff lines are shown", kSideRows, 5000)));
  }
  return View::column(std::move(col)).spacing(6).width(ui::FillPortion(3));
}

// An error on either side replaces the whole table, A's being shown first. The code that builds
// the rows can therefore take both lists of changes as present.
View files_section(const App& app, const CompareResult& r) {
  std::vector<View> col{section("FILES CHANGED SINCE THE COMMON COMMIT")};
  const auto& [a, b] = *r.sides;
  if (!a.changes) {
    col.push_back(dim("A: " + a.changes.error()));
  } else if (!b.changes) {
    col.push_back(dim("B: " + b.changes.error()));
  } else if (r.files.empty()) {
    col.push_back(dim("Neither worktree changed anything since the common commit."));
  } else {
    // Finds the most lines changed in one file on one side: 30 added and 12 removed count as 42.
    // It starts at 1 so that the bars' scale is not zero when no file has line counts. Files
    // beyond the listed ones are included too.
    std::uint64_t largest = 1;
    for (const auto* side : {&a, &b})
      for (const auto& ch : side->changes.value())
        largest = std::max<std::uint64_t>(largest, ch.added.value_or(0) + ch.removed.value_or(0));
    View header =
        View::row({dim("file").width(ui::Fill),
                   label("A", 10, slot(UiSlot::Accent)).width(ui::Fixed(kSideColumnWidth)),
                   label("B", 10, slot(UiSlot::Purple)).width(ui::Fixed(kSideColumnWidth))})
            .padding(ui::Padding(0, 4))
            .width(ui::Fill);
    // The rows' few facts, copied: the list draws them after this build.
    auto rows = std::make_shared<std::vector<FileRow>>();
    const std::size_t shown = std::min(r.files.size(), kFileRows);
    rows->reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
      const agents::CompareFile& f = r.files[i];
      // in_a and in_b are positions in each side's own list of changes. Where one is absent, the
      // null pointer makes cell_of return an empty cell, which is drawn as a dash.
      rows->push_back({f.path, cell_of(f.in_a ? &a.changes.value()[*f.in_a] : nullptr),
                       cell_of(f.in_b ? &b.changes.value()[*f.in_b] : nullptr)});
    }
    View list = row_list("brisklane-compare-files", shown, kFileRowHeight,
                         list_height(shown, kFileRowHeight),
                         [rows, selected = app.compare.selected_file, largest](std::size_t i) {
                           const FileRow& f = (*rows)[i];
                           // An empty selection equals no path, so no row is marked until a file
                           // has been chosen.
                           return file_row(f, i, selected == f.path, largest);
                         });
    // Narrower than its columns, the table scrolls sideways rather than
    // squeeze the paths to nothing.
    col.push_back(View::scrollable("brisklane-compare-table",
                                   View::column({std::move(header), std::move(list)})
                                       .spacing(6)
                                       .width(ui::Fill)
                                       .min_width(kPathMinWidth + 2 * kSideColumnWidth + 8),
                                   ui::ScrollAxis::Both)
                      .scrollbar_width(kBarWidth)
                      .width(ui::Fill));
    // With 620 changed files, 500 are listed and the note speaks of 120 more.
    if (r.files.size() > kFileRows)
      col.push_back(dim(fmt::format("\u2026 and {} more files (only the first {} are listed)",
                                    r.files.size() - kFileRows, kFileRows)));
  }
  return View::column(std::move(col)).spacing(6).width(ui::FillPortion(2));
}

// Turns a state that the tick has already gathered into one line of text, so drawing does not have
// to read the terminal. The colour stays dim unless a case sets another.
View test_state_row(const char* letter, UiSlot colour, const TestTerminalState& st,
                    std::optional<std::uint64_t> pane) {
  using K = TestTerminalState::Kind;
  const std::string cmd = st.command.value_or("command");
  std::string text;
  UiSlot c = UiSlot::TextDim;
  switch (st.kind) {
    case K::NoTerminal:
      text = "no test terminal";
      break;
    case K::WaitingForPrompt:
      text = "waiting for the shell's prompt\u2026";
      break;
    case K::Ended:
      text = "the terminal has ended";
      break;
    case K::Ready:
      text = "ready: press Enter in the terminal to run it";
      c = UiSlot::Text;
      break;
    case K::Running:
      text = "running " + st.command.value_or("");
      c = UiSlot::Yellow;
      break;
    case K::Finished:
      // A run without an exit code gets the plain text colour: green is kept for a reported 0 and
      // red for any other code.
      if (!st.exit_code) {
        text = cmd + " finished; the shell did not report an exit code";
        c = UiSlot::Text;
      } else {
        text = fmt::format("{} finished with exit code {}", cmd, *st.exit_code);
        c = *st.exit_code == 0 ? UiSlot::Green : UiSlot::Red;
      }
      break;
    case K::NoCommandReports:
      text = "exit code not available: this shell does not report commands (see the terminal)";
      break;
  }
  std::vector<View> row{label(letter, 12, slot(colour)), label(std::move(text), 12, slot(c))};
  // An ended terminal can still be visited; the button is left out only when there is no terminal
  // or its pane is not known.
  if (st.kind != K::NoTerminal && pane)
    row.push_back(action("Go to", run(Command::with_key(CommandKind::GoToTerminal, *pane))));
  return View::row(std::move(row)).spacing(8).align_y(ui::Align::Center);
}

View tests_section(const App& app) {
  const CompareState& c = app.compare;
  // Stays empty while the command is blank, so the button then has nothing to send.
  // compare_tests_ready applies the same trimming to the command itself, and the two should stay
  // alike.
  std::optional<Message> open;
  if (!base::trim_unicode_space(c.test_command).empty())
    open = run(Command(CommandKind::CompareOpenTests));
  // The field shows the command held in the state, so an edit lasts only because its message makes
  // the handler store the new text.
  View input =
      styled_input(
          View::text_input(
              "compare-test-command", c.test_command, "test command, e.g. cargo test",
              [](std::string s) -> Message { return msg::CompareTestCommandChanged{std::move(s)}; },
              std::nullopt),
          input_style())
          .size(13);
  // Once there are test terminals, A's pane is known, but B's may still be missing, so it is
  // passed on as an optional.
  const auto& t = c.test_terminals;
  return View::column(
             {section("TESTS"),
              label("Opens a tab with a terminal in A beside one in B and types this command in "
                    "both, without Enter: you start each run yourself.",
                    12, slot(UiSlot::TextDim)),
              View::row({std::move(input), action("Open test terminals", std::move(open))})
                  .spacing(8)
                  .width(ui::Fill),
              test_state_row("A", UiSlot::Accent, c.test_state_a,
                             t ? std::optional(t->pane_a) : std::nullopt),
              test_state_row("B", UiSlot::Purple, c.test_state_b, t ? t->pane_b : std::nullopt),
              dim("The exit code comes from shell integration; it says whether the command "
                  "failed, not how good the code is.")})
      .spacing(6)
      .width(ui::Fill);
}

// Names only the first agent found on this side, even if more of them work in the folder.
View agent_row(const char* letter, UiSlot colour, const App& app,
               const std::vector<AgentPaneRef>& panes, const std::filesystem::path& folder) {
  std::vector<View> row{label(letter, 12, slot(colour))};
  if (panes.empty()) {
    row.push_back(label("no agent of this window works in " + path_display_text(folder), 12,
                        slot(UiSlot::TextDim)));
  } else {
    const AgentPaneRef& p = panes.front();
    // Tabs are numbered from zero in the code and from one on the screen, so tab 0 reads as "tab
    // 1".
    row.push_back(
        label(fmt::format("{} \u00b7 tab {}", agent_display_name(static_cast<std::uint8_t>(p.kind)),
                          p.tab + 1),
              12, slot(UiSlot::Text)));
  }
  (void)app;
  return View::row(std::move(row)).spacing(8);
}

View prompt_section(const App& app, const CompareResult& r) {
  const auto [in_a, in_b] = compare_agent_panes(app);
  const std::string& text = app.compare.prompt.text;
  std::optional<Message> insert;
  // Needs text that is not blank and an agent on at least one side, as compare_prompt_ready does
  // for the command. If the two tests drifted apart, the button could offer what the command
  // refuses.
  if (!base::trim_unicode_space(text).empty() && (!in_a.empty() || !in_b.empty()))
    insert = run(Command(CommandKind::CompareInsertPrompt));
  View editor = multi_line_editor(
      "compare-prompt", app.compare.prompt, "The same instruction for both agents",
      {13, 4, 90, 160},
      [](ui::TextEditorAction a) -> Message { return msg::CompareEditorAction{std::move(a)}; });
  return View::column(
             {section("ONE PROMPT FOR BOTH AGENTS"), std::move(editor),
              View::row({View::space(ui::Fill, ui::Shrink),
                         action("Insert into both (no Enter)", std::move(insert))})
                  .width(ui::Fill),
              agent_row("A", UiSlot::Accent, app, in_a, r.sides->first.worktree.path),
              agent_row("B", UiSlot::Purple, app, in_b, r.sides->second.worktree.path),
              dim("Inserted like a paste, never followed by Enter: read it in each agent and send "
                  "it yourself.")})
      .spacing(6)
      .width(ui::Fill);
}

}  // namespace

// Makes the table's cell available outside the unnamed namespace; a null change gives the dash.
View compare_file_row(std::uint64_t largest, const git::ChangedFile* change) {
  return file_cell(largest, cell_of(change));
}

// Gives the same row as the list, but without the fixed height that row_list sets.
View side_by_side_row(const git::SideBySideRow& row) {
  return side_row(row);
}

// Returns the first row in view and the one after the last. With 100 rows of 18, an offset of 45
// and a viewport of 420, 45 / 18 rounds down to 2 and 465 / 18 rounds up to 26, so rows 2 to 25
// are built, partly visible ones included. An offset beyond the end gives an empty range at count.
std::pair<std::size_t, std::size_t> visible_row_range(std::size_t count, float row_height,
                                                      float offset, float viewport) {
  // Also keeps a row height of zero out of the divisions below.
  if (count == 0 || row_height <= 0 || viewport <= 0) return {0, 0};
  // A negative offset must not reach the conversion to size_t, which is undefined for a negative
  // quotient.
  const float top = std::max(0.0f, offset);
  const auto first = std::min(count, static_cast<std::size_t>(std::floor(top / row_height)));
  const auto last =
      std::min(count, static_cast<std::size_t>(std::ceil((top + viewport) / row_height)));
  return {first, std::max(first, last)};
}

// Gives the last part of the path. "/work/fix/" has no file name because of its closing slash, so
// its parent "/work/fix" is used and gives "fix". The root has no name at all and is shown whole.
// File names need not be valid UTF-8, hence the conversion before they are drawn.
std::string path_display_text(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  if (p.has_filename()) return base::to_valid_utf8(p.filename().native());
  return base::to_valid_utf8(path.native());
}

View compare_page(const App& app, const CompareResult& r) {
  const CompareState& c = app.compare;
  if (!r.worktrees) return git_placeholder("git could not list the worktrees", r.worktrees.error());
  if (!r.sides) {
    return View::column(
               {git_placeholder("Compare needs two worktrees",
                                "This repository has one. Start an agent in a new "
                                "worktree (each gets its own branch and folder), then "
                                "compare its work with yours or another agent's."),
                action_button("Agent in new worktree\u2026",
                              run(Command(CommandKind::AgentWorktree)), UiSlot::Accent, true)})
        .spacing(12);
  }
  // Offers only worktrees that can be compared: a bare one has no checked-out files, one without a
  // head has no commit to start from, and a prunable one is an entry that git worktree prune would
  // remove.
  std::vector<WorktreeLabel> labels;
  for (const auto& w : r.worktrees.value())
    if (!w.bare && w.head && !w.prunable) labels.push_back(worktree_label(w));
  const auto now = std::chrono::steady_clock::now();
  // A finish time later than now counts as 0 seconds rather than a negative age. Parts of a second
  // are dropped, so 1.9 seconds reads as "1s ago".
  const long age =
      now > r.finished_at
          ? static_cast<long>(
                std::chrono::duration_cast<std::chrono::seconds>(now - r.finished_at).count())
          : 0;
  // While a newer comparison runs, the previous result stays on the page and only the label
  // changes. Refresh sends the general git command; CompareHandlers starts a comparison after it
  // as long as this page is open.
  View header = View::row({label("\u21c4", 20, slot(UiSlot::Accent)),
                           label("Compare Worktrees", 22, slot(UiSlot::Text)),
                           View::space(ui::Fill, ui::Shrink),
                           label(c.busy ? "updating\u2026" : fmt::format("updated {}s ago", age),
                                 11, slot(UiSlot::TextDim)),
                           action("Swap A \u21c4 B", run(Command(CommandKind::CompareSwap))),
                           action("Refresh", run(Command(CommandKind::GitRefresh)))})
                    .spacing(10)
                    .align_y(ui::Align::Center)
                    .width(ui::Fill);
  // Eight characters of the commit are enough to recognise it, and substr also accepts a shorter
  // text. Without a common commit the line gives the reason.
  const std::string base_line = r.base ? "common commit " + r.base.value().substr(0, 8)
                                       : "no common commit: " + r.base.error();
  View choices =
      View::row(
          {worktree_choice("A", labels, r.sides->first, true),
           worktree_choice("B", labels, r.sides->second, false),
           View::column({section("BASE"), label(base_line, 12, slot(UiSlot::Purple))}).spacing(4)})
          .spacing(20);
  const auto& [a, b] = *r.sides;
  // If either side's changes are unknown, a count of shared files would mislead, so the card shows
  // a dash. Otherwise it counts the files that have a position in both lists.
  View both = (!a.changes || !b.changes)
                  ? section_card("CHANGED IN BOTH", "\u2014", "not available", UiSlot::Yellow)
                  : [&] {
                      const auto n = std::count_if(r.files.begin(), r.files.end(),
                                                   [](const auto& f) { return f.in_a && f.in_b; });
                      return section_card("CHANGED IN BOTH", std::to_string(n),
                                          n == 0 ? "no file changed on both sides"
                                                 : "may need care when merging both",
                                          UiSlot::Yellow);
                    }();
  View summary = View::row({side_card("A \u00b7 CHANGED", a, UiSlot::Accent),
                            side_card("B \u00b7 CHANGED", b, UiSlot::Purple), std::move(both)})
                     .spacing(12)
                     .width(ui::Fill);
  // The sections ask for 2 and 3 portions of the width: of 1000 left after the spacing, the files
  // get 400 and the side-by-side view 600.
  View work =
      View::row({files_section(app, r), side_by_side_section(app, r)}).spacing(16).width(ui::Fill);
  View lower = View::row({tests_section(app), prompt_section(app, r)}).spacing(16).width(ui::Fill);
  // The limits named here are plain text, so they have to be edited whenever the real limits
  // change.
  View footer = dim(
      "Counts are lines from git diff against the common commit, including uncommitted changes; "
      "untracked files count as all added (up to 100 per worktree, 256 KB each); binary files "
      "have no line count. More lines is not better or worse: this page shows facts, not a "
      "verdict. Esc closes.");
  return View::column({std::move(header), std::move(choices), std::move(summary), std::move(work),
                       std::move(lower), std::move(footer)})
      .spacing(14)
      .width(ui::Fill);
}

}  // namespace brisklane::app
