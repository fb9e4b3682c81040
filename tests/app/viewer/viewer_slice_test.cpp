// The viewer slice through the update function, without a window: jobs run
// in place, as the runtime would run them on a thread, over real files.

#include <sys/stat.h>
#include <sys/time.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "../../fs/temp_dir.hpp"
#include "../../terminal/session_test_util.hpp"
#include "app/keymap.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"
#include "app/viewer/actions.hpp"
#include "app/viewer/keys.hpp"
#include "ui/keys.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
namespace vm = viewer_msg;
using fs::test::spit;
using N = ui::NamedKey;

std::size_t job_count(const Task& t) {
  return t.all<Task::Job>().size();
}

// Runs every job of the task in place and feeds its message back.
void settle(App& app, Task task) {
  // Each round gathers the tasks that the updates return and runs them in the next one, so a read
  // runs first and the highlight job it leads to runs after it. The limit of 20 rounds ends the
  // loop even if messages keep producing work. Operations other than Job and Send, such as Focus
  // or WriteClipboard, are dropped here, so tests that check those look at the task itself.
  for (int round = 0; round < 20 && !task.empty(); ++round) {
    Task next;
    for (auto& op : task.ops()) {
      if (auto* job = std::get_if<Task::Job>(&op)) next.append(update(app, job->run()));
      if (auto* send = std::get_if<Task::Send>(&op)) next.append(update(app, send->message));
    }
    task = std::move(next);
  }
}

Task viewer(App& app, ViewerMessage m) {
  return update(app, msg::Viewer{std::move(m)});
}

std::string numbered(std::size_t n, const std::string& word = "line") {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += word + std::to_string(i) + "\n";
  return s;
}

// `captured` marks a key that a text field had first, like the Escape sent from the find input
// further down.
msg::KeyEvent named(N key, bool shift = false, bool captured = false) {
  msg::KeyEvent e;
  e.key = key;
  e.modifiers.shift = shift;
  e.captured = captured;
  return e;
}

msg::KeyEvent ctrl(char c) {
  msg::KeyEvent e;
  e.key = N::Character;
  e.character = std::string(1, c);
  e.modifiers.ctrl = true;
  return e;
}

// Sets access and modification time to the same whole second. The assertion returns from this
// helper alone, so a failed call is reported but the calling test runs on.
void set_mtime(const stdfs::path& p, long seconds) {
  const timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimes(p.c_str(), times), 0);
}

// The explorer holds the keys at the start, so a test can see them move to the viewer. The default
// bindings are loaded because some tests send raw key events through update().
class ViewerSliceTest : public fs::test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    app_.key_map = default_key_bindings();
    app_.screen.focus.explorer = true;
  }
  stdfs::path file(const std::string& name, const std::string& text) {
    stdfs::path p = dir_ / name;
    spit(p, text);
    return p;
  }
  // Opens a file and returns the active record.
  ViewerFile& open(const stdfs::path& p) {
    // Settling runs the read and any highlight job that follows it, so the record returned has no
    // work left in flight.
    settle(app_, viewer(app_, vm::Open{p}));
    EXPECT_TRUE(active_viewer_file(app_)) << p;
    return *active_viewer_file(app_);
  }
  App app_;
};

// A file that arrives after the user moved the keys away does not take them
// back: keys typed meanwhile stay with the terminal. A file that cannot be
// read gives back the keys it took when asked.
TEST_F(ViewerSliceTest, TheKeysMoveWhenAFileIsAskedForNotWhenItArrives) {
  const stdfs::path p = file("late.txt", "a\n");
  // The task is kept without running it, which stands for a read still in flight. The focus has to
  // change from the request alone.
  Task read = viewer(app_, vm::Open{p});
  EXPECT_TRUE(app_.screen.focus.viewer);
  update(app_, msg::MoveKeys{KeyMove::ToTerminal});
  // The read finishes after the keys went to the terminal: the file is added, but the focus stays
  // where the user put it.
  settle(app_, std::move(read));
  ASSERT_EQ(app_.viewer.files.size(), 1u);
  EXPECT_FALSE(app_.screen.focus.viewer);

  App fresh;
  settle(fresh, viewer(fresh, vm::Open{dir_ / "missing.txt"}));
  EXPECT_TRUE(fresh.viewer.error);
  EXPECT_FALSE(fresh.screen.focus.viewer);
}

