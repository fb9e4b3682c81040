// The git side panel built from hand-made snapshots, without a window.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../view_fixture.hpp"
#include "app/git/views.hpp"

namespace brisklane::app {
namespace {

// Builds the git panel, its file rows and the diff and history overlays from hand-filled state,
// then inspects the resulting View trees. collect flattens a tree in pre-order, a parent before
// its children, and the lookups for texts and buttons search that flat list. It stores pointers
// into the tree, so the root has to outlive the list. A view does not follow later changes to the
// App, so tests build a new one after each change of state. The functions that colour diff lines
// and pick the visible ones are tested directly, without a tree.
void collect(const View& v, std::vector<const View*>& out) {
  out.push_back(&v);
  for (const auto& c : v.children()) collect(c, out);
}

// One rendering of the panel for the App as it is now. The pointers in all lead into this object's
// own root, so a button found here is valid only while the Panel lives. root is declared before
// the list and is therefore built first.
struct Panel {
  View root;
  std::vector<const View*> all;
  explicit Panel(const App& app) : root(git_panel(app)) { collect(root, all); }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const View* v : all)
      if (v->kind() == View::Kind::Text) out.push_back(v->text());
    return out;
  }
  bool has(const std::string& text) const {
    // texts returns a new vector on each call, so it is kept in a local: begin and end must come
    // from the same one.
    const auto t = texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  // The button whose label is `label`.
  const View* button(const std::string& label) const {
    // A button's label is a Text somewhere below it, so each button's subtree is searched. The
    // match is exact, which keeps "+" apart from "+ all". The first match in tree order wins, and
    // null means that there is none.
    for (const View* v : all) {
      if (v->kind() != View::Kind::Button) continue;
      std::vector<const View*> inner;
      collect(*v, inner);
      for (const View* t : inner)
        if (t->kind() == View::Kind::Text && t->text() == label) return v;
    }
    return nullptr;
  }
  std::size_t count(const std::string& text) const {
    const auto t = texts();
    return static_cast<std::size_t>(std::count(t.begin(), t.end(), text));
  }
  // A missing button and a button without a tooltip both give nullopt, so comparing with an
  // expected text fails in either case.
  std::optional<std::string> tooltip(const std::string& label) const {
    const View* b = button(label);
    return b ? b->tooltip_text() : std::nullopt;
  }
};

git::FileChange untracked(std::string path) {
  git::FileChange c;
  c.path = std::move(path);
  c.untracked = true;
  return c;
}

TEST(GitPanelView, BeforeTheFirstReadAndOutsideARepository) {
  App app;
  // A default App has no snapshot, which the panel shows as a read still under way.
  EXPECT_TRUE(Panel(app).has("Reading\u2026"));
  app.git.snapshot = GitNotRepository{};
  // The snapshot value carries no path here, so the folder in the message comes from shown_folder.
  app.git.shown_folder = "/tmp/plain";
  Panel p(app);
  EXPECT_TRUE(p.has("Not a Git repository:"));
  EXPECT_TRUE(p.has("/tmp/plain"));
}

TEST(GitPanelView, PausedShowsEightLinesAndHowManyMore) {
  App app;
  GitPaused paused{"/r", {}};
  // Ten programs, h0 to h7 shown, leave 10 - 8 = 2 for the closing line.
  for (int i = 0; i < 10; ++i) paused.programs.push_back("hook h" + std::to_string(i));
  app.git.snapshot = paused;
  Panel p(app);
  EXPECT_TRUE(p.has("hook h7"));
  EXPECT_FALSE(p.has("hook h8"));
  EXPECT_TRUE(p.has("\u2026 and 2 more"));
  const View* trust = p.button("Trust this repository");
  ASSERT_NE(trust, nullptr);
  EXPECT_TRUE(trust->on_press().has_value());
}

TEST(GitPanelView, GroupsListAHundredFiftyRowsAndStageThemAll) {
  App app;
  GitReady ready{"/r/repo", {}};
  // With the folder entry below there are 201 entries. Rows stop after 150, at f149, which leaves
  // 201 - 150 = 51 for the closing line.
  for (int i = 0; i < 200; ++i) ready.status.entries.push_back(untracked("f" + std::to_string(i)));
  ready.status.entries.push_back(untracked("sub/nested/"));
  app.git.snapshot = ready;
  Panel p(app);
  EXPECT_TRUE(p.has("UNTRACKED (201)"));
  EXPECT_TRUE(p.has("f149"));
  EXPECT_FALSE(p.has("f150"));
  EXPECT_TRUE(p.has("\u2026 51 more (see git status)"));
  const View* all = p.button("+ all");
  ASSERT_NE(all, nullptr);
  ASSERT_TRUE(all->on_press());
  const auto* stage = std::get_if<msg::StagePaths>(&*all->on_press());
  ASSERT_NE(stage, nullptr);
  // The button stages the whole group, including the 51 entries that have no row.
  EXPECT_EQ(stage->paths.size(), 201u);
  EXPECT_TRUE(p.has("Commit 0 staged files"));
  // The button stays in the panel when it is disabled; having no message to send is what disables
  // it.
  EXPECT_FALSE(p.button("Commit 0 staged files")->on_press());
  EXPECT_TRUE(p.has("Stage files with + to commit them."));
  // The status was given no oid, which the panel reads as a branch without commits.
  EXPECT_TRUE(p.has("no commits yet"));

  app.git.job_busy = true;
  Panel busy(app);
  // While a change runs, the button is still found but sends nothing.
  EXPECT_FALSE(busy.button("+ all")->on_press());
  EXPECT_TRUE(busy.has("Working\u2026"));
}

TEST(GitPanelView, ButtonsAndFilesCarryTheirTooltips) {
  App app;
  GitReady ready{"/r/repo", {}};
  git::FileChange renamed;
  renamed.path = "src/new.cpp";
  renamed.orig_path = "src/old.cpp";
  // A rename in the index puts the file in the staged group. Together with orig_path it gives the
  // tooltip both names.
  renamed.index = git::ChangeKind::Renamed;
  ready.status.entries = {renamed, untracked("notes.txt")};
  ready.status.branch.oid = "abc";
  ready.status.branch.head = "main";
  app.git.snapshot = ready;
  git::Branch main_branch;
  main_branch.name = "main";
  main_branch.head = true;
  git::Branch topic;
  topic.name = "topic";
  git::Branch remote;
  remote.name = "origin/feature";
  remote.remote = true;
  // Three kinds of branch are needed: the current one, a local one that offers Switch and a remote
  // one that offers Track.
  app.git.branches = std::vector<git::Branch>{main_branch, topic, remote};
  app.git.show_remote_branches = true;
  Panel p(app);
  const std::vector<std::pair<std::string, std::string>> tips = {
      {"\u21bb", "Refresh"},
      {"\u2212 all", "Unstage all"},
      {"+ all", "Stage all"},
      {"\u2212", "Unstage"},
      {"+", "Stage"},
      {"new.cpp", "src/old.cpp \u2192 src/new.cpp\nClick to show the diff"},
      {"notes.txt", "notes.txt\nClick to show the diff"},
      {"Commit 1 staged file", "git commit -m <message>"},
      {"Switch", "Switch to this branch (asks first)"},
      {"Create", "git switch -c <name> (from the current commit)"},
      {"Track", "git switch --track (creates a local branch and switches to it)"},
      {"History & activity\u2026", "All recent commits, their changes, and commits per day"},
  };
  for (const auto& [label, tip] : tips) EXPECT_EQ(p.tooltip(label), tip) << label;

  // With a branch waiting for confirmation the panel offers a way to back out.
  app.git.switch_branch = "topic";
  Panel asking(app);
  EXPECT_EQ(asking.tooltip("Cancel"), "Stay on this branch");
  app.git.snapshot = GitPaused{"/r", {"core.fsmonitor"}};
  EXPECT_EQ(Panel(app).tooltip("Trust this repository"),
            "Run git status here, including the programs above");
}

TEST(GitPanelView, FolderEntriesShowTheirLastFolderName) {
  App app;
  GitReady ready{"/r/repo", {}};
  // Git reports a wholly untracked folder with a trailing slash. Taking the text after the last
  // slash would give an empty name.
  ready.status.entries.push_back(untracked("sub/nested/"));
  app.git.snapshot = ready;
  EXPECT_TRUE(Panel(app).has("nested"));
}

TEST(GitFileRow, EachGroupMarksItsFilesWithItsOwnLetter) {
  git::FileChange e;
  e.path = "a.txt";
  e.index = git::ChangeKind::Renamed;
  e.worktree = git::ChangeKind::Deleted;
  // One change is marked for all four groups. Group 1 takes its letter from the index side (R) and
  // group 2 from the work tree side (D), while groups 0 and 3 have fixed letters whatever the two
  // sides hold.
  const std::pair<int, FileRowMark> marks[] = {
      {0, {'!', UiSlot::Red, DiffMode::WorkingTree}},
      {1, {'R', UiSlot::Green, DiffMode::Staged}},
      {2, {'D', UiSlot::Yellow, DiffMode::WorkingTree}},
      {3, {'U', UiSlot::Purple, DiffMode::Untracked}},
  };
  for (const auto& [group, mark] : marks) EXPECT_EQ(file_row_mark(e, group), mark) << group;
}

// The letter, the name and, smaller, the folder it is in, all in the button
// that shows the diff.
TEST(GitFileRow, ShowsTheFolderBesideTheName) {
  // One call to the measuring function, which is where the font and size of a text can be seen
  // without drawing it.
  struct Drawn {
    ui::FontFace face;
    float size;
    std::string text;
  };
  const auto drawn = [](const View& row) {
    std::vector<Drawn> out;
    row.layout({0, 0, 400, 100}, [&](ui::FontFace f, float size, std::string_view t) {
      out.push_back({f, size, std::string(t)});
      return ui::Size{7.0f * static_cast<float>(t.size()), size * 1.3f};
    });
    return out;
  };
  const auto has = [](const std::vector<Drawn>& d, const std::string& text, float size) {
    // Sizes are compared exactly, which works because 12 and 10 are whole numbers that a float
    // holds precisely.
    return std::any_of(d.begin(), d.end(),
                       [&](const Drawn& x) { return x.text == text && x.size == size; });
  };

  const View nested = git_file_row(untracked("src/app/main.rs"), 3, false);
  const auto d = drawn(nested);
  EXPECT_TRUE(std::any_of(d.begin(), d.end(), [](const Drawn& x) {
    return x.text == "U" && x.size == 12 && x.face == ui::FontFace::Mono;
  }));
  EXPECT_TRUE(has(d, "main.rs", 12));
  EXPECT_TRUE(has(d, "src/app", 10));
  // The search starts from the file's own button below, so finding the folder there proves that a
  // click on it also opens the diff.
  const View* file = testing::button_with(nested, "main.rs");
  ASSERT_NE(file, nullptr);
  EXPECT_NE(testing::button_with(*file, "src/app"), nullptr) << "the folder is part of the button";
  ASSERT_TRUE(file->on_press());
  const auto* diff = std::get_if<msg::ShowDiff>(&*file->on_press());
  ASSERT_NE(diff, nullptr);
  // The row shows the name and folder apart, but the message must carry the full path from the
  // root.
  EXPECT_EQ(diff->path, "src/app/main.rs");

  // At the root there is no folder to show.
  EXPECT_EQ(testing::texts(git_file_row(untracked("a.txt"), 3, false)),
            (std::vector<std::string>{"U", "a.txt", "+"}));

  // Files of one name in many folders can be told apart.
  App app;
  GitReady ready{"/r/repo", {}};
  for (int i = 0; i < 3; ++i)
    ready.status.entries.push_back(untracked("d" + std::to_string(i) + "/f.txt"));
  app.git.snapshot = ready;
  Panel p(app);
  // Three equal names must give three rows, each with its own folder beside it.
  EXPECT_EQ(p.count("f.txt"), 3u);
  for (const char* folder : {"d0", "d1", "d2"}) EXPECT_TRUE(p.has(folder)) << folder;
}

TEST(GitPanelView, AFileChangedOnBothSidesIsListedTwice) {
  App app;
  GitReady ready{"/r/repo", {}};
  git::FileChange both;
  both.path = "a.txt";
  // Index and work tree are both modified, as after staging a file and editing it again. The
  // staged group and the changes group each list it.
  both.index = git::ChangeKind::Modified;
  both.worktree = git::ChangeKind::Modified;
  ready.status.entries.push_back(both);
  // An oid means that the branch has a commit, so the missing upstream is what remains to be
  // reported.
  ready.status.branch.oid = "abc";
  app.git.snapshot = ready;
  app.git.commit_message.text = "msg";
  Panel p(app);
  EXPECT_EQ(p.count("a.txt"), 2u);
  // The file has two rows but counts once, since only its index side would be committed. One file
  // also takes the singular label.
  const View* commit = p.button("Commit 1 staged file");
  ASSERT_NE(commit, nullptr);
  EXPECT_TRUE(commit->on_press());
  EXPECT_TRUE(p.has("no upstream branch"));
}

}  // namespace
}  // namespace brisklane::app

