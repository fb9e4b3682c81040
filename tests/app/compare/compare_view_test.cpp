/*
 * Renders the comparison page from hand-made CompareResult values, without running git, and reads
 * back its texts, buttons and rectangles. comparison() builds a result for repository /r, the
 * ComparePage fixture puts the app on that page, and a test changes app.compare and renders again,
 * since a View shows the state only as it was when built. The CompareRows tests call the row
 * builders and helpers directly. The last tests click, scroll and type through ui::Headless, and
 * the editor test passes the resulting message to update to close the loop.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../view_fixture.hpp"
#include "app/compare/views.hpp"
#include "app/style/view_text.hpp"
#include "app/update.hpp"
#include "app/view.hpp"
#include "ui/headless.hpp"

namespace brisklane::app {
namespace {

using testing::has;
using testing::texts;
using Clock = std::chrono::steady_clock;

// Missing counts differ from zero: a file without them shows as "binary", or as "new" when it is
// untracked, and adds nothing to the line totals.
git::ChangedFile change(std::string path, std::optional<std::uint32_t> added,
                        std::optional<std::uint32_t> removed, bool untracked = false) {
  return {std::move(path), added, removed, untracked};
}

git::Worktree worktree(std::string path, std::optional<std::string> branch) {
  git::Worktree w;
  w.path = std::move(path);
  w.head = "0123456789abcdef0123456789abcdef01234567";
  w.branch = std::move(branch);
  // Derived from the branch, so a worktree can never have a branch and be detached at once.
  w.detached = !w.branch;
  return w;
}

// A comparison of /r/wt-a (branch a) with the detached /r/wt-b; files are
// merged by path as the job does.
CompareResult comparison(std::vector<git::ChangedFile> a, std::vector<git::ChangedFile> b) {
  CompareResult r;
  r.repository = "/r";
  const git::Worktree wa = worktree("/r/wt-a", "a"), wb = worktree("/r/wt-b", std::nullopt);
  r.worktrees = std::vector<git::Worktree>{worktree("/r", "main"), wa, wb};
  r.base = std::string("0123456789abcdef0123456789abcdef01234567");
  // The map joins the two lists by path and sorts them. With A = {x.txt, img.png} and B = {x.txt},
  // the result is img.png (in_a 1) followed by x.txt (in_a 0, in_b 0).
  std::map<std::string, agents::CompareFile> files;
  // The stored values are positions in a and b, so both vectors must reach the sides below in the
  // same order.
  for (std::uint32_t i = 0; i < a.size(); ++i) files[a[i].path].in_a = i;
  for (std::uint32_t i = 0; i < b.size(); ++i) files[b[i].path].in_b = i;
  for (auto& [path, f] : files) {
    f.path = path;
    r.files.push_back(f);
  }
  // The vectors are moved only here, after the loops above have read their paths.
  r.sides.emplace(agents::CompareSide{std::move(a), wa}, agents::CompareSide{std::move(b), wb});
  r.finished_at = Clock::now() + std::chrono::hours(1);  // a clock behind the result: 0 s
  return r;
}

class ComparePage : public ::testing::Test {
 protected:
  void SetUp() override {
    app = testing::workspace(1);
    app.git.snapshot = GitReady{"/r", {}};
    app.screen.page = Page::Compare;
  }
  // Builds the whole view anew on each call, so a test sees its latest change to app without any
  // refresh step.
  std::vector<std::string> page() { return texts(page_view(app)); }
  App app;
};

// Until a comparison of the git panel's repository is stored, the page
// says what the git panel knows of the focused folder.
TEST_F(ComparePage, StandsInUntilTheRepositoryIsReady) {
  struct Case {
    std::optional<GitSnapshot> snapshot;
    std::vector<std::string> shown;
  };
  // No comparison is stored during these cases, so the shown text can come only from the snapshot.
  const std::vector<Case> cases = {
      {std::nullopt, {"Reading the repository\u2026"}},
      {GitNotRepository{},
       {"The focused terminal is not in a Git repository",
        "cd into a repository with worktrees and this page follows it."}},
      {GitFailed{"git is not installed (or not on PATH)"},
       {"git reported an error", "git is not installed (or not on PATH)"}},
      {GitPaused{"/r", {"core.fsmonitor = x"}},
       {"Git is paused for this repository", "core.fsmonitor = x", "Trust this repository"}},
      {GitReady{"/r", {}}, {"Reading the worktrees\u2026"}},
  };
  for (const Case& c : cases) {
    app.git.snapshot = c.snapshot;
    const View v = page_view(app);
    for (const std::string& text : c.shown) EXPECT_TRUE(has(texts(v), text)) << text;
    // The first test guards the case without a snapshot. For a paused repository the button must
    // also send the command that trusts it, not merely be there.
    if (c.snapshot && std::holds_alternative<GitPaused>(*c.snapshot)) {
      const View* trust = testing::button_with(v, "Trust this repository");
      ASSERT_TRUE(trust && trust->on_press());
      EXPECT_EQ(std::get<msg::RunCommand>(*trust->on_press()).command.kind,
                CommandKind::GitTrustRepository);
    }
  }
  // A comparison stored while the repository was ready is not shown once
  // git pauses it.
  app.compare.result = comparison({}, {});
  // The stored result is for /r too, so it is the pause and not a different repository that hides
  // it.
  app.git.snapshot = GitPaused{"/r", {"core.fsmonitor = x"}};
  EXPECT_FALSE(has(page(), "Compare Worktrees"));
}

TEST_F(ComparePage, WholePageCases) {
  EXPECT_TRUE(has(page(), "Reading the worktrees\u2026"));  // nothing stored yet

  CompareResult r = comparison({}, {});
  // The result is complete, but its repository is not the one in the git panel, so the page treats
  // it as if nothing were stored.
  r.repository = "/elsewhere";
  app.compare.result = r;
  EXPECT_TRUE(has(page(), "Reading the worktrees\u2026"));  // another repository's

  r.repository = "/r";
  // Here the listing itself failed, so git's own message is shown beneath the heading.
  r.worktrees = base::Result<std::vector<git::Worktree>>::failure("fatal: not a git repository");
  app.compare.result = r;
  EXPECT_TRUE(has(page(), "git could not list the worktrees"));
  EXPECT_TRUE(has(page(), "fatal: not a git repository"));

  r = comparison({}, {});
  // The worktrees were listed but no pair was formed. The page then offers a way to get a second
  // worktree, and the button has to carry that command.
  r.sides.reset();
  app.compare.result = r;
  const View v = page_view(app);
  EXPECT_TRUE(has(texts(v), "Compare needs two worktrees"));
  const View* b = testing::button_with(v, "Agent in new worktree\u2026");
  ASSERT_TRUE(b && b->on_press());
  EXPECT_EQ(std::get<msg::RunCommand>(*b->on_press()).command.kind, CommandKind::AgentWorktree);
}

TEST_F(ComparePage, HeaderBaseAndSummaryCards) {
  app.compare.result =
      comparison({change("x.txt", 10, 2), change("img.png", std::nullopt, std::nullopt)},
                 {change("x.txt", 1, 0)});
  auto t = page();
  EXPECT_TRUE(has(t, "updated 0s ago"));
  EXPECT_TRUE(has(t, "common commit 01234567"));
  EXPECT_TRUE(has(t, "2 files"));
  EXPECT_TRUE(has(t, "+10 \u22122 lines \u00b7 a"));  // the binary file counts no lines
  EXPECT_TRUE(has(t, "1 file"));
  EXPECT_TRUE(has(t, "+1 \u22120 lines \u00b7 detached"));
  // The third card counts files changed on both sides: x.txt is in both lists, img.png only in A.
  EXPECT_TRUE(has(t, "1"));
  EXPECT_TRUE(has(t, "may need care when merging both"));
  EXPECT_TRUE(has(t, "A \u00b7 wt-a"));
  EXPECT_TRUE(has(t, "B \u00b7 wt-b"));
  EXPECT_TRUE(has(t, "Click a file to see it in A beside B."));

  app.compare.busy = true;
  EXPECT_TRUE(has(page(), "updating\u2026"));  // in flight, however fresh the result
  EXPECT_FALSE(has(page(), "updated 0s ago"));
  app.compare.busy = false;

  app.compare.result->finished_at = Clock::now() - std::chrono::hours(2);
  bool aged = false;
  // Two hours are 7200 s, but the clock runs on before the page is built. The prefix accepts 7200
  // to 7209 s, so a slow run still passes.
  for (const auto& s : page()) aged |= s.starts_with("updated 720") && s.ends_with("s ago");
  EXPECT_TRUE(aged);

  app.compare.result = comparison({change("a.txt", 1, 0)}, {change("b.txt", 0, 1)});
  t = page();
  // a.txt and b.txt share no path, so the overlap is zero and the merge hint gives way to another
  // text.
  EXPECT_TRUE(has(t, "0"));
  EXPECT_TRUE(has(t, "no file changed on both sides"));
}

TEST_F(ComparePage, FailuresOfASideOrOfTheBase) {
  CompareResult r = comparison({}, {change("b.txt", 1, 1)});
  // Each side holds its own success or failure, so A can fail while B keeps its list.
  r.sides->first.changes =
      base::Result<std::vector<git::ChangedFile>>::failure(std::string(agents::kNotTrusted));
  r.files.clear();
  app.compare.result = r;
  auto t = page();
  EXPECT_TRUE(has(t, "\u2014"));
  EXPECT_TRUE(has(t, std::string(agents::kNotTrusted)));
  EXPECT_TRUE(has(t, "not available"));
  EXPECT_TRUE(has(t, "A: " + std::string(agents::kNotTrusted)));
  // B's card counts its own changes and not the merged list, which was emptied above.
  EXPECT_TRUE(has(t, "1 file"));  // B is still read

  const std::string none = "the two branches share no commit";
  // The base and both sides now fail for the same reason. It is shown for the base and for A, but
  // not repeated for B.
  r.base = base::Result<std::string>::failure(none);
  r.sides->second.changes = base::Result<std::vector<git::ChangedFile>>::failure(none);
  r.sides->first.changes = base::Result<std::vector<git::ChangedFile>>::failure(none);
  app.compare.result = r;
  t = page();
  EXPECT_TRUE(has(t, "no common commit: " + none));
  EXPECT_TRUE(has(t, "A: " + none));
  EXPECT_FALSE(has(t, "B: " + none));

  app.compare.result = comparison({}, {});
  // Two empty lists that were read successfully get a sentence of their own, distinct from the
  // failures above.
  EXPECT_TRUE(has(page(), "Neither worktree changed anything since the common commit."));
}

TEST_F(ComparePage, SideBySideStates) {
  app.compare.result = comparison({change("f.txt", 1, 1)}, {change("f.txt", 1, 1)});
  app.compare.selected_file = "f.txt";
  // A state with a null result means the answer is still awaited.
  app.compare.side_by_side = SideBySideState{"f.txt", nullptr};
  EXPECT_TRUE(has(page(), "Reading\u2026"));

  // Stores an answer for the selected file and the two folders of comparison(), then renders the
  // page. The diff is taken by value, so rows below can be changed and passed again.
  auto with = [&](base::Result<git::SideBySideDiff> rows, bool truncated) {
    app.compare.side_by_side->result = std::make_shared<const CompareFileResult>(
        CompareFileResult{"/r/wt-a", "/r/wt-b", "f.txt", std::move(rows), truncated, 1});
    return page();
  };
  using D = base::Result<git::SideBySideDiff>;
  EXPECT_TRUE(has(with(D::failure("folder not found"), false), "Not available: folder not found"));
  EXPECT_TRUE(
      has(with(git::SideBySideDiff{{}, true}, false), "Binary file: the two versions differ."));
  // A binary diff has no rows either, so its flag is what keeps it from being reported as
  // identical.
  EXPECT_TRUE(has(with(git::SideBySideDiff{}, false), "Identical in A and B."));

  const std::string note = "\u2026 only the first 2000 rows / 5000 diff lines are shown";
  git::SideBySideDiff rows;
  // 1800 rows are below the limit of 2000, so the note depends on the truncated flag alone.
  rows.rows.resize(1800, git::SideBySideRow{{{1, "x"}}, {{1, "x"}}, git::SideRowKind::Context});
  EXPECT_FALSE(has(with(rows, false), note));
  EXPECT_TRUE(has(with(rows, true), note));  // a cut diff says so
  // 2500 rows exceed the limit, so the note must appear even though the diff itself was not cut.
  rows.rows.resize(2500, rows.rows.front());
  auto t = with(rows, false);
  EXPECT_TRUE(has(t, note));
  EXPECT_FALSE(has(t, "Identical in A and B."));
}

TEST_F(ComparePage, TestAndPromptSections) {
  app.compare.result = comparison({}, {});
  // A command of spaces counts as none: the button is still drawn, but on_press() gives no
  // message.
  app.compare.test_command = "   ";
  View v = page_view(app);
  const View* open = testing::button_with(v, "Open test terminals");
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->on_press());
  const View* insert = testing::button_with(v, "Insert into both (no Enter)");
  ASSERT_TRUE(insert);
  EXPECT_FALSE(insert->on_press());  // no agent in either worktree
  auto t = texts(v);
  EXPECT_TRUE(has(t, "no test terminal"));
  EXPECT_TRUE(has(t, "no agent of this window works in wt-a"));
  EXPECT_TRUE(has(t, "no agent of this window works in wt-b"));

  app.compare.test_command = "make test";
  // A has pane 1 and B has no pane. The state texts come from the separate test_state fields, so B
  // can still read "running" here.
  app.compare.test_terminals = TestTerminals{1, std::nullopt};
  app.compare.test_state_a = {TestTerminalState::Kind::Finished, std::nullopt, 1};
  app.compare.test_state_b = {TestTerminalState::Kind::Running, "make test", std::nullopt};
  v = page_view(app);
  open = testing::button_with(v, "Open test terminals");
  ASSERT_TRUE(open && open->on_press());
  t = texts(v);
  EXPECT_TRUE(has(t, "command finished with exit code 1"));
  EXPECT_TRUE(has(t, "running make test"));
  const View* go = testing::button_with(v, "Go to");
  ASSERT_TRUE(go && go->on_press());
  EXPECT_EQ(std::get<msg::RunCommand>(*go->on_press()).command.kind, CommandKind::GoToTerminal);
}

TEST(CompareRows, FileCellsAndSideBySideRows) {
  struct Case {
    std::optional<git::ChangedFile> change;
    const char* text;
  };
  // An untracked file shows no removed count, so 12 and 0 give "new +12", while a tracked file
  // always shows both numbers.
  const Case cases[] = {
      {std::nullopt, "\u2014"},
      {change("n", 12, 0, true), "new +12"},
      {change("t", 3, 4), "+3 \u22124"},
      {change("u", std::nullopt, std::nullopt, true), "new"},
      {change("b", std::nullopt, std::nullopt), "binary"},
  };
  for (const Case& c : cases) {
    // The first argument is the largest change in the list, against which the bar is scaled; a
    // null change stands for a file this side did not touch.
    const View cell = compare_file_row(100, c.change ? &*c.change : nullptr);
    const auto t = texts(cell);
    ASSERT_EQ(t.size(), 1u) << c.text;
    EXPECT_EQ(t[0], c.text);
    // Only known counts draw a bar beside the text.
    EXPECT_EQ(cell.children().size(), c.change && c.change->added ? 2u : 1u) << c.text;
  }

  const View hunk =
      side_by_side_row({{{0, "@@ -1 +1 @@ f"}}, std::nullopt, git::SideRowKind::HunkHeader});
  // The header row carries line number 0, which must not be drawn, so its text is the only one.
  EXPECT_EQ(texts(hunk), std::vector<std::string>{"@@ -1 +1 @@ f"});
  const View added = side_by_side_row({std::nullopt, {{7, "\tx"}}, git::SideRowKind::Added});
  // The missing left side still yields an empty number and an empty text, which keeps the columns
  // aligned. The tab is widened to four spaces.
  EXPECT_EQ(texts(added), (std::vector<std::string>{"", "", "7", "    x"}));
}

// The same figure cards and change bars as the Git Control Center: values at
// size 24, and the largest change fills the 110-px bar.
TEST(CompareRows, CardsAndBarsAreTheSharedOnes) {
  const git::ChangedFile largest = change("x", 7, 3);
  // 7 added and 3 removed make 10, equal to the given maximum, so the bar has to fill its whole
  // width.
  const View cell = compare_file_row(10, &largest);
  ASSERT_EQ(cell.children().size(), 2u);
  // The measuring function stands in for real fonts: 6 px for each byte, and the font size as
  // height.
  const View::Layout l =
      cell.layout({0, 0, 200, 100}, [](ui::FontFace, float size, std::string_view t) {
        return ui::Size{6.0f * static_cast<float>(t.size()), size};
      });
  const auto& bar = l.children.at(1).children;
  ASSERT_EQ(bar.size(), 2u);
  // Added lines are 7 of 10, and 7/10 of 110 px is 77. The red part starts after the gap at 78 and
  // is 32 wide, ending at 110.
  EXPECT_FLOAT_EQ(bar[0].rect.width, 77);
  // The largest change fills the 110-px column (the 1-px gap between the
  // parts comes out of the red one).
  EXPECT_FLOAT_EQ(bar[1].rect.x + bar[1].rect.width, 110);

  App app = testing::workspace(1);
  app.git.snapshot = GitReady{"/r", {}};
  app.screen.page = Page::Compare;
  app.compare.result =
      comparison({change("x.txt", 7, 3), change("y.txt", 1, 0)}, {change("x.txt", 1, 0)});
  std::map<std::string, float> sizes;
  // Layout asks for the size of each text it places, so recording those calls reveals the font
  // sizes without drawing.
  compare_page(app, *app.compare.result)
      .layout({0, 0, 1280, 2000}, [&](ui::FontFace, float size, std::string_view t) {
        sizes[std::string(t)] = size;
        return ui::Size{6.0f * static_cast<float>(t.size()), size};
      });
  // A text that was never measured is inserted here with size 0, so a missing card fails as well.
  for (const char* value : {"2 files", "1 file", "1"}) EXPECT_EQ(sizes[value], 24) << value;
}

TEST(CompareRows, VisibleRangeAndLabels) {
  // The range is half open: last is one past the final row, so equal ends mean that nothing is
  // drawn.
  struct Range {
    std::size_t count;
    float offset, viewport;
    std::size_t first, last;
  };
  // Rows of 10 pixels.
  const Range ranges[] = {
      {0, 0, 100, 0, 0},
      {5, 0, 100, 0, 5},
      {2000, 0, 420, 0, 42},
      {2000, 5, 420, 0, 43},
      {2000, 19580, 420, 1958, 2000},
      {2000, 99999, 420, 2000, 2000},
      {2000, -4, 420, 0, 42},
  };
  for (const Range& r : ranges) {
    // Rows cut by an edge count as visible. Offset 5 with a 420-px viewport covers 5 to 425, which
    // touches rows 0 to 42 and gives last = 43. Offsets past the end give an empty range at 2000,
    // and a negative one starts at row 0.
    const auto [first, last] = visible_row_range(r.count, 10, r.offset, r.viewport);
    EXPECT_EQ(first, r.first) << r.count << " at " << r.offset;
    EXPECT_EQ(last, r.last) << r.count << " at " << r.offset;
  }

  EXPECT_EQ(truncate_label("C:/work/project", 15), "C:/work/project");
  // The ellipsis counts towards the limit and the end of the label is kept: 10 leaves room for the
  // last nine characters.
  EXPECT_EQ(truncate_label("C:/work/project", 10), "\u2026k/project");
  EXPECT_EQ(truncate_label("abc", 1), "\u2026");
  EXPECT_EQ(truncate_label("", 1), "");
  EXPECT_EQ(truncate_label("\u00e9\u00e9\u00e9\u00e9", 3), "\u2026\u00e9\u00e9");
  // A trailing slash does not make the name empty, and the root, which has no last part, is shown
  // as it is.
  EXPECT_EQ(path_display_text("/r/wt-a/"), "wt-a");
  EXPECT_EQ(path_display_text("/"), "/");
}

// Every canvas of a laid-out tree, depth first.
void canvases(const View& v, const View::Layout& l, std::vector<ui::Rect>& out) {
  if (v.kind() == View::Kind::Canvas) out.push_back(l.rect);
  // The layout is walked in step with the view, child by child, and the loop ends with the shorter
  // of the two.
  for (std::size_t i = 0; i < v.children().size() && i < l.children.size(); ++i)
    canvases(v.children()[i], l.children[i], out);
}

// The file list builds only the rows in view, each at its place: after a
// scroll to the end, the row under the pointer is the 500th file.
TEST_F(ComparePage, TheFileListDrawsTheRowsInViewAtTheirPlaces) {
  std::vector<git::ChangedFile> a;
  // The padding to three digits makes path order equal to number order, so row 499 is f499.txt.
  // Without it, f10 would sort before f2.
  for (int i = 0; i < 600; ++i) a.push_back(change(fmt::format("f{:03}.txt", i), 1, 0));
  app.compare.result = comparison(a, {});
  const View root = page_view(app);
  EXPECT_TRUE(has(texts(root), "\u2026 and 100 more files (only the first 500 are listed)"));
  ui::Headless h({1280, 2000});
  View::Layout l;
  h.frame(root, &l);
  std::vector<ui::Rect> found;
  canvases(root, l, found);
  ASSERT_GE(found.size(), 3u);
  const ui::Rect list = found[2];  // after the two worktree choices
  EXPECT_FLOAT_EQ(list.height, 420);

  auto pick = [&](float y) -> std::string {
    for (const Message& m : h.click(root, list.x + 40, y))
      if (auto* s = std::get_if<msg::CompareSelectFile>(&m)) return s->path;
    return "<none>";
  };
  EXPECT_EQ(pick(list.y + 5), "f000.txt");
  // The two numbers are relative positions, so 1 is the very bottom. The frame that follows
  // applies the scroll before the next click is placed.
  h.ops().snap_to("brisklane-compare-files", 0, 1);
  h.frame(root);
  EXPECT_EQ(pick(list.y + list.height - 5), "f499.txt");
}

// Typing in the prompt editor sends its edit; the edit applied through the
// update is what the editor shows next, and a pasted CR LF is stored as LF.
TEST_F(ComparePage, ThePromptEditorIsControlledByTheState) {
  app.compare.result = comparison({}, {});
  ui::Headless h({1280, 1000});
  View root = page_view(app);
  View::Layout l;
  h.frame(root, &l);
  std::vector<ui::Rect> found;
  canvases(root, l, found);
  ASSERT_FALSE(found.empty());
  // The prompt editor is the last canvas of the page in depth-first order, so a canvas added after
  // it would break this lookup.
  const ui::Rect editor = found.back();
  // The click gives the editor the focus; the typed text needs it to arrive there.
  h.click(root, editor.x + 20, editor.y + 10);
  h.type_text("fix it");
  std::vector<msg::CompareEditorAction> edits;
  for (Message& m : h.frame(root))
    if (auto* e = std::get_if<msg::CompareEditorAction>(&m)) edits.push_back(std::move(*e));
  // The typed text must arrive as one edit, since only the first is handed to update.
  ASSERT_EQ(edits.size(), 1u);
  update(app, Message{edits.front()});
  EXPECT_EQ(app.compare.prompt.text, "fix it");

  // The paste lands at the cursor that the first edit left behind "fix it". Both CR LF pairs
  // become a single LF, also the one at the end.
  update(app, Message{msg::CompareEditorAction{ui::TextEditorAction::paste("\r\nthen test\r\n")}});
  EXPECT_EQ(app.compare.prompt.text, "fix it\nthen test\n");
}

}  // namespace
}  // namespace brisklane::app
