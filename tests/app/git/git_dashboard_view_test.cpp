// The Git Control Center page, its trust banner and activity chart, built
// from hand-made records without a window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/git/actions.hpp"
#include "app/git/views.hpp"
#include "git/paths.hpp"

namespace brisklane::app {
namespace {

using namespace std::chrono_literals;

// Lists a view before its children, in tree order. The pointers go into the tree passed in, which
// must outlive the list.
void collect(const View& v, std::vector<const View*>& out) {
  out.push_back(&v);
  for (const auto& c : v.children()) collect(c, out);
}

// Owns a view tree together with a flat list of pointers into it. A copy would carry pointers into
// the first tree, so tests build one in place and do not copy it.
struct Tree {
  View root;
  std::vector<const View*> all;
  // The view is moved into `root` before the walk; pointers collected from the argument would not
  // refer to the stored tree.
  explicit Tree(View v) : root(std::move(v)) { collect(root, all); }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const View* v : all)
      if (v->kind() == View::Kind::Text) out.push_back(v->text());
    return out;
  }
  bool has(const std::string& text) const {
    const auto t = texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  std::size_t count(const std::string& text) const {
    const auto t = texts();
    return static_cast<std::size_t>(std::count(t.begin(), t.end(), text));
  }
  // Buttons whose content holds the text `label`.
  std::vector<const View*> buttons(const std::string& label) const {
    // Searches below each button because its label may sit deeper among its children. The break
    // lists a button once even if the label occurs in it twice. Disabled buttons are included.
    std::vector<const View*> out;
    for (const View* v : all) {
      if (v->kind() != View::Kind::Button) continue;
      std::vector<const View*> inner;
      collect(*v, inner);
      for (const View* t : inner)
        if (t->kind() == View::Kind::Text && t->text() == label) {
          out.push_back(v);
          break;
        }
    }
    return out;
  }
  // Every tooltip of the tree.
  std::vector<std::string> tooltips() const {
    // Repeated tooltips are kept, so the size of the list counts the views that have one.
    std::vector<std::string> out;
    for (const View* v : all)
      if (v->tooltip_text()) out.push_back(*v->tooltip_text());
    return out;
  }
  bool has_tooltip(const std::string& tip) const {
    const auto t = tooltips();
    return std::find(t.begin(), t.end(), tip) != t.end();
  }
  template <class Pred>
  std::size_t buttons_sending(Pred sends) const {
    // Looks at the message a press would send, not at the label. A disabled button has no message
    // and is not counted, so 0 means missing or disabled; buttons() tells the two apart.
    std::size_t n = 0;
    for (const View* v : all)
      if (v->kind() == View::Kind::Button && v->on_press() && sends(*v->on_press())) ++n;
    return n;
  }
};

auto diff_of(std::string path, DiffMode mode) {
  // Captures by value, because the arguments are gone by the time the returned predicate runs.
  return [=](const Message& m) {
    const auto* d = std::get_if<msg::ShowDiff>(&m);
    return d && d->path == path && d->mode == mode;
  };
}
// Matches a button by its whole command, so a worktree's button is told apart from the same button
// of another worktree by its key.
auto command(Command c) {
  return [=](const Message& m) {
    const auto* r = std::get_if<msg::RunCommand>(&m);
    return r && r->command == c;
  };
}

// `index` is the staged side and `worktree` the unstaged one. A file with both set gets a row in
// each list; nullopt means no change on that side.
git::FileChange change(std::string path, std::optional<git::ChangeKind> index,
                       std::optional<git::ChangeKind> worktree) {
  git::FileChange c;
  c.path = std::move(path);
  c.index = index;
  c.worktree = worktree;
  return c;
}

// Pass nullopt as the branch for a detached worktree.
git::Worktree worktree(std::string path, std::optional<std::string> branch = "main") {
  git::Worktree w;
  w.path = std::move(path);
  w.branch = std::move(branch);
  return w;
}

// Fills the record with successful, empty results, so a test replaces just the part it is about
// and the rest neither fails nor looks unloaded. loaded_at is left to tests that show an age.
DashboardData data_with(std::vector<WorktreeEntry> worktrees) {
  DashboardData d;
  d.root = "/r";
  d.worktrees = std::move(worktrees);
  d.unstaged = std::vector<git::DiffStat>{};
  d.staged = std::vector<git::DiffStat>{};
  d.commits = std::vector<git::Commit>{};
  d.branches = std::vector<git::Branch>{};
  d.activity = git::CommitActivity{};
  return d;
}

constexpr auto M = git::ChangeKind::Modified;

TEST(GitDashboardPage, BeforeTheRecordArrivesTheStatusAloneIsShown) {
  git::GitStatus status;
  status.branch.head = "main";
  status.entries = {change("a.txt", M, std::nullopt), change("b.txt", std::nullopt, M)};
  // The null record stands for a load that has not finished; the file rows come from the status
  // alone.
  Tree page(git_dashboard_page("/work/repo", status, nullptr, {}));
  EXPECT_TRUE(page.has("loading\u2026"));
  EXPECT_EQ(page.count("Loading\u2026"), 4u);  // worktrees, activity, commits, branches
  // One for the staged and one for the unstaged line counts, which are part of the record.
  EXPECT_EQ(page.count("counting\u2026"), 2u);
  EXPECT_TRUE(page.has("no upstream"));
  EXPECT_TRUE(page.has("2 changes"));
  EXPECT_TRUE(page.has("STAGED \u00b7 1"));
  EXPECT_TRUE(page.has("UNSTAGED \u00b7 1"));
  // The same kind of row opens a different diff depending on its list: the index for a staged
  // file, the working tree for an unstaged one.
  EXPECT_EQ(page.buttons_sending(diff_of("a.txt", DiffMode::Staged)), 1u);
  EXPECT_EQ(page.buttons_sending(diff_of("b.txt", DiffMode::WorkingTree)), 1u);
  EXPECT_TRUE(page.has("repo"));
}

TEST(GitDashboardPage, ChipsCardsAndLineCounts) {
  git::GitStatus status;
  status.branch.head = "main";
  status.branch.upstream = "origin/main";
  // a.txt is changed on both sides. It counts once among the changes but gets two rows, while the
  // conflicted c.txt has no change kind on either side.
  status.entries = {change("c.txt", std::nullopt, std::nullopt), change("a.txt", M, M),
                    change("img.png", git::ChangeKind::Added, std::nullopt)};
  status.entries[0].conflicted = true;
  git::FileChange untracked;
  untracked.path = "new.txt";
  untracked.untracked = true;
  status.entries.push_back(untracked);
  DashboardData d = data_with({{worktree("/r"), WorktreeCurrent{}},
                               {worktree("/w/one", "one"), WorktreeRead{0, 0}},
                               {worktree("/w/two", "two"), WorktreeRead{3, 1}}});
  // Missing counts mark a binary file, shown as "binary" instead of numbers.
  d.staged = std::vector<git::DiffStat>{{"a.txt", 3, 1}, {"img.png", std::nullopt, std::nullopt}};
  // The failure concerns one part of the record: the staged counts still appear beside the note
  // for the unstaged ones.
  d.unstaged = base::Result<std::vector<git::DiffStat>>::failure("numstat broke");
  d.loaded_at = std::chrono::steady_clock::now();
  GitDashboardContext ctx;
  // The page takes the time from its context, so the age is exactly 75 seconds, shown as 1m 15s,
  // however slowly the test runs.
  ctx.now = d.loaded_at + 75s;
  Tree page(git_dashboard_page("/r", status, &d, ctx));
  EXPECT_TRUE(page.has("in sync with origin/main"));
  EXPECT_TRUE(page.has("1 conflict"));
  // The four files c.txt, a.txt, img.png and new.txt; the conflict is among them and also has a
  // chip of its own.
  EXPECT_TRUE(page.has("4 changes"));
  EXPECT_TRUE(page.has("updated 1m 15s ago"));
  EXPECT_TRUE(page.has("+3 \u22121 lines"));  // the binary file adds nothing
  EXPECT_TRUE(page.has("line counts not available"));
  EXPECT_TRUE(page.has("main + 2 linked"));
  EXPECT_TRUE(page.has("binary"));
  EXPECT_TRUE(page.has("new"));
  EXPECT_TRUE(page.has("+3 \u22121"));
  // From WorktreeRead{3, 1}: the conflict is named first although it is the second number.
  EXPECT_TRUE(page.has("1 conflict, 3 changes"));
  EXPECT_TRUE(page.has("clean"));
  // Conflicts, staged, unstaged and untracked rows open the matching diff.
  EXPECT_EQ(page.buttons_sending(diff_of("c.txt", DiffMode::WorkingTree)), 1u);
  EXPECT_EQ(page.buttons_sending(diff_of("a.txt", DiffMode::Staged)), 1u);
  EXPECT_EQ(page.buttons_sending(diff_of("a.txt", DiffMode::WorkingTree)), 1u);
  EXPECT_EQ(page.buttons_sending(diff_of("new.txt", DiffMode::Untracked)), 1u);
}

TEST(GitDashboardPage, AHundredFiftyFileRowsAtMost) {
  git::GitStatus status;
  for (int i = 0; i < 100; ++i)
    status.entries.push_back(change("s" + std::to_string(i), M, std::nullopt));
  // Staged rows are drawn first and use 100 of the 150 places. That leaves 50 for this list, u0 to
  // u49, and the remaining 50 are summed up in a line. The headings still give the full counts.
  for (int i = 0; i < 100; ++i)
    status.entries.push_back(change("u" + std::to_string(i), std::nullopt, M));
  Tree page(git_dashboard_page("/r", status, nullptr, {}));
  EXPECT_TRUE(page.has("STAGED \u00b7 100"));
  EXPECT_TRUE(page.has("UNSTAGED \u00b7 100"));
  EXPECT_EQ(page.buttons_sending(diff_of("u49", DiffMode::WorkingTree)), 1u);
  EXPECT_EQ(page.buttons_sending(diff_of("u50", DiffMode::WorkingTree)), 0u);
  EXPECT_TRUE(page.has("\u2026 and 50 more (not drawn; the Git panel lists them too)"));
}

TEST(GitDashboardPage, WorktreeBoxesShowStatesTagsAndActions) {
  git::Worktree locked = worktree("/w/locked", "l");
  locked.locked = "";
  git::Worktree detached = worktree("/w/detached", std::nullopt);
  detached.detached = true;
  // The heading cuts the hash to its first eight characters, 01234567.
  detached.head = "0123456789abcdef0123456789abcdef01234567";
  git::Worktree gone = worktree("/w/gone", "g");
  gone.prunable = "gitdir file points to non-existent location";
  DashboardData d = data_with({{worktree("/r"), WorktreeCurrent{}},
                               {locked, WorktreeRead{0, 0}},
                               {detached, WorktreeRead{1, 0}},
                               {gone, WorktreeFolderMissing{}},
                               {worktree("/w/busy", "b"), WorktreeRead{0, 0}},
                               {worktree("/w/trust", "t"), WorktreeNeedsTrust{}},
                               {worktree("/w/far", "f"), WorktreeNotRead{}},
                               {worktree("/w/bad", "x"), WorktreeFailed{"boom"}}});
  GitDashboardContext ctx;
  // The terminal is in a subfolder, which still counts as being inside /w/busy.
  ctx.terminal_folders = {"/w/busy/src"};
  // The fields are folder, terminal, tab position and kind. Tab positions start at 0, so 1 is
  // shown as "tab 2". The agent in /w/detached/sub belongs to /w/detached; the one in /elsewhere
  // matches no worktree and is only counted.
  ctx.agents = {{"/w/detached", 11, 1, AgentKind::Claude},
                {"/w/detached/sub", 12, 4, AgentKind::Codex},
                {"/elsewhere", 13, 0, AgentKind::Claude}};
  Tree page(git_dashboard_page("/r", {}, &d, ctx));
  for (const char* t :
       {"shown", "locked", "prunable", "detached @ 01234567", "folder not found",
        "not read: its config runs programs (trust it in the Git panel)",
        "not read (too many worktrees)", "git: boom", "1 change", "Claude Code \u00b7 tab 2",
        "Codex \u00b7 tab 5", "1 agent in other folders (see Mission Control)."})
    EXPECT_TRUE(page.has(t)) << t;
  // The button leads to the agent's own terminal, 12, and not to its tab position, 4.
  EXPECT_EQ(page.buttons_sending(command(Command::with_key(CommandKind::GoToTerminal, 12))), 1u);

  // The expected commands carry the key made by path_key, as the page's own do, so the comparison
  // does not depend on how a path is spelled.
  auto remove = [](const char* p) {
    return command(Command::with_key(CommandKind::RemoveWorktree, git::path_key(p)));
  };
  auto terminal = [](const char* p) {
    return command(Command::with_key(CommandKind::WorktreeTerminal, git::path_key(p)));
  };
  EXPECT_EQ(page.buttons_sending(remove("/w/detached")), 1u);
  // For /w/busy the button is there but disabled, so it sends nothing either; the count at the end
  // of the test covers that difference.
  for (const char* p : {"/r", "/w/locked", "/w/gone", "/w/busy", "/w/trust", "/w/far", "/w/bad"})
    EXPECT_EQ(page.buttons_sending(remove(p)), 0u) << p;
  EXPECT_EQ(page.buttons_sending(terminal("/w/gone")), 0u);
  EXPECT_EQ(page.buttons_sending(terminal("/w/busy")), 1u);
  // Shown, but disabled while a terminal of the window is inside.
  const auto removes = page.buttons("Remove\u2026");
  // /w/detached has an enabled button and /w/busy a disabled one. The locked, missing, untrusted,
  // unread and failed worktrees get none.
  EXPECT_EQ(removes.size(), 2u);
  EXPECT_EQ(
      std::count_if(removes.begin(), removes.end(), [](const View* b) { return !b->on_press(); }),
      1);
}

TEST(GitDashboardPage, TooltipsSayWhatEachButtonDoes) {
  git::GitStatus status;
  git::FileChange renamed = change("new/name.txt", git::ChangeKind::Renamed, std::nullopt);
  renamed.orig_path = "old/name.txt";
  status.entries = {renamed, change("b.txt", std::nullopt, M)};
  DashboardData d = data_with({{worktree("/r"), WorktreeCurrent{}},
                               {worktree("/w/free", "f"), WorktreeRead{0, 0}},
                               {worktree("/w/busy", "b"), WorktreeRead{0, 0}}});
  GitDashboardContext ctx;
  // Here the terminal sits in the worktree's top folder itself, which blocks removal just as a
  // subfolder does.
  ctx.terminal_folders = {"/w/busy"};
  ctx.agents = {{"/w/free", 7, 0, AgentKind::Codex}};
  Tree page(git_dashboard_page("/r", status, &d, ctx));
  for (const char* tip : {
           "New branch in its own folder beside the repository, with an agent started in it (asks "
           "first)",
           "Two worktrees side by side: changed files, diffs, tests",
           "Opens the Git panel beside this page",
           "old/name.txt \u2192 new/name.txt\nClick to show the diff",
           "b.txt\nClick to show the diff",
           "Codex works in this worktree \u2014 click to open its terminal",
           "New tab with your default shell in this worktree",
           "Removes the folder (asks first; git refuses if it has changes). The branch is kept.",
           "A terminal of this window is in this worktree: close it first",
       })
    EXPECT_TRUE(page.has_tooltip(tip)) << tip;
  // Refresh and History have none.
  EXPECT_FALSE(page.buttons("Refresh").front()->tooltip_text());

  // The key binding is passed in by the caller. Left unset, as above, the tooltip ends without
  // brackets.
  ctx.compare_shortcut = "Ctrl+Shift+D";
  Tree bound(git_dashboard_page("/r", status, &d, ctx));
  EXPECT_TRUE(
      bound.has_tooltip("Two worktrees side by side: changed files, diffs, tests (Ctrl+Shift+D)"));
}

TEST(GitDashboardPage, OneWorktreeOnlyGetsTheNote) {
  DashboardData d = data_with({{worktree("/r"), WorktreeCurrent{}}});
  Tree page(git_dashboard_page("/r", {}, &d, {}));
  EXPECT_TRUE(page.has("main only"));
  EXPECT_TRUE(page.has("Working tree clean"));
  // The main worktree cannot be removed, so with no linked one there is not even a disabled
  // button.
  EXPECT_TRUE(page.buttons("Remove\u2026").empty());
  EXPECT_TRUE(page.has(
      "Only the main worktree. Agents can work side by side in linked worktrees (git worktree "
      "add), each on its own branch."));
}

TEST(GitDashboardPage, BranchesAndCommitsAreCut) {
  DashboardData d = data_with({{worktree("/r"), WorktreeCurrent{}}});
  std::vector<git::Branch> branches;
  for (int i = 0; i < 12; ++i) {
    git::Branch b;
    b.name = "b" + std::to_string(i);
    branches.push_back(b);
  }
  branches[0].head = true;
  branches[1].ahead = 2;
  branches[1].behind = 1;
  branches[2].upstream_gone = true;
  git::Branch remote;
  remote.name = "origin/x";
  remote.remote = true;
  // Inserted after the fields above are set, since it shifts the positions by one. Placed in
  // front, it also shows that remote branches are dropped before the list is cut: otherwise it
  // would take a place and b7 would be missing.
  branches.insert(branches.begin(), remote);
  d.branches = branches;
  std::vector<git::Commit> commits(10);
  for (std::size_t i = 0; i < commits.size(); ++i) commits[i].subject = "c" + std::to_string(i);
  d.commits = commits;
  Tree page(git_dashboard_page("/r", {}, &d, {}));
  EXPECT_TRUE(
      page.has("\u2191"
               "2 \u2193"
               "1"));
  EXPECT_TRUE(page.has("upstream gone"));
  // Eight of the twelve local branches are drawn, b0 to b7, and the other four are counted.
  EXPECT_TRUE(page.has("b7"));
  EXPECT_FALSE(page.has("b8"));
  EXPECT_FALSE(page.has("origin/x"));
  EXPECT_TRUE(page.has("\u2026 and 4 more"));
  // Commits are cut at eight as well, so of c0 to c9 the last two are left out.
  EXPECT_TRUE(page.has("c7"));
  EXPECT_FALSE(page.has("c8"));
}

TEST(GitTrustBanner, ListsTwelveLinesAndCountsTheRest) {
  std::vector<std::string> programs;
  // Of the 15 lines h0 to h11 are listed, and the other three are counted.
  for (int i = 0; i < 15; ++i) programs.push_back("hook h" + std::to_string(i));
  // The path has 101 characters. It is shortened from the front to an ellipsis and its last 89,
  // because the end of a path tells more about the folder.
  const std::string root = "/" + std::string(100, 'x');
  Tree banner(git_trust_banner(root, programs));
  EXPECT_TRUE(banner.has("hook h11"));
  EXPECT_FALSE(banner.has("hook h12"));
  EXPECT_TRUE(banner.has("\u2026 and 3 more"));
  EXPECT_TRUE(banner.has("\u2026" + std::string(89, 'x')));
  EXPECT_EQ(banner.buttons_sending(command(Command(CommandKind::GitTrustRepository))), 1u);
}

TEST(GitDashboardView, StandsInUntilTheRepositoryIsReady) {
  App app;
  app.screen.page = Page::ControlCenter;
  // A new App has no snapshot yet, which is a state of its own and not an error.
  EXPECT_TRUE(Tree(git_dashboard_view(app)).has("Reading the repository\u2026"));
  app.git.snapshot = GitNotRepository{};
  EXPECT_TRUE(Tree(git_dashboard_view(app))
                  .has("This folder \u2014 cd into a repository (or start a terminal there) and "
                       "this page follows it."));
  app.git.snapshot = GitPaused{"/r", {"core.fsmonitor x"}};
  EXPECT_TRUE(Tree(git_dashboard_view(app)).has("Git is paused for this repository"));
  app.git.snapshot = GitFailed{"git is not installed (or not on PATH)"};
  EXPECT_TRUE(Tree(git_dashboard_view(app)).has("git is not installed (or not on PATH)"));
  // A record of another repository is not shown beside this one.
  app.git.snapshot = GitReady{"/r", {}};
  app.git_dashboard.data = data_with({{worktree("/other"), WorktreeCurrent{}}});
  app.git_dashboard.data->root = "/other";
  // The same four placeholders as with no record at all: the foreign one is ignored until a load
  // for /r arrives.
  EXPECT_EQ(Tree(git_dashboard_view(app)).count("Loading\u2026"), 4u);
}

TEST(ActivityChart, BarsHeadingAndTooltipTexts) {
  const struct {
    std::uint32_t commits, max;
    float height;
  } bars[] = {{1, 100, 3}, {0, 100, 0}, {0, 0, 0}, {5, 0, 0}, {50, 100, 36}, {100, 100, 72}};
  for (const auto& b : bars)
    EXPECT_FLOAT_EQ(activity_bar_height(b.commits, b.max), b.height) << b.commits << "/" << b.max;

  using namespace std::chrono;
  // The weekday is worked out from the date, and the singular is used for exactly one commit.
  EXPECT_EQ(activity_day_text({year_month_day{2026y, March, 3d}, 1}), "Tue 3 Mar 2026: 1 commit");
  EXPECT_EQ(activity_day_text({year_month_day{2026y, December, 13d}, 0}),
            "Sun 13 Dec 2026: 0 commits");

  git::CommitActivity zero;
  // November has 30 days, so the list fills the chart's whole span and starts on the 1st, a
  // Sunday.
  for (int i = 1; i <= 30; ++i)
    zero.days.push_back({year_month_day{2026y, November, day(static_cast<unsigned>(i))}, 0});
  Tree chart(activity_chart(zero));
  EXPECT_TRUE(chart.has("Commits per day \u00b7 last 30 days \u00b7 0 total"));
  // With no commits there is no maximum to print, but its text stays in the tree, empty.
  EXPECT_TRUE(chart.has(""));  // no maximum
  EXPECT_TRUE(chart.has("1 Nov"));
  EXPECT_TRUE(chart.has("today"));
  // A day without commits has no bar but its tooltip.
  EXPECT_EQ(chart.tooltips().size(), 30u);
  EXPECT_TRUE(chart.has_tooltip("Sun 1 Nov 2026: 0 commits"));

  // The total is taken from the record and not summed from the days, so 4 appears although the
  // list is empty.
  Tree empty(activity_chart(git::CommitActivity{{}, 4}));
  EXPECT_TRUE(empty.has("Commits per day \u00b7 last 0 days \u00b7 4 total"));
  // Without days there is no first date to label the axis with.
  EXPECT_EQ(empty.texts().size(), 3u);  // heading, empty maximum, "today"
}

TEST(GitViewText, DurationsBarsAndSummaries) {
  // At most two units are shown, and the second is padded to two digits after hours or days. What
  // remains is cut off, not rounded: 86399 seconds is 23h 59m 59s and gives "23h 59m".
  const std::pair<std::uint64_t, const char*> durations[] = {{0, "0s"},          {59, "59s"},
                                                             {75, "1m 15s"},     {3600, "1h 00m"},
                                                             {86399, "23h 59m"}, {90000, "1d 01h"}};
  for (const auto& [s, t] : durations) EXPECT_EQ(format_duration(s), t) << s;

  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // A bar is 110 wide at most and is split by share: 3 added and 1 removed with a largest of 4
  // give 82.5 and 27.5. A single line against 1000 would be 0.11 and is raised to 4. A largest of
  // 0, or one below the sum, gives the full width. The last case shows that huge counts do not
  // overflow.
  const struct {
    std::uint64_t added, removed, largest;
    ChangeBar bar;
  } bars[] = {{0, 0, 0, {0, 0}},   {1, 0, 1000, {4, 0}}, {3, 1, 4, {82.5f, 27.5f}},
              {5, 5, 0, {55, 55}}, {7, 0, 2, {110, 0}},  {kMax / 2, kMax / 2, kMax, {55, 55}}};
  for (const auto& b : bars) {
    const ChangeBar got = change_bar_widths(b.added, b.removed, b.largest);
    EXPECT_NEAR(got.green, b.bar.green, 0.01) << b.added << "/" << b.removed << "/" << b.largest;
    EXPECT_NEAR(got.red, b.bar.red, 0.01) << b.added << "/" << b.removed << "/" << b.largest;
    // Guards the cases with zeros, where a plain division would give infinity or not a number.
    EXPECT_TRUE(std::isfinite(got.green) && std::isfinite(got.red));
  }

  EXPECT_EQ(change_summary_label(1, 0),
            (std::pair<std::string, UiSlot>{"1 change", UiSlot::Yellow}));
  // A conflict decides the colour, however many ordinary changes there are beside it.
  EXPECT_EQ(change_summary_label(2, 1),
            (std::pair<std::string, UiSlot>{"1 conflict, 2 changes", UiSlot::Red}));
  EXPECT_EQ(change_summary_label(0, 0), (std::pair<std::string, UiSlot>{"clean", UiSlot::Green}));
}

}  // namespace
}  // namespace brisklane::app
