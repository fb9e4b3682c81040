/*
 * Builds the git panel and its diff and history overlays from the app's state, without changing
 * that state. User actions leave as messages or commands attached to the buttons, and a button
 * built without one has nothing to send, which is how actions are held back while a job runs. The
 * panel chooses its body by the kind of snapshot. Both overlays draw diff text through one canvas,
 * which colours each line by its kind and paints just the visible range. The overlay functions
 * need their optional state to be set before they are called.
 */
#include "app/git/views.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "app/git/actions.hpp"
#include "app/style/widgets.hpp"
#include "base/utf8.hpp"
#include "git/status.hpp"
#include "ui/paint.hpp"
#include "ui/text_editor.hpp"
#include "vt/width.hpp"

namespace brisklane::app {
namespace {

// These limits cap the rows that are built, not what is counted or acted on: headings show full
// totals and the "all" buttons cover hidden entries too.
constexpr std::size_t kGroupRows = 150;
constexpr std::size_t kPausedLines = 8;
constexpr std::size_t kBranchRows = 40;

View text(std::string s, float size, UiSlot colour) {
  return label(std::move(s), size, slot(colour));
}
View caption(std::string s) {
  return text(std::move(s), 11, UiSlot::TextDim);
}
// An empty `m` makes a button that sends nothing; callers use this to hold an action back.
View small_button(std::string s, std::optional<Message> m) {
  return button(std::move(s), std::move(m), ButtonLook::Bordered, 11, ui::Padding(3, 8));
}
// The small buttons' tooltip: below, padding 5, in `tooltip_style`.
ui::TooltipStyle button_tooltip() {
  return tooltip_look(tooltip_style(), {ui::TooltipSide::Below, 0, ui::Padding(5), {}});
}
// A small button that says on hover what it runs.
View tooltip_button(std::string s, std::optional<Message> m, std::string tip) {
  return small_button(std::move(s), std::move(m)).tooltip(std::move(tip), button_tooltip());
}
// Only 1 takes no ending, so 0 reads "0 staged files".
std::string plural(std::size_t n) {
  return n == 1 ? "" : "s";
}

// A status path as its last name and the folder it is in ("" at the root);
// a folder entry ("sub/nested/") is named by its last folder.
std::pair<std::string, std::string> entry_name_and_folder(const std::string& path) {
  std::string_view p = path;
  while (!p.empty() && p.back() == '/') p.remove_suffix(1);
  // "src/app/a.cpp" gives {"a.cpp", "src/app"}, "sub/nested/" gives {"nested", "sub"}, and "a.cpp"
  // has an empty folder. The pieces are copied into strings, so the result does not depend on
  // `path`.
  const auto slash = p.rfind('/');
  if (slash == std::string_view::npos) return {std::string(p), {}};
  return {std::string(p.substr(slash + 1)), std::string(p.substr(0, slash))};
}

}  // namespace

// Gives one colour per line in the same order, so the canvas can use one index for both lists. A
// line's colour can depend on the lines before it: `in_hunk` tells file headers from content that
// looks the same.
std::vector<UiSlot> diff_line_kinds(const std::vector<std::string>& lines) {
  std::vector<UiSlot> out;
  out.reserve(lines.size());
  bool in_hunk = false;
  for (const std::string& line : lines) {
    const std::string_view l = line;
    UiSlot kind = UiSlot::Text;
    if (l.starts_with("diff ")) {
      // Content lines in a hunk start with a space, '+' or '-', so "diff " at the start opens the
      // next file, whose "+++" and "---" lines are headers again.
      in_hunk = false;
      kind = UiSlot::TextDim;
    } else if (!in_hunk && l.size() >= 3 && (l.starts_with("+++") || l.starts_with("---"))) {
      // Outside a hunk these lines name the two files. Inside one, "--- x" is a removed line whose
      // text is "-- x", so it must fall through to the red case below.
      kind = UiSlot::TextDim;
    } else if (l.empty()) {
      // Has to be tested before the front() calls below, which are undefined on an empty view.
      kind = UiSlot::Text;
    } else if (l.starts_with("@@")) {
      // Stays set until the next "diff " line, so it also holds for the file's later hunks.
      in_hunk = true;
      kind = UiSlot::Accent;
    } else if (l.front() == '+') {
      kind = UiSlot::Green;
    } else if (l.front() == '-') {
      kind = UiSlot::Red;
    } else if (!in_hunk && (l.starts_with("index ") || l.starts_with("new file"))) {
      // Other header lines, such as "similarity index 90%", keep the plain text colour.
      kind = UiSlot::TextDim;
    }
    out.push_back(kind);
  }
  return out;
}

DiffLineRange diff_visible_lines(float top, float clip_top, float clip_bottom, std::size_t count) {
  const float bottom = top + static_cast<float>(count) * kDiffLineHeight;
  // Covers no lines, an empty clip, and a clip that lies wholly above or below the text.
  if (count == 0 || clip_bottom <= clip_top || clip_bottom <= top || clip_top >= bottom) return {};
  const auto line_at = [&](float y) {
    const float at = std::floor((y - top) / kDiffLineHeight);
    if (!(at > 0)) return std::size_t{0};  // also NaN
    return std::min(count, static_cast<std::size_t>(at));
  };
  const std::size_t first = line_at(clip_top);
  // The line the bottom edge cuts is drawn too.
  const std::size_t last = std::min(count, line_at(clip_bottom) + 1);
  // The max keeps the range from running backwards, which the painting loop relies on.
  return {first, std::max(first, last)};
}

// Returns the index of the line that takes the most cells on screen. Cells are summed per decoded
// character, because a byte count would overrate text with multi-byte characters. On a tie the
// earlier line stays. An empty list gives 0, which is no valid index, so the caller must rule that
// out first.
std::size_t widest_line(const std::vector<std::string>& lines) {
  std::size_t widest = 0, most = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view l = lines[i];
    std::size_t cells = 0;
    for (std::size_t at = 0; at < l.size();) {
      const base::Utf8Char c = base::decode_utf8_at(l, at);
      cells += static_cast<std::size_t>(vt::char_width(c.code_point));
      // The loop moves on by the decoded length, so it needs at least 1 each time; a zero would
      // never end it.
      at += c.length;
    }
    if (cells > most) most = cells, widest = i;
  }
  return widest;
}