namespace brisklane::app {
namespace {

TEST(DiffLineKinds, HeadersOnlyBeforeTheFirstHunkOfEachFile) {
  // The same prefix means different things by position. "--- a/q.sql" comes before the first hunk
  // and is a dim header, while "--- old rule" comes after "@@" and is a removed line whose text is
  // "-- old rule". The next "diff --git" line starts a new header. "@@@" opens a hunk of a
  // combined diff and is coloured like "@@".
  const std::vector<std::pair<std::string, UiSlot>> lines = {
      {"commit 0123abcd", UiSlot::Text},
      {"", UiSlot::Text},
      {"diff --git a/q.sql b/q.sql", UiSlot::TextDim},
      {"index 1111..2222 100644", UiSlot::TextDim},
      {"--- a/q.sql", UiSlot::TextDim},
      {"+++ b/q.sql", UiSlot::TextDim},
      {"@@ -1,3 +1,3 @@", UiSlot::Accent},
      {" select 1;", UiSlot::Text},
      {"-- comment", UiSlot::Red},
      {"++x", UiSlot::Green},
      {"++", UiSlot::Green},
      {"--- old rule", UiSlot::Red},
      {"+++ new rule", UiSlot::Green},
      {"-", UiSlot::Red},
      {"diff --git a/b.lua b/b.lua", UiSlot::TextDim},
      {"new file mode 100644", UiSlot::TextDim},
      {"--- /dev/null", UiSlot::TextDim},
      {"+++ b/b.lua", UiSlot::TextDim},
      {"@@@ -1 +1 @@@", UiSlot::Accent},
      {"+-- lua comment", UiSlot::Green},
      {"\\ No newline at end of file", UiSlot::Text},
  };
  std::vector<std::string> text;
  // Only the text is passed on; the kinds must follow from the order of the lines.
  for (const auto& [line, kind] : lines) text.push_back(line);
  const auto kinds = diff_line_kinds(text);
  // This has to stop the test on a mismatch, because the loop below indexes both vectors by the
  // same number.
  ASSERT_EQ(kinds.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(kinds[i], lines[i].second) << lines[i].first;
}

}  // namespace
}  // namespace brisklane::app

namespace brisklane::app {
namespace {

TEST(GitDiffOverlay, NamesTheModeAndOffersTheViewer) {
  App app;
  // The second line looks like a comment but follows a hunk header, so it is a removed line.
  app.git.diff = DiffView{"a.txt", DiffMode::Staged, DiffText{{"@@ -1 +1 @@", "-- x"}, false}, 0};
  View overlay = git_diff_overlay(app);
  std::vector<const View*> all;
  collect(overlay, all);
  std::vector<std::string> texts;
  const View* open = nullptr;
  for (const View* v : all) {
    if (v->kind() == View::Kind::Text) texts.push_back(v->text());
    // on_press is empty for a disabled button, so it is checked before the message inside is read.
    // The button is found by what it sends, not by its label.
    if (v->kind() == View::Kind::Button && v->on_press() &&
        std::holds_alternative<msg::OpenChangedFile>(*v->on_press()))
      open = v;
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "staged changes"), texts.end());
  // The lines are painted by one canvas as tall as the whole text.
  const auto canvas = std::find_if(all.begin(), all.end(),
                                   [](const View* v) { return v->kind() == View::Kind::Canvas; });
  ASSERT_NE(canvas, all.end());
  // Two lines of text give a canvas of two line heights, whether or not they would fit in a
  // window.
  EXPECT_FLOAT_EQ((*canvas)->height().value, 2 * kDiffLineHeight);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(std::get<msg::OpenChangedFile>(*open->on_press()).path, "a.txt");
  EXPECT_EQ(open->tooltip_text(), "Show the whole file in the code viewer");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Close (Esc)"), texts.end());

