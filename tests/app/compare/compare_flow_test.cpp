// The compare page from the keys down to real git worktrees and real shells.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../git/git_fixture.hpp"
#include "../agents/agent_fixture.hpp"
#include "../view_fixture.hpp"
#include "app/command_table.hpp"
#include "app/compare/actions.hpp"
#include "app/compare/views.hpp"
#include "app/update.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using git::test::RepoTest;
using testing::run_jobs;
using testing::ScopedEnv;

// A letter is sent as NamedKey::Character with its text in character. Keys such as Enter leave the
// text empty.
msg::KeyEvent key(ui::NamedKey k, ui::Modifiers mods = {}, std::string character = {}) {
  msg::KeyEvent e;
  e.key = k;
  e.modifiers = mods;
  e.character = std::move(character);
  return e;
}

// A Python project with two linked worktrees, shown by the git panel, and
// panes that run real shells.
class CompareFlow : public RepoTest {
 protected:
  void SetUp() override {
    std::string home = (stdfs::temp_directory_path() / "brisklane-home-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so home_ can only be taken from it
    // afterwards.
    ASSERT_NE(::mkdtemp(home.data()), nullptr);
    home_ = home;
    // Commits need a name and an email, and the real user's configuration is hidden by the new
    // HOME.
    fs::test::spit(home_ / ".gitconfig",
                   "[user]\n\tname = Test User\n\temail = test@example.org\n"
                   "[init]\n\tdefaultBranch = main\n");
    // Set before the base SetUp, so that git commands it runs already see this home. Holding them
    // in env_ makes the overrides last for the whole test.
    env_.push_back(std::make_unique<ScopedEnv>("HOME", home));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (home_ / ".config").string()));
    env_.push_back(std::make_unique<ScopedEnv>("GIT_CONFIG_NOSYSTEM", "1"));
    RepoTest::SetUp();
    // Resolving symlinks in the temporary path lets the worktree paths built from it match, as
    // strings, the ones the page and the shells report.
    repo_ = stdfs::canonical(repo_);
    write("pyproject.toml", "[project]\nname = \"p\"\n");
    write("test_p.py", "def test_p():\n    assert True\n");
    // Committed before the worktrees are added, because each of them checks out this commit and
    // needs the project files for the test command to be detected.
    commit_all("base");
    a_ = repo_.parent_path() / "wt-a";
    b_ = repo_.parent_path() / "wt-b";
    git({"worktree", "add", "-q", "-b", "a", a_.string()});
    git({"worktree", "add", "-q", "-b", "b", b_.string()});
    app = testing::workspace(1);
    // Keeps new panes well clear of the id already used by the starting workspace.
    app.next_pane_id = 100;
    app.git.snapshot = GitReady{repo_, {}};
    // The git panel follows the work folder: keep it on this repository.
    app.start_folder = repo_;
    app.terminals.at(1).start_folder = repo_;
    // The sink can be called from another thread, hence the lock. Capturing a copy of the shared
    // pointer keeps the list alive for a wake that arrives after the fixture is gone.
    app.wake_sink = [wakes = wakes_](std::uint64_t id) {
      std::lock_guard lock(wakes->mutex);
      wakes->panes.push_back(id);
    };
    // Skipping bash's startup files keeps the user's prompt and PATH changes out of the test.
    app.shells = {terminal::shell_profile_new("bash", "/bin/bash", {"--norc", "--noprofile"})};
  }
  void TearDown() override {
    RepoTest::TearDown();
    std::error_code ec;
    // The error_code form reports a failed removal without throwing out of the teardown.
    stdfs::remove_all(home_, ec);
  }

  Task press(const msg::KeyEvent& e) { return update(app, Message{e}); }

  // Delivers pane wakes and the 500 ms tick until `done` holds.
  bool pump(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      std::vector<std::uint64_t> ids;
      {
        std::lock_guard lock(wakes_->mutex);
        // The ids are taken out under the lock and handled after it is released. An update that
        // caused a wake on this thread would otherwise block on the same mutex.
        ids = std::exchange(wakes_->panes, {});
      }
      for (std::uint64_t id : ids)
        update(app, msg::Session{id, kWakeGeneration,
                                 SessionEvent{SessionEvent::Value{SessionEvent::Wakeup{}}}});
      // Sent on every pass, about 5 ms apart, so work driven by the tick does not wait for real
      // half seconds.
      update(app, Message{msg::FastTick{}});
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool shows(std::uint64_t id, const std::string& text) {
    // A pane that does not exist counts as not showing the text, and find does not create one as
    // operator[] would.
    auto it = app.terminals.find(id);
    return it != app.terminals.end() &&
           terminal::testing::screen_text(it->second.snapshot).find(text) != std::string::npos;
  }

  struct Wakes {
    std::mutex mutex;
    std::vector<std::uint64_t> panes;
  };
  std::shared_ptr<Wakes> wakes_ = std::make_shared<Wakes>();
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  stdfs::path home_, a_, b_;
  App app;
};