// An entry with an original path shows both names, old then new, while the row itself has room for
// just the current one.
std::string file_row_tooltip(const git::FileChange& entry) {
  if (entry.orig_path)
    return fmt::format("{} \u2192 {}\nClick to show the diff", *entry.orig_path, entry.path);
  return fmt::format("{}\nClick to show the diff", entry.path);
}

// `group` is the list the row stands in: 0 conflicts, 1 staged, 2 unstaged, any other number
// untracked. It decides which side of the entry is read. A file added to the index and edited
// since gives 'A' for group 1 and 'M' for group 2, each with the diff mode of its own side.
FileRowMark file_row_mark(const git::FileChange& entry, int group) {
  switch (group) {
    case 0:
      return {'!', UiSlot::Red, DiffMode::WorkingTree};
    case 1:
      return {change_letter(entry.index), UiSlot::Green, DiffMode::Staged};
    case 2:
      return {change_letter(entry.worktree), UiSlot::Yellow, DiffMode::WorkingTree};
    default:
      // 'U' means untracked here, unlike in git's short status, where it marks an unmerged file;
      // conflicts get '!' instead.
      return {'U', UiSlot::Purple, DiffMode::Untracked};
  }
}

View git_file_row(const git::FileChange& entry, int group, bool busy) {
  const FileRowMark mark = file_row_mark(entry, group);
  // Stays empty while a job runs, so no second change can be started from the row. The diff button
  // below ignores `busy`, as showing a diff changes nothing.
  std::optional<Message> change;
  if (!busy && group == 1) change = Message{msg::UnstagePaths{{entry.path}}};
  if (!busy && (group == 2 || group == 3)) change = Message{msg::StagePaths{{entry.path}}};
  // The folder beside the name tells apart files of the same name.
  auto [name, folder] = entry_name_and_folder(entry.path);
  std::vector<View> content;
  content.push_back(text(std::string(1, mark.letter), 12, mark.colour).font(ui::FontFace::Mono));
  content.push_back(text(std::move(name), 12, UiSlot::Text));
  if (!folder.empty()) content.push_back(text(std::move(folder), 10, UiSlot::TextDim));
  std::vector<View> row;
  // Opens the diff for the side this group stands for, so a file listed in two groups leads to two
  // different diffs.
  row.push_back(
      View::button(
          View::row(std::move(content)).spacing(6).align_y(ui::Align::Center).width(ui::Fill),
          Message{msg::ShowDiff{entry.path, mark.mode}})
          .padding(ui::Padding(1, 2))
          .width(ui::Fill)
          .tooltip(
              file_row_tooltip(entry),
              tooltip_look(tooltip_box_style(), {ui::TooltipSide::Below, 0, ui::Padding(6), {}})));
  // A conflicted file gets no stage button, neither here nor in its group's header.
  if (group != 0)
    row.push_back(tooltip_button(group == 1 ? "\u2212" : "+", std::move(change),
                                 group == 1 ? "Unstage" : "Stage"));
  return View::row(std::move(row)).spacing(4);
}