  // An empty text is a finished answer, unlike a diff not loaded yet, so the overlay explains it
  // instead of showing a blank area.
  app.git.diff->diff = DiffText{{}, false};
  // A new list is needed because the pointers in the first one lead into the overlay built
  // earlier.
  std::vector<const View*> empty;
  const View nothing = git_diff_overlay(app);
  collect(nothing, empty);
  EXPECT_TRUE(std::any_of(empty.begin(), empty.end(), [](const View* v) {
    return v->kind() == View::Kind::Text &&
           v->text() == "No differences (binary, or only mode changes).";
  }));
}

TEST(GitDiffOverlay, OnlyTheLinesInTheViewportArePainted) {
  const float h = kDiffLineHeight;
  // top is where the first line starts, in the same coordinates as the clip edges, and the range
  // excludes its end. With top at -100.5 lines and a clip of 10 lines, the view covers 100.5 to
  // 110.5, so the lines cut at both edges are included: 100 up to 111. From 4995.5 the end would
  // be 5006 and is cut to the count of 5000.
  const struct {
    float top, clip_top, clip_bottom;
    std::size_t count;
    DiffLineRange expected;
  } cases[] = {
      {0, 0, 10.5f * h, 5000, {0, 11}},               // the line the bottom edge cuts too
      {0, 0, 9.5f * h, 5000, {0, 10}},                //
      {-100.5f * h, 0, 10 * h, 5000, {100, 111}},     // scrolled by a hundred lines
      {-4995.5f * h, 0, 10 * h, 5000, {4995, 5000}},  // the end
      {50, 0, 10 * h, 3, {0, 3}},                     // text below the top edge
      {0, 0, 10 * h, 0, {0, 0}},                      // nothing
      {0, 5, 5, 100, {0, 0}},                         // an empty viewport
      {200.5f * h, 0, 10 * h, 5000, {0, 0}},          // entirely below it
      {-20.5f * h, 0, 10 * h, 20, {0, 0}},            // entirely above it
  };
  // Whenever nothing is visible the result is {0, 0}, not an empty range at some other position.
  for (const auto& c : cases)
    EXPECT_EQ(diff_visible_lines(c.top, c.clip_top, c.clip_bottom, c.count), c.expected)
        << c.top << " " << c.clip_top << " " << c.clip_bottom;
}

}  // namespace
}  // namespace brisklane::app