// Ctrl+Shift+K, then the test terminals: the detected command is typed in
// both linked worktrees and runs once in each, only on Enter.
TEST_F(CompareFlow, TestTerminalsRunTheCommandOnlyOnEnterInEachWorktree) {
  const stdfs::path bin = dir_ / "bin", log = dir_ / "ran.log";
  write_script(bin / "python3", "echo \"python3 $PWD $*\" >> '" + log.string() + "'");
  write_script(bin / "python", "echo \"python $PWD $*\" >> '" + log.string() + "'");
  // Must come before the shells start, since they inherit PATH, and the test folder goes first to
  // win over a real Python.
  ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));

  run_jobs(app, press(key(ui::NamedKey::Character, {.ctrl = true, .shift = true}, "k")));
  ASSERT_TRUE(app.screen.shows(Page::Compare));
  ASSERT_TRUE(app.compare.result && app.compare.result->sides);
  EXPECT_EQ(app.compare.result->sides->first.worktree.path, a_.string());
  EXPECT_EQ(app.compare.result->sides->second.worktree.path, b_.string());
  EXPECT_EQ(app.compare.test_command, "python3 -m pytest");

  const auto open = command_from_id("compare_open_tests");
  ASSERT_TRUE(open && command_enabled(app, *open));
  run_jobs(app, update(app, Message{msg::RunCommand{*open}}));
  ASSERT_TRUE(app.compare.test_terminals && app.compare.test_terminals->pane_b);
  const std::uint64_t pa = app.compare.test_terminals->pane_a;
  const std::uint64_t pb = *app.compare.test_terminals->pane_b;
  // Nothing lays these panes out here, so their size is sent by hand.
  for (std::uint64_t id : {pa, pb}) update(app, msg::Pane{id, PaneAction::Resize{100, 20}});

  ASSERT_TRUE(pump([&] {
    return app.pending_test_commands.empty() && shows(pa, "python3 -m pytest") &&
           shows(pb, "python3 -m pytest");
  }));
  EXPECT_EQ(app.compare.test_state_a.kind, TestTerminalState::Kind::Ready);
  EXPECT_EQ(fs::test::slurp(log), "");  // typed, not run

  // Enter reaches only the focused pane, which is A. Waiting for its log entry before moving on
  // fixes the order of the two lines compared below.
  press(key(ui::NamedKey::Enter));
  ASSERT_TRUE(pump([&] { return fs::test::slurp(log).size() > 0; }));
  press(key(ui::NamedKey::Right, {.alt = true}));
  EXPECT_EQ(app.tabs[app.active_tab].focused, pb);
  press(key(ui::NamedKey::Enter));
  ASSERT_TRUE(pump([&] {
    return app.compare.test_state_a.kind == TestTerminalState::Kind::Finished &&
           app.compare.test_state_b.kind == TestTerminalState::Kind::Finished;
  }));
  // Exact equality also rules out a second run in either worktree.
  EXPECT_EQ(fs::test::slurp(log),
            "python3 " + a_.string() + " -m pytest\npython3 " + b_.string() + " -m pytest\n");
  EXPECT_EQ(app.compare.test_state_a.exit_code, 0);
  EXPECT_EQ(app.compare.test_state_b.exit_code, 0);
}

// A file that cannot be shown says why on the page, never "Identical":
// one reached through a link leading out of the worktree, and one removed
// from both worktrees after the comparison listed it.
TEST_F(CompareFlow, AFileThatCannotBeShownSaysWhy) {
  // Different contents in the two worktrees put f.txt in the comparison and give it rows to show.
  write("f.txt", "one\n", a_);
  write("f.txt", "two\n", b_);
  write("x.txt", "outside\n", dir_ / "outside");
  stdfs::create_directory_symlink(dir_ / "outside", a_ / "out");
  run_jobs(app, start_compare_job(app, app));
  ASSERT_TRUE(app.compare.result && app.compare.result->sides);
  // Selecting a file starts a job that loads it, so the jobs must finish before the page's text is
  // collected.
  auto shown = [&](const std::string& path) {
    run_jobs(app, update(app, Message{msg::CompareSelectFile{path}}));
    return testing::texts(compare_page(app, *app.compare.result));
  };
  // The file displays normally at first, so the later message can only come from its removal.
  EXPECT_TRUE(testing::has(shown("f.txt"), "f.txt"));
  EXPECT_TRUE(app.compare.side_by_side->result && app.compare.side_by_side->result->rows);

  EXPECT_TRUE(testing::has(
      shown("out/x.txt"), "Not available: this path is not shown (it leads outside the worktree)"));

  // The comparison is not run again, so f.txt is still listed and its absence is noticed only when
  // it is selected.
  stdfs::remove(a_ / "f.txt");
  stdfs::remove(b_ / "f.txt");
  const auto t = shown("f.txt");
  EXPECT_TRUE(
      testing::has(t, "Not available: the file exists in neither worktree (deleted in both)"));
  // Two missing files could pass for two equal empty ones, which is the mix-up ruled out here.
  EXPECT_FALSE(testing::has(t, "Identical in A and B."));
}

}  // namespace
}  // namespace brisklane::app