namespace {

// The entries are pointers into the status list and need to live only for this call, since the
// paths and texts are copied into the views.
View group_view(const char* title, const std::vector<const git::FileChange*>& entries, int group,
                bool busy) {
  std::vector<View> col;
  std::vector<View> header;
  header.push_back(text(fmt::format("{} ({})", title, entries.size()), 11,
                        group == 0 ? UiSlot::Red : UiSlot::TextDim));
  header.push_back(View::space());
  if (group != 0) {
    // Takes every entry, not just the rows drawn. With 200 staged files the group shows 150 rows
    // and "50 more", and its "all" button still unstages 200.
    std::vector<std::string> paths;
    for (const auto* e : entries) paths.push_back(e->path);
    std::optional<Message> m;
    if (!busy)
      m = group == 1 ? Message{msg::UnstagePaths{std::move(paths)}}
                     : Message{msg::StagePaths{std::move(paths)}};
    header.push_back(tooltip_button(group == 1 ? "\u2212 all" : "+ all", std::move(m),
                                    group == 1 ? "Unstage all" : "Stage all"));
  }
  col.push_back(View::row(std::move(header)));
  for (std::size_t i = 0; i < entries.size() && i < kGroupRows; ++i)
    col.push_back(git_file_row(*entries[i], group, busy));
  if (entries.size() > kGroupRows)
    col.push_back(
        caption(fmt::format("\u2026 {} more (see git status)", entries.size() - kGroupRows)));
  return View::column(std::move(col)).spacing(2);
}

// Lists the programs the probe reported, up to the limit: with 11 of them, 8 are shown, followed
// by "and 3 more".
void paused_view(std::vector<View>& out, const GitPaused& paused) {
  out.push_back(text("Automatic Git status is paused for this repository.", 13, UiSlot::Yellow));
  out.push_back(
      caption("Its own configuration (.git/config) makes git run these programs, which reading the "
              "status could start:"));
  for (std::size_t i = 0; i < paused.programs.size() && i < kPausedLines; ++i)
    out.push_back(text(paused.programs[i], 11, UiSlot::Text).font(ui::FontFace::Mono));
  if (paused.programs.size() > kPausedLines)
    out.push_back(
        caption(fmt::format("\u2026 and {} more", paused.programs.size() - kPausedLines)));
  out.push_back(caption(
      "Only trust it if you know this repository (for example your own). The choice lasts until "
      "Brisklane closes."));
  out.push_back(tooltip_button("Trust this repository",
                               run(Command(CommandKind::GitTrustRepository)),
                               "Run git status here, including the programs above"));
}

// The multi-line commit message: Enter starts a new line, and the message
// is committed with every line.
View commit_editor(const ui::TextEditorContent& content) {
  // The editor only reports edits. The text itself changes when CommitEditorAction is handled, and
  // the next build shows the result.
  return multi_line_editor(
      "git-commit-message", content, "Commit message", {12, 6, 52, 140},
      [](ui::TextEditorAction a) -> Message { return msg::CommitEditorAction{std::move(a)}; });
}

// Appends the sections to `out` in the order they appear. `job_busy` is read throughout, so while
// a change runs the buttons that would start another have no message.
void ready_view(std::vector<View>& out, const App& app, const GitReady& ready) {
  const GitPanelState& git = app.git;
  const auto& status = ready.status;
  // filename() is empty for a root such as "/", so the full path is shown in that case.
  const std::string name =
      ready.root.filename().empty() ? ready.root.string() : ready.root.filename().string();
  // With upstream "origin/main", two commits ahead and one behind, this reads "origin/main · ↑2
  // ↓1". Without an upstream, a missing oid tells a repository with no commits from a branch that
  // tracks nothing.
  std::string upstream;
  if (status.branch.upstream)
    upstream = fmt::format("{} \u00b7 \u2191{} \u2193{}", *status.branch.upstream,
                           status.branch.ahead, status.branch.behind);
  else
    upstream = status.branch.oid ? "no upstream branch" : "no commits yet";
  out.push_back(View::column({View::row({text(git::branch_label(status.branch), 14, UiSlot::Accent),
                                         View::space(), caption(name)}),
                              caption(upstream)})
                    .spacing(2));
  if (git.last_result) {
    // Checked once for both text and colour; value() is read only on success and error() only on
    // failure.
    const bool ok = git.last_result->ok();
    out.push_back(text(ok ? git.last_result->value() : git.last_result->error(), 12,
                       ok ? UiSlot::Green : UiSlot::Red));
  }
  // The four lists point into status.entries, which the snapshot owns and which must stay
  // unchanged while the view is built.
  const auto conflicts = git::conflicted_entries(status.entries);
  const auto staged = git::staged_entries(status.entries);
  const auto changes = git::unstaged_entries(status.entries);
  const auto untracked = git::untracked_entries(status.entries);
  if (status.entries.empty()) out.push_back(caption("Working tree clean."));
  // The numbers 0 to 3 must match the cases in file_row_mark and the tests in git_file_row.
  if (!conflicts.empty()) out.push_back(group_view("CONFLICTS", conflicts, 0, git.job_busy));
  if (!staged.empty()) out.push_back(group_view("STAGED", staged, 1, git.job_busy));
  if (!changes.empty()) out.push_back(group_view("CHANGES", changes, 2, git.job_busy));
  if (!untracked.empty()) out.push_back(group_view("UNTRACKED", untracked, 3, git.job_busy));

  // Commit block.
  const std::string commit_label =
      git.job_busy ? "Working\u2026"
                   : fmt::format("Commit {} staged file{}", staged.size(), plural(staged.size()));
  std::optional<Message> commit;
  // can_commit alone decides whether the button works. The hint below is chosen separately, so a
  // new condition there needs its own hint here.
  if (can_commit(app)) commit = run(Command(CommandKind::GitCommit));
  // Conflicts take precedence: with both conflicts and staged files, the user is told about the
  // conflicts.
  const char* hint = !conflicts.empty() ? "Resolve the conflicts first."
                     : !staged.empty()  ? "Runs git commit (including the repository's hooks)."
                                        : "Stage files with + to commit them.";
  out.push_back(
      View::column({caption("COMMIT"), commit_editor(git.commit_message),
                    View::row({View::space(), tooltip_button(commit_label, std::move(commit),
                                                             "git commit -m <message>")}),
                    caption(hint)})
          .spacing(6));

  // Branches.
  std::vector<View> branches{caption("BRANCHES")};
  // Unset means the branches have not been read, which differs from a failed read; value() is
  // reached only after both cases are ruled out.
  if (!git.branches) {
    branches.push_back(caption("Reading\u2026"));
  } else if (!git.branches->ok()) {
    branches.push_back(text(git.branches->error(), 11, UiSlot::Red));
  } else {
    if (git.switch_branch) {
      std::optional<Message> confirm;
      // If a job starts while the question is open, Switch loses its message but Cancel keeps
      // working.
      if (!git.job_busy) confirm = Message{msg::ConfirmSwitchBranch{}};
      branches.push_back(
          View::container(
              View::column(
                  {text(fmt::format("Switch to {}?", *git.switch_branch), 12, UiSlot::Text),
                   caption("git switch keeps your uncommitted changes, or refuses if they would be "
                           "overwritten."),
                   View::row({View::space(),
                              tooltip_button("Cancel", Message{msg::CancelSwitchBranch{}},
                                             "Stay on this branch"),
                              tooltip_button("Switch", std::move(confirm), "git switch")})
                       .spacing(6)})
                  .spacing(4))
              .padding(6)
              .background(slot(UiSlot::Bg3))
              .border(slot(UiSlot::Yellow), 1)
              .radius(6));
    }
    // Both counters run over the complete list, so the headings and the "more" lines can give true
    // totals.
    std::size_t locals = 0, remotes = 0;
    std::vector<std::string> local_names;
    for (const auto& b : git.branches->value()) {
      if (b.remote) {
        ++remotes;
        continue;
      }
      // Must come before the row limit. A local branch that is not drawn still has to be known
      // below, or its remote would be offered for tracking again.
      local_names.push_back(b.name);
      // Counts on past the limit: with 43 local branches, 40 rows are drawn and the line after the
      // loop reads "3 more".
      if (locals++ >= kBranchRows) continue;
      // A copy for display that gains the arrows, as in "main ↑2"; the message below carries the
      // plain name.
      std::string name = b.name;
      if (b.ahead > 0) name += fmt::format(" \u2191{}", b.ahead);
      if (b.behind > 0) name += fmt::format(" \u2193{}", b.behind);
      if (b.upstream_gone) name += " (upstream gone)";
      std::optional<Message> ask;
      // This only opens the question above by setting `switch_branch`; git runs once
      // ConfirmSwitchBranch is handled.
      if (!git.job_busy) ask = Message{msg::AskSwitchBranch{b.name}};
      branches.push_back(
          View::row({text(name, 12, b.head ? UiSlot::Accent : UiSlot::Text).width(ui::Fill),
                     b.head ? text("current", 10, UiSlot::TextDim)
                            : tooltip_button("Switch", std::move(ask),
                                             "Switch to this branch (asks first)")})
              .spacing(4));
    }
    if (locals > kBranchRows)
      branches.push_back(caption(fmt::format("\u2026 {} more", locals - kBranchRows)));
    // Trimmed the same way as in the CreateBranchSubmit handler, so a name of spaces alone, which
    // the handler would ignore, leaves the button idle.
    const std::string typed(base::trim_unicode_space(git.new_branch_name));
    std::optional<Message> create;
    if (!typed.empty() && !git.job_busy) create = Message{msg::CreateBranchSubmit{}};
    // `create` goes to both the input field and the button, so it is copied and not moved.
    branches.push_back(
        View::row(
            {styled_input(View::text_input(
                              "git-new-branch", git.new_branch_name, "new-branch-name",
                              [](std::string s) -> Message {
                                return msg::NewBranchNameChanged{std::move(s)};
                              },
                              create),
                          input_style())
                 .size(12),
             tooltip_button("Create", create, "git switch -c <name> (from the current commit)")})
            .spacing(4));
    // The heading with the total appears even when the list is folded; repositories without remote
    // branches get no heading.
    if (remotes > 0) {
      branches.push_back(
          button(fmt::format("{} Remote branches ({})",
                             git.show_remote_branches ? "\u25be" : "\u25b8", remotes),
                 run(Command(CommandKind::GitToggleRemoteBranches)), ButtonLook::Bare, 11,
                 ui::Padding(1, 0), slot(UiSlot::TextDim)));
      if (git.show_remote_branches) {
        std::size_t shown = 0;
        for (const auto& b : git.branches->value()) {
          // The order of the two tests matters: for a local branch `shown` is not increased, so
          // only remote ones use up the limit.
          if (!b.remote || shown++ >= kBranchRows) continue;
          // Cuts at the first slash to drop the remote's name: "origin/feature/x" gives
          // "feature/x", with its own slash kept.
          const auto slash = b.name.find('/');
          const std::string short_name =
              slash == std::string::npos ? b.name : b.name.substr(slash + 1);
          std::vector<View> row{text(b.name, 12, UiSlot::Text).width(ui::Fill)};
          // Git refuses to create a branch that exists, so Track is offered only if no local
          // branch has the short name.
          if (std::find(local_names.begin(), local_names.end(), short_name) == local_names.end()) {
            std::optional<Message> track;
            if (!git.job_busy) track = Message{msg::TrackBranch{b.name}};
            row.push_back(
                tooltip_button("Track", std::move(track),
                               "git switch --track (creates a local branch and switches to it)"));
          }
          branches.push_back(View::row(std::move(row)).spacing(4));
        }
        if (remotes > kBranchRows)
          branches.push_back(caption(fmt::format("\u2026 {} more", remotes - kBranchRows)));
      }
    }
  }
  out.push_back(View::column(std::move(branches)).spacing(3));

  // Recent commits.
  std::vector<View> recent{caption("RECENT COMMITS")};
  // Not read, failed and empty each get their own text, so a new repository does not look as if it
  // were still loading.
  if (!git.recent) {
    recent.push_back(caption("Reading\u2026"));
  } else if (!git.recent->ok()) {
    recent.push_back(text(git.recent->error(), 11, UiSlot::Red));
  } else if (git.recent->value().empty()) {
    recent.push_back(caption("No commits yet."));
  } else {
    for (const auto& c : git.recent->value())
      recent.push_back(
          View::column(
              {View::row({text(c.short_hash, 11, UiSlot::Accent).font(ui::FontFace::Mono),
                          text(c.subject, 12, UiSlot::Text)})
                   .spacing(6),
               text(fmt::format("{} \u00b7 {}", c.author, c.relative_date), 10, UiSlot::TextDim)})
              .spacing(1));
  }
  out.push_back(View::column(std::move(recent)).spacing(4));
  out.push_back(tooltip_button("History & activity\u2026", run(Command(CommandKind::GitHistory)),
                               "All recent commits, their changes, and commits per day"));
}

}  // namespace