TEST_F(ViewerSliceTest, OpensOnceShowsTheFileAndTakesTheKeys) {
  const stdfs::path p = file("notes.txt", "a\nb\n");
  Task t = viewer(app_, vm::Open{p});
  ASSERT_EQ(job_count(t), 1u);
  settle(app_, std::move(t));
  ASSERT_EQ(app_.viewer.files.size(), 1u);
  EXPECT_TRUE(app_.viewer.shown);
  EXPECT_TRUE(app_.screen.focus.viewer);
  EXPECT_FALSE(app_.screen.focus.explorer);
  // The newline at the end of the text closes line "b" and does not start a third, empty line.
  EXPECT_EQ(app_.viewer.files[0].document.lines, (std::vector<std::string>{"a", "b"}));
  // No Rows message has been sent yet, so this is the height a new record starts with. Other tests
  // that rely on half a page being 15 lines set 30 themselves.
  EXPECT_EQ(app_.viewer.files[0].visible_rows, 30u);

  // The same file by another spelling is shown, not read again.
  file("other.txt", "x");
  open(dir_ / "other.txt");
  EXPECT_EQ(app_.viewer.active, 1u);
  // The doubled slash, the "." and the slash at the end must all be normalised away before the
  // path is compared with the open files. No job means nothing is read, and the active index goes
  // from 1 back to 0.
  EXPECT_EQ(job_count(viewer(app_, vm::Open{dir_.string() + "//./notes.txt/"})), 0u);
  EXPECT_EQ(app_.viewer.active, 0u);
}

TEST_F(ViewerSliceTest, FailureShowsTheTextForANewFileOnly) {
  settle(app_, viewer(app_, vm::Open{dir_ / "missing.txt"}));
  ASSERT_TRUE(app_.viewer.error);
  EXPECT_EQ(*app_.viewer.error, "cannot read " + (dir_ / "missing.txt").string() +
                                    ": No such file or directory (os error 2)");
  EXPECT_TRUE(app_.viewer.files.empty());

  // A reload of a file deleted meanwhile keeps the old text silently.
  const stdfs::path p = file("gone.txt", "kept\n");
  open(p);
  EXPECT_FALSE(app_.viewer.error);
  stdfs::remove(p);
  // The flag is raised when the reload is requested, before its job runs, and must come down on
  // failure too, or the file would count as reloading for good.
  Task t = viewer(app_, vm::Reload{});
  EXPECT_TRUE(app_.viewer.files[0].reloading);
  settle(app_, std::move(t));
  EXPECT_FALSE(app_.viewer.files[0].reloading);
  EXPECT_EQ(app_.viewer.files[0].document.lines[0], "kept");
  EXPECT_FALSE(app_.viewer.error);
}

TEST_F(ViewerSliceTest, AReloadWhoseTabClosedMeanwhileIsDropped) {
  const stdfs::path p = file("r.txt", "one\n");
  open(p);
  // The reload is held back while its tab closes, so its result arrives for a path that no longer
  // has a record. It must not be taken for a new open.
  Task reload = viewer(app_, vm::Reload{});
  viewer(app_, vm::CloseTab{0});
  // The keys are moved away by hand, so that the late result would be noticed if it took them
  // back.
  app_.screen.focus.viewer = false;
  settle(app_, std::move(reload));
  EXPECT_TRUE(app_.viewer.files.empty());
  EXPECT_FALSE(app_.screen.focus.viewer);
  // Opening it afresh still works.
  open(p);
  EXPECT_EQ(app_.viewer.files.size(), 1u);
}