namespace brisklane::app {
namespace {

// Returns copies of the texts, so the tree may be a temporary that is gone after the call.
std::vector<std::string> texts_of(const View& root) {
  std::vector<const View*> all;
  collect(root, all);
  std::vector<std::string> out;
  for (const View* v : all)
    if (v->kind() == View::Kind::Text) out.push_back(v->text());
  return out;
}
bool contains(const std::vector<std::string>& t, const std::string& s) {
  return std::find(t.begin(), t.end(), s) != t.end();
}

// The history overlay while loading, then with commits: the branch in the
// title, each commit's references cut after three, the chosen commit.
TEST(GitHistoryView, LoadingThenCommitsWithTheirReferences) {
  App app;
  git::GitStatus status;
  status.branch.head = "main";
  status.branch.oid = "0123456789abcdef";
  app.git.snapshot = GitReady{"/r", status};
  // The overlay is open but nothing has been loaded, so the commit count and the list each show
  // their own waiting text.
  app.git.history.emplace();
  auto t = texts_of(git_history_overlay(app));
  for (const char* s : {"History \u00b7 main", "Counting commits\u2026", "Reading history\u2026",
                        "Select a commit to see its changes."})
    EXPECT_TRUE(contains(t, s)) << s;

  git::Commit c;
  c.hash = "0123456789abcdef";
  c.short_hash = "0123456";
  c.subject = "Fix the thing";
  c.author = "Ann";
  c.relative_date = "2 days ago";
  // Five references: the first three are shown as they are and the other two become "+2".
  c.refs = "HEAD -> main, origin/main, tag: v1, x, y";
  git::Commit plain = c;
  plain.hash = "fedcba";
  // A commit without references sits beside one that has them, so both forms of row are built.
  plain.refs = "";
  app.git.history->history =
      GitHistory{"/r", std::vector<git::Commit>{c, plain}, git::CommitActivity{}};
  // A commit has been asked for but its changes have not arrived, which is the state behind
  // "Loading".
  app.git.history->commit_asked = c.hash;
  t = texts_of(git_history_overlay(app));
  for (const char* s : {"0123456", "Fix the thing", "HEAD -> main, origin/main, tag: v1 +2",
                        "Ann \u00b7 2 days ago", "Loading\u2026"})
    EXPECT_TRUE(contains(t, s)) << s;
  EXPECT_FALSE(contains(t, "Reading history\u2026"));

  // A loaded but empty list must read differently from one that is still being loaded.
  app.git.history->history = GitHistory{"/r", std::vector<git::Commit>{}, git::CommitActivity{}};
  EXPECT_TRUE(contains(texts_of(git_history_overlay(app)), "No commits yet."));
}

}  // namespace
}  // namespace brisklane::app