namespace {

// One canvas as tall as the whole text inside the scrollable; each frame
// paints only the lines inside the viewport, so a 5,000-line diff costs a
// screenful. The tree lives for one frame, built and drawn while the state
// stands still, so the canvas may read the state's lines in place.
View diff_lines(const DiffText& diff, const std::string& id) {
  // Has to stay first: the canvas width below is taken from the widest line, which needs at least
  // one line to exist.
  if (diff.lines.empty()) return caption("No differences (binary, or only mode changes).");
  const std::vector<std::string>* lines = &diff.lines;
  // The canvas gets the height of the whole text, though little of it is painted, so that the
  // scrollable has the full distance to scroll.
  const float height = static_cast<float>(lines->size()) * kDiffLineHeight;
  // The colours are worked out once per build and for all lines, because starting at the first
  // visible line would lose track of whether it lies in a hunk. The font and size set on the
  // canvas repeat those used for painting, so that the width measured from the widest line fits
  // what is drawn.
  View canvas =
      View::canvas(
          ui::Fill, ui::Fixed(height),
          [lines, kinds = diff_line_kinds(diff.lines)](const ui::Rect& r, std::vector<Message>&) {
            const ui::Rect clip = ui::paint::clip_rect();
            const DiffLineRange shown =
                diff_visible_lines(r.y, clip.y, clip.y + clip.height, lines->size());
            // `i` is the line's index in the whole text, so a line keeps its place whichever range
            // is painted.
            for (std::size_t i = shown.first; i < shown.last; ++i)
              ui::paint::text(r.x, r.y + static_cast<float>(i) * kDiffLineHeight,
                              ui::FontFace::Mono, 12, slot(kinds[i]), (*lines)[i]);
          })
          .font(ui::FontFace::Mono)
          .size(12)
          .natural_width_of((*lines)[widest_line(*lines)]);
  std::vector<View> col{std::move(canvas)};
  if (diff.truncated)
    col.push_back(caption(fmt::format("\u2026 cut off after {} lines", git::kDiffLineLimit)));
  return View::scrollable(id, View::column(std::move(col)), ui::ScrollAxis::Both)
      .scrollbar_width(10)
      .width(ui::Fill)
      .height(ui::Fill);
}

BoxStyle card_style() {
  return {slot(UiSlot::Bg1), slot(UiSlot::Border), 1, 8, {}, 0, 0, 0};
}

// The frame both overlays share. Callers pass as `close` the same message their Close button
// sends, so each way out leads to the same handler.
View overlay_card(std::string id, View content, Message close) {
  return modal_layer(std::move(id),
                     styled(View::container(std::move(content))
                                .padding(14)
                                .width(ui::Fill)
                                .height(ui::Fill)
                                .max_width(1100)
                                .opaque(),
                            modal_style()),
                     dialog_scrim_style(), close, 28);
}

// Conflicted files are opened with WorkingTree as well, so their diffs are also labelled as
// unstaged changes.
const char* mode_text(DiffMode mode) {
  switch (mode) {
    case DiffMode::Staged:
      return "staged changes";
    case DiffMode::Untracked:
      return "untracked file";
    default:
      return "unstaged changes";
  }
}

}  // namespace