TEST_F(ViewerSliceTest, ScrollingAndSelectionStayInsideTheFile) {
  // With 100 lines and 30 rows the last possible top line is 100 - 30 = 70, which is the upper
  // bound in the steps below.
  open(file("hundred.txt", numbered(100)));
  ViewerFile& f = *active_viewer_file(app_);
  f.visible_rows = 30;
  struct Step {
    ViewerMessage message;
    // The expected top line, counted from 0. The steps share one file, so each starts where the
    // one before left it and their order matters.
    std::uint64_t top;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Step> steps = {
      {vm::Scroll{-10}, 10},
      {vm::Scroll{-1073741823}, 70},  // End
      {vm::Scroll{1073741823}, 0},    // Home
      {vm::Scroll{std::numeric_limits<std::int32_t>::min()}, 70},
      {vm::ScrollTo{0.5f}, 35},
      {vm::ScrollTo{nan}, 0},
      {vm::ScrollTo{7.0f}, 70},
      {vm::CenterOn{50}, 35},
      {vm::CenterOn{2}, 0},
      {vm::MoveTo{99}, 70},
      {vm::MoveTo{5}, 5},
      {vm::Rows{0}, 5},  // 0 rows count as 1
      {vm::Rows{200}, 0},
  };
  for (const Step& s : steps) {
    viewer(app_, s.message);
    EXPECT_EQ(f.top_line, s.top) << s.message.index();
  }
  EXPECT_EQ(f.visible_rows, 200u);
  EXPECT_FALSE(f.selected_lines);  // MoveTo without a selection only scrolls

  viewer(app_, vm::Rows{30});
  // A plain press sets the anchor at 9 and the extending one moves the other end to 4. The pair
  // keeps anchor and moving end in that order, so the first may be the larger.
  viewer(app_, vm::Pointer{9, false});
  viewer(app_, vm::Pointer{4, true});
  EXPECT_EQ(f.selected_lines, (std::pair<std::uint64_t, std::uint64_t>{9, 4}));
  Task copy = viewer(app_, vm::CopySelection{});
  ASSERT_EQ(copy.all<Task::WriteClipboard>().size(), 1u);
  // The copy runs in file order although the selection was made upwards, includes both ends and
  // has no newline after the last line.
  EXPECT_EQ(copy.all<Task::WriteClipboard>()[0]->text, "line4\nline5\nline6\nline7\nline8\nline9");
  // With a selection present MoveTo also moves its free end, here cut from 500 to the last line,
  // 99.
  viewer(app_, vm::MoveTo{500});
  EXPECT_EQ(f.selected_lines->second, 99u);
  EXPECT_EQ(f.top_line, 70u);
  viewer(app_, vm::SelectAll{});
  EXPECT_EQ(f.selected_lines, (std::pair<std::uint64_t, std::uint64_t>{0, 99}));
  // Escape undoes one thing at a time: the first press clears the selection and keeps the keys,
  // the second gives the keys up.
  viewer(app_, vm::Escape{});
  EXPECT_FALSE(f.selected_lines);
  EXPECT_TRUE(app_.screen.focus.viewer);
  viewer(app_, vm::Escape{});
  EXPECT_FALSE(app_.screen.focus.viewer);
  EXPECT_TRUE(viewer(app_, vm::CopySelection{}).empty());
}

TEST_F(ViewerSliceTest, FindCentresTheFirstHitAtOrAfterTheTopAndWraps) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += (i == 3 || i == 40 || i == 90 ? "a Foo b\n" : "x\n");
  open(file("find.txt", text));
  ViewerFile& f = *active_viewer_file(app_);
  f.visible_rows = 30;
  f.top_line = 50;
  Task t = viewer(app_, vm::OpenFind{});
  ASSERT_EQ(t.all<Task::Focus>().size(), 1u);
  EXPECT_EQ(t.all<Task::Focus>()[0]->id, "brisklane-viewer-find");
  viewer(app_, vm::FindQuery{"foo"});
  EXPECT_EQ(app_.viewer.find_hits, (std::vector<std::uint64_t>{3, 40, 90}));
  EXPECT_EQ(app_.viewer.find_current, 2u);
  EXPECT_EQ(f.top_line, 75u);

  f.top_line = 95;
  viewer(app_, vm::FindQuery{"FOO"});
  EXPECT_EQ(app_.viewer.find_current, 0u);
  EXPECT_EQ(f.top_line, 0u);

  // Stepping back from the first hit wraps to the last, and the step selects the hit's line as a
  // range of one line.
  viewer(app_, vm::FindPrevious{});
  EXPECT_EQ(app_.viewer.find_current, 2u);
  EXPECT_EQ(f.selected_lines, (std::pair<std::uint64_t, std::uint64_t>{90, 90}));
  viewer(app_, vm::FindNext{});
  EXPECT_EQ(app_.viewer.find_current, 0u);
  EXPECT_EQ(f.top_line, 0u);

  viewer(app_, vm::FindQuery{"nothing"});
  EXPECT_TRUE(app_.viewer.find_hits.empty());
  EXPECT_FALSE(app_.viewer.find_current);
}