// May be called only while `app.git.diff` is set, since it is dereferenced unchecked; diff_open is
// the test for that.
View git_diff_overlay(const App& app) {
  const DiffView& view = *app.git.diff;
  // The loading text stands until a result is there; then one of the two tests below replaces it
  // with the error or the lines.
  View body = caption("Loading\u2026");
  if (view.diff && !view.diff->ok()) body = text(view.diff->error(), 12, UiSlot::Red);
  if (view.diff && view.diff->ok()) body = diff_lines(view.diff->value(), "git-diff-lines");
  View header =
      View::row({text(view.path, 14, UiSlot::Text), caption(mode_text(view.mode)), View::space(),
                 flat_button("Open in viewer", Message{msg::OpenChangedFile{view.path}})
                     .tooltip("Show the whole file in the code viewer", button_tooltip()),
                 flat_button("Close (Esc)", Message{msg::CloseDiff{}})
                     .tooltip("Close", button_tooltip())})
          .spacing(10)
          .align_y(ui::Align::Center);
  body = styled(View::container(std::move(body)).width(ui::Fill).height(ui::Fill).padding(10),
                card_style());
  return overlay_card("git-diff", View::column({std::move(header), std::move(body)}).spacing(10),
                      Message{msg::CloseDiff{}});
}

namespace {

BoxStyle raised_card_style() {
  return {slot(UiSlot::Bg2), slot(UiSlot::Border), 1, 8, {}, 0, 0, 0};
}

// "a, b, c +2": the first three references and how many more there are.
std::string refs_text(std::string_view refs) {
  std::vector<std::string_view> pieces;
  while (!refs.empty()) {
    // At the last reference `cut` is npos, and substr then takes all that is left, so that piece
    // needs no special case.
    const std::size_t cut = refs.find(", ");
    const std::string_view piece = refs.substr(0, cut);
    // Empty pieces are skipped, so they do not count towards the "+n" at the end.
    if (!piece.empty()) pieces.push_back(piece);
    // Steps over the comma and the space; after the last piece the view becomes empty, which ends
    // the loop.
    refs = cut == std::string_view::npos ? std::string_view() : refs.substr(cut + 2);
  }
  std::string out;
  for (std::size_t i = 0; i < pieces.size() && i < 3; ++i)
    out += (i ? ", " : "") + std::string(pieces[i]);
  if (pieces.size() > 3) out += fmt::format(" +{}", pieces.size() - 3);
  return out;
}

View commit_row(const git::Commit& c, bool selected) {
  std::vector<View> line{label(c.short_hash, 11, slot(UiSlot::Accent)).font(ui::FontFace::Mono),
                         text(c.subject, 12, UiSlot::Text)};
  if (std::string refs = refs_text(c.refs); !refs.empty())
    line.push_back(text(std::move(refs), 10, UiSlot::Yellow));
  View body = View::column({View::container(View::row(std::move(line)).spacing(6)).width(ui::Fill),
                            text(fmt::format("{} \u00b7 {}", c.author, c.relative_date), 10,
                                 UiSlot::TextDim)})
                  .spacing(1);
  View box = styled(View::container(std::move(body)).width(ui::Fill).padding(ui::Padding(5, 8)),
                    selected_row_style(selected));
  // Sends the full hash, not the short one shown, because `commit_asked` is compared with the full
  // hash to mark the row and to accept the loaded details.
  return View::button(std::move(box), Message{msg::ShowCommit{c.hash}})
      .padding(ui::Padding(0, 0))
      .width(ui::Fill);
}

}  // namespace