TEST_F(ViewerSliceTest, TabsCloseTowardsTheEnd) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) open(file(name, name));
  viewer(app_, vm::SelectTab{1});
  EXPECT_EQ(app_.viewer.active, 1u);
  // An index past the last tab is ignored and the active one stays.
  viewer(app_, vm::SelectTab{7});
  EXPECT_EQ(app_.viewer.active, 1u);
  // Closing a tab to the left of the active one shifts the index from 1 to 0, so b.txt stays the
  // active file.
  viewer(app_, vm::CloseTab{0});
  EXPECT_EQ(app_.viewer.active, 0u);
  EXPECT_EQ(active_viewer_file(app_)->document.path.filename(), "b.txt");
  viewer(app_, vm::SelectTab{1});
  // The active tab is the last one, so nothing moves into its place and the index falls back to 0.
  viewer(app_, vm::CloseTab{1});
  EXPECT_EQ(app_.viewer.active, 0u);
  viewer(app_, vm::CloseTab{0});
  // Closing the last file gives up the keys but leaves the empty viewer on screen; it takes Hide
  // to remove it.
  EXPECT_TRUE(app_.viewer.files.empty());
  EXPECT_TRUE(app_.viewer.shown);
  EXPECT_FALSE(app_.screen.focus.viewer);
  viewer(app_, vm::Hide{});
  EXPECT_FALSE(app_.viewer.shown);
}

TEST_F(ViewerSliceTest, AFileLinkWithALineSelectsAndCentresIt) {
  const stdfs::path p = file("notes.txt", numbered(200));
  settle(app_, update(app_, msg::FileLinkResolved{"notes.txt:40", p, 40}));
  ViewerFile& f = *active_viewer_file(app_);
  EXPECT_EQ(f.selected_lines, (std::pair<std::uint64_t, std::uint64_t>{39, 39}));
  EXPECT_EQ(f.top_line, 24u);
  EXPECT_FALSE(app_.viewer.pending_goto);

  // An open file jumps at once; line 0 counts as the first line.
  settle(app_, update(app_, msg::FileLinkResolved{"notes.txt:0", p, 0}));
  EXPECT_EQ(f.selected_lines, (std::pair<std::uint64_t, std::uint64_t>{0, 0}));

  update(app_, msg::FileLinkResolved{"docs/x.txt", std::nullopt, std::nullopt});
  EXPECT_EQ(app_.notice,
            "Not opened: docs/x.txt is not a file in this terminal's folder or its project.");

  // A failed open drops the jump it was waiting for.
  settle(app_, update(app_, msg::FileLinkResolved{"m", dir_ / "missing.txt", 3}));
  EXPECT_FALSE(app_.viewer.pending_goto);
}

// The viewer asks the panes to type the open file's path into the focused
// shell: one quoted word on the line, not run.
TEST_F(ViewerSliceTest, InsertPathTypesTheOpenFileIntoTheFocusedShell) {
  using terminal::testing::grid_text;
  using terminal::testing::wait_until;
  app_.shells = {terminal::shell_profile_new("bash", "/bin/bash", {})};
  handle_now(app_, new_tab_with_shell(app_, app_, std::nullopt, std::nullopt));
  terminal::testing::EventLog log;
  auto started = terminal::spawn_session(terminal::testing::bash_options(200, 24), log.sender());
  ASSERT_TRUE(started.ok());
  terminal::TerminalSession& session =
      app_.terminals.at(app_.tabs[0].focused).session.emplace(std::move(started).value());
  // Bash runs as its own process, so the path may be inserted only once its prompt is up and
  // bracketed paste is on.
  ASSERT_TRUE(wait_until([&] {
    return terminal::waiting_at_prompt(session) && terminal::input_modes(session).bracketed_paste;
  }));

  // Without quotes the shell would split this name at the space and end the command at the
  // semicolon.
  const stdfs::path p = file("a;b c.txt", "x\n");
  open(p);
  viewer(app_, vm::InsertPath{});
  EXPECT_TRUE(wait_until([&] {
    return grid_text(session).find("$ '" + p.string() + "'") != std::string::npos;
  })) << grid_text(session);
  EXPECT_TRUE(terminal::waiting_at_prompt(session));
  EXPECT_TRUE(app_.screen.focus.viewer);
}

TEST_F(ViewerSliceTest, HighlightsLandOnlyOnTheTextTheyWereMadeFor) {
  const stdfs::path p = file("main.cpp", "int main() {\n  return 0;\n}\n");
  Task opened = viewer(app_, vm::Open{p});
  // The read and highlight jobs are run by hand, so that their results can be delivered in a
  // chosen order.
  Message result = opened.all<Task::Job>()[0]->run();
  Task highlight = update(app_, std::move(result));
  ASSERT_EQ(job_count(highlight), 1u);
  ViewerFile& f = *active_viewer_file(app_);
  EXPECT_TRUE(f.highlighting);
  Message spans = highlight.all<Task::Job>()[0]->run();

  // The file changed and was read again before the spans arrived.
  set_mtime(p, 1'000'000);
  spit(p, "int x;\n");
  // Writing the file sets its time to now, so the time is set again afterwards. It then surely
  // differs from the time that the first spans carry.
  set_mtime(p, 1'000'000);
  Task reload = viewer(app_, vm::Reload{});
  Message reread = reload.all<Task::Job>()[0]->run();
  Task second = update(app_, std::move(reread));
  // These spans belong to the old text: they carry its modification time and cover three lines,
  // where the document now has one. They must not colour the new text or stand in for the job
  // still to run.
  update(app_, std::move(spans));
  EXPECT_FALSE(f.highlights);
  settle(app_, std::move(second));
  ASSERT_TRUE(f.highlights);
  EXPECT_EQ(f.highlights->size(), 1u);
  EXPECT_FALSE(f.highlighting);

  // Spans that do not number the document's lines are dropped.
  viewer(app_, vm::Highlighted{p, f.document.modified, viewer::Highlighting(5)});
  EXPECT_EQ(f.highlights->size(), 1u);

  // Plain text is never coloured.
  EXPECT_EQ(job_count(update(
                app_, viewer(app_, vm::Open{file("p.txt", "x")}).all<Task::Job>()[0]->run())),
            0u);
}

TEST_F(ViewerSliceTest, TicksReadChangedFilesOnceAndSkipDeletedOnes) {
  const stdfs::path p = file("w.txt", "v1\n");
  const stdfs::path gone = file("gone.txt", "g\n");
  open(p);
  open(gone);
  stdfs::remove(gone);
  EXPECT_EQ(job_count(update(app_, msg::Tick{})), 0u);

  spit(p, "v2\n");
  // This time lies in 1970, well before the file was first read, so the reload shows that an
  // earlier time counts as a change as well as a later one.
  set_mtime(p, 2'000'000);
  Task first = update(app_, msg::Tick{});
  EXPECT_EQ(job_count(first), 1u);
  EXPECT_EQ(job_count(update(app_, msg::Tick{})), 0u);  // one reload in flight
  settle(app_, std::move(first));
  EXPECT_EQ(app_.viewer.files[0].document.lines[0], "v2");
  // The reload stored the new modification time, so the next tick finds nothing to do.
  EXPECT_EQ(job_count(update(app_, msg::Tick{})), 0u);

  // A failed job frees the flag so the next tick tries again.
  set_mtime(p, 3'000'000);
  Task again = update(app_, msg::Tick{});
  EXPECT_EQ(job_count(again), 1u);
  // The failure message names the kind of job and no file, yet has to clear the flag of the file
  // whose reload was lost.
  update(app_, msg::TaskFailed{kViewerOpenJob});
  EXPECT_FALSE(app_.viewer.files[0].reloading);
  EXPECT_EQ(job_count(update(app_, msg::Tick{})), 1u);
}