// May be called only while `app.git.history` is set; history_open is the test. The view fills in
// two steps: the log and activity arrive together, the details of a commit after its row is
// clicked.
View git_history_overlay(const App& app) {
  const HistoryView& view = *app.git.history;
  View activity = caption("Counting commits\u2026");
  View commits = caption("Reading history\u2026");
  if (view.history) {
    // The chart and the log are checked separately, so an error in one leaves the other readable.
    if (view.history->activity.ok())
      activity = activity_chart(view.history->activity.value());
    else
      activity = text(view.history->activity.error(), 11, UiSlot::Red);
    if (!view.history->log.ok()) {
      commits = text(view.history->log.error(), 12, UiSlot::Red);
    } else if (view.history->log.value().empty()) {
      commits = caption("No commits yet.");
    } else {
      std::vector<View> rows;
      // An unset `commit_asked` equals no hash, so no row is marked before the first click.
      for (const auto& c : view.history->log.value())
        rows.push_back(commit_row(c, view.commit_asked == c.hash));
      commits = View::scrollable("git-history-commits",
                                 View::column(std::move(rows)).spacing(2).width(ui::Fill),
                                 ui::ScrollAxis::Vertical)
                    .scrollbar_width(10)
                    .height(ui::Fill);
    }
  }
  // The tests below run from the weakest case to the strongest and overwrite one another: nothing
  // chosen, loading, then the error or the lines.
  View detail = caption("Select a commit to see its changes.");
  if (view.commit_asked && !view.commit) detail = caption("Loading\u2026");
  if (view.commit && !view.commit->ok()) detail = text(view.commit->error(), 12, UiSlot::Red);
  if (view.commit && view.commit->ok())
    detail = diff_lines(view.commit->value(), "git-commit-lines");

  // The snapshot can stop being ready while this overlay is open, for instance when a refresh
  // fails; the title then goes without a branch name.
  const GitReady* ready = ready_snapshot(app.git);
  View header =
      View::row({text("History \u00b7 " + (ready ? git::branch_label(ready->status.branch) : ""),
                      14, UiSlot::Text),
                 View::space(),
                 tooltip_button("Close (Esc)", Message{msg::CloseCommit{}}, "Close")})
          .align_y(ui::Align::Center);
  // The widths share the free space 2 to 3: of 1000 units the commit list gets 400 and the changes
  // 600.
  View lists =
      View::row(
          {styled(View::container(std::move(commits)).padding(8).height(ui::Fill), card_style())
               .width(ui::FillPortion(2))
               .height(ui::Fill),
           styled(View::container(std::move(detail)).padding(8).height(ui::Fill), card_style())
               .width(ui::FillPortion(3))
               .height(ui::Fill)})
          .spacing(10)
          .height(ui::Fill);
  return overlay_card(
      "git-history",
      View::column({std::move(header),
                    styled(View::container(std::move(activity)).padding(10).width(ui::Fill),
                           raised_card_style()),
                    std::move(lists)})
          .spacing(10),
      Message{msg::CloseCommit{}});
}