TEST_F(ViewerSliceTest, SavedFilesReopenOnlyWhenTheyAreLocalRegularFiles) {
  const stdfs::path ok = file("ok.c", "int x;\n");
  stdfs::create_symlink(ok, dir_ / "link.c");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  stdfs::create_symlink(dir_ / "fifo", dir_ / "to-fifo");
  stdfs::create_directory(dir_ / "folder");
  // A link is judged by what it points to. Opening a fifo to read blocks until something writes to
  // it, and /dev/zero has no end, so such paths must be left out before a read job starts.
  const std::vector<stdfs::path> saved = {ok,
                                          dir_ / "link.c",
                                          dir_ / "fifo",
                                          dir_ / "to-fifo",
                                          dir_ / "folder",
                                          dir_ / "missing",
                                          "relative.c",
                                          "/dev/zero"};
  EXPECT_EQ(reopenable_viewer_files(saved), (std::vector<stdfs::path>{ok, dir_ / "link.c"}));

  Task t = reopen_viewer_files(app_, saved);
  // There is one job for each path that passed, and the viewer is shown before their results
  // arrive.
  EXPECT_EQ(job_count(t), 2u);
  EXPECT_TRUE(app_.viewer.shown);
  settle(app_, std::move(t));
  EXPECT_EQ(app_.viewer.files.size(), 2u);

  App quiet;
  // When nothing passes, no task is made and the viewer stays hidden.
  EXPECT_TRUE(reopen_viewer_files(quiet, {dir_ / "fifo"}).empty());
  EXPECT_FALSE(quiet.viewer.shown);
}

TEST_F(ViewerSliceTest, KeysReachTheViewerWhileItHasThem) {
  open(file("k.txt", numbered(100)));
  ViewerFile& f = *active_viewer_file(app_);
  // With 14 rows a page moves 13 lines, so one line stays in sight, and End stops at 100 - 14 =
  // 86.
  f.visible_rows = 14;
  update(app_, named(N::PageDown));
  EXPECT_EQ(f.top_line, 13u);
  update(app_, named(N::End));
  EXPECT_EQ(f.top_line, 86u);
  update(app_, named(N::Home));
  EXPECT_EQ(f.top_line, 0u);

  update(app_, ctrl('a'));
  EXPECT_EQ(f.selected_lines, (std::pair<std::uint64_t, std::uint64_t>{0, 99}));
  Task copy = update(app_, ctrl('c'));
  ASSERT_EQ(copy.all<Task::WriteClipboard>().size(), 1u);
  update(app_, ctrl('f'));
  EXPECT_TRUE(app_.viewer.find_open);
  // Escape from the find input closes the find bar first, then the selection.
  update(app_, named(N::Escape, false, true));
  EXPECT_FALSE(app_.viewer.find_open);
  update(app_, named(N::Escape));
  EXPECT_FALSE(f.selected_lines);
  update(app_, named(N::Escape));
  EXPECT_FALSE(app_.screen.focus.viewer);
  // Without the keys the viewer leaves them alone.
  update(app_, named(N::PageDown));
  EXPECT_EQ(f.top_line, 0u);
}

// F3 and Shift+F3 step through the hits while the find field has the keys:
// the field leaves them to the viewer (keys as the window makes them).
TEST_F(ViewerSliceTest, F3StepsTheFindWhileItsFieldHasTheKeys) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += (i == 3 || i == 40 ? "a Foo b\n" : "x\n");
  open(file("f3.txt", text));
  update(app_, ctrl('f'));
  viewer(app_, vm::FindQuery{"foo"});
  ASSERT_EQ(app_.viewer.find_current, 0u);
  // The event goes through the real SDL translation as if a one-line field had the focus. The
  // result is dereferenced, so the translation must yield a key for F3 instead of keeping it for
  // the field.
  auto f3 = [](Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F3;
    e.key.keysym.mod = mod;
    return msg::KeyEvent{*ui::keys::from_sdl(e, ui::keys::TextFocus::SingleLine)};
  };
  update(app_, f3(KMOD_NONE));
  EXPECT_EQ(app_.viewer.find_current, 1u);
  update(app_, f3(KMOD_LSHIFT));
  EXPECT_EQ(app_.viewer.find_current, 0u);
  // Stepping back from the first of the two hits wraps round to the second.
  update(app_, f3(KMOD_LSHIFT));
  EXPECT_EQ(app_.viewer.find_current, 1u);
}

}  // namespace
}  // namespace brisklane::app