// An unset snapshot is tested first, because the tests after it dereference the optional.
View git_panel(const App& app) {
  const GitPanelState& git = app.git;
  std::vector<View> content;
  if (!git.snapshot) {
    content.push_back(caption("Reading\u2026"));
  } else if (std::holds_alternative<GitNotRepository>(*git.snapshot)) {
    content.push_back(caption("Not a Git repository:"));
    if (git.shown_folder) content.push_back(caption(git.shown_folder->string()));
  } else if (const auto* failed = std::get_if<GitFailed>(&*git.snapshot)) {
    content.push_back(text(failed->message, 12, UiSlot::Red));
  } else if (const auto* paused = std::get_if<GitPaused>(&*git.snapshot)) {
    paused_view(content, *paused);
  } else {
    // GitReady is the only kind left here; a kind added to the variant without a test above would
    // make std::get throw.
    ready_view(content, app, std::get<GitReady>(*git.snapshot));
  }
  View title =
      View::row({caption("GIT"), View::space(),
                 tooltip_button("\u21bb", run(Command(CommandKind::GitRefresh)), "Refresh")});
  // Only the content scrolls, so the title and its refresh button stay in reach.
  View body =
      View::scrollable("git-panel", View::column(std::move(content)).spacing(10).width(ui::Fill),
                       ui::ScrollAxis::Vertical)
          .height(ui::Fill);
  return View::column({std::move(title), std::move(body)}).spacing(8);
}

// Maps a change to the letter git's own status uses for it, and an absent one to '?'. The switch
// has no default, so a compiler that warns about unhandled enumerators points here when a kind is
// added; the last return serves values outside the list.
char change_letter(std::optional<git::ChangeKind> kind) {
  if (!kind) return '?';
  switch (*kind) {
    case git::ChangeKind::Modified:
      return 'M';
    case git::ChangeKind::Added:
      return 'A';
    case git::ChangeKind::Deleted:
      return 'D';
    case git::ChangeKind::Renamed:
      return 'R';
    case git::ChangeKind::Copied:
      return 'C';
    case git::ChangeKind::TypeChanged:
      return 'T';
  }
  return '?';
}

}  // namespace brisklane::app
