/*
 * Takes a terminal pane through its life: created blank, started by its first usable size, fed
 * session events, exited or restarted, and drawn. Some tests run real bash processes and collect
 * their events with pump; others hand events straight to handle_session_event, which needs no
 * session. Each event carries a generation that must equal the pane's, or it is dropped. The last
 * tests work on hand-built snapshots and cover links, mouse reports and the grid handed to the
 * painter.
 */
#include "app/panes/terminal_pane.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "../../terminal/session_test_util.hpp"

namespace brisklane::app::panes {
namespace {

using terminal::SessionEvent;
using terminal::testing::screen_text;
using namespace std::chrono_literals;

const terminal::TerminalPalette& palette() {
  return terminal::default_terminal_palette();
}

// Skipping the startup files keeps a user's own bash setup from adding output to the screens that
// the tests search.
ShellProfile script(const std::string& text) {
  return terminal::shell_profile_new("bash", "/bin/bash", {"--norc", "--noprofile", "-c", text});
}

TerminalPane pane_with(ShellProfile profile, std::optional<std::filesystem::path> folder = {}) {
  return new_terminal_pane(1, std::move(profile), std::move(folder), 1000, false, AgentKind::None,
                           palette());
}

// Applies the pane's events as the dispatcher does until `done` holds or
// the time runs out; returns the last outcome.
std::optional<PaneEventOutcome> pump(TerminalPane& pane,
                                     const std::function<bool(const TerminalPane&)>& done,
                                     std::chrono::milliseconds limit = 10s) {
  // Stays empty if no event arrives. Otherwise each event overwrites it, so outcomes from earlier
  // events are lost to the caller.
  std::optional<PaneEventOutcome> last;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    for (auto& e : drain_session_events(pane)) {
      EXPECT_EQ(e.pane_id, pane.id);
      // Passing shown and focused as true lets a wakeup refresh the snapshot at once, which the
      // callers' screen searches depend on.
      last = handle_session_event(pane, e.generation, std::move(e.event), true, true, palette());
    }
    // Checked only after a whole batch is applied, so events behind the awaited one are handled
    // too.
    if (done(pane)) return last;
    std::this_thread::sleep_for(10ms);
  }
  // This failure does not stop the test, so callers still assert on what they get back.
  ADD_FAILURE() << "timed out; screen:\n" << screen_text(pane.snapshot);
  return last;
}

bool exited(const TerminalPane& p) {
  return std::holds_alternative<PaneState::Exited>(p.state.state);
}

TEST(TerminalPane, NewPaneWaitsForItsFirstSize) {
  ShellProfile ssh = terminal::shell_profile_new("ssh", "/usr/bin/ssh", {"host"});
  ssh.kind = ProgramKind::Remote;
  TerminalPane remote = new_terminal_pane(4, ssh, {}, 500, true, AgentKind::None, palette());
  // Integration was asked for with true, yet a remote program turns it off, as does an agent pane
  // below; only the plain local pane keeps it.
  EXPECT_FALSE(remote.shell_integration);
  TerminalPane agent =
      new_terminal_pane(5, script("true"), {}, 500, true, AgentKind::Codex, palette());
  EXPECT_FALSE(agent.shell_integration);
  TerminalPane pane =
      new_terminal_pane(6, script("true"), {}, 500, true, AgentKind::None, palette());
  EXPECT_TRUE(pane.shell_integration);
  EXPECT_TRUE(pane.awaiting_first_size);
  // Before any size is known the pane already holds a blank 80 by 24 screen, so it can be drawn,
  // while cols stays 0 until a usable size is reported.
  EXPECT_EQ(pane.snapshot.columns, 80u);
  EXPECT_EQ(pane.snapshot.lines, 24u);
  EXPECT_EQ(pane.snapshot.cells.size(), 80u * 24u);
  EXPECT_FALSE(pane.snapshot.cursor_shape);
  // A zero size is not stored and starts nothing.
  apply_pane_size(pane, 0, 10, 9, 18, palette(), [] {});
  apply_pane_size(pane, 10, 0, 9, 18, palette(), [] {});
  EXPECT_TRUE(pane.awaiting_first_size);
  EXPECT_EQ(pane.generation, 0u);
  EXPECT_EQ(pane.cols, 0u);
}

TEST(TerminalPane, SessionSizeRule) {
  struct Case {
    std::uint16_t cols, rows;
    float cw, ch;
    terminal::SessionSize expected;
  } cases[] = {
      {1, 0, 9, 16.5f, {2, 1, 9, 17}},
      {120, 40, -3, std::nanf(""), {120, 40, 0, 0}},
      {80, 24, 1e9f, 8.49f, {80, 24, 65535, 8}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(session_size(c.cols, c.rows, c.cw, c.ch), c.expected);
  }
}

// Only exit code 0 closes the pane; 3 and 137 (128 + 9 for the kill signal) leave it open with its
// last output.
TEST(TerminalPane, FirstSizeStartsARealShellAndExitCodesDecideTheClose) {
  struct Case {
    const char* script;
    const char* printed;
    bool has_code;
    std::int32_t code;
    bool closes;
  } cases[] = {
      {"printf 'hello from bash'; exit 3", "hello from bash", true, 3, false},
      {"printf 'bye'; exit 0", "bye", true, 0, true},
      // A death by signal counts as 128 + the signal, so the pane stays.
      {"printf 'killed'; kill -9 $$", "killed", true, 137, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TerminalPane pane = pane_with(script(c.script));
    apply_pane_size(pane, 1, 5, 9, 18, palette(), [] {});
    ASSERT_FALSE(pane.awaiting_first_size);
    // The streamed message is evaluated only when the assertion fails, so std::get does not throw
    // on an active pane.
    ASSERT_TRUE(std::holds_alternative<PaneState::Active>(pane.state.state))
        << std::get<PaneState::StartFailed>(pane.state.state).message;
    EXPECT_EQ(pane.generation, 1u);
    ASSERT_TRUE(pane.started_at);
    ASSERT_TRUE(pane.session);
    EXPECT_EQ(pane.session->size.columns, 2u);              // one column asked, two given
    apply_pane_size(pane, 40, 5, 9, 18, palette(), [] {});  // a later report resizes
    // The generation counts session starts, not size reports, so a resize keeps the running
    // session and its events valid.
    EXPECT_EQ(pane.generation, 1u);
    // The outcome is that of the last event in the batch that brought the exit, so the close check
    // below needs Exit to be that event.
    auto outcome = pump(pane, exited);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->is<PaneEventOutcome::ClosePane>(), c.closes);
    EXPECT_EQ(std::get<PaneState::Exited>(pane.state.state),
              (PaneState::Exited{c.has_code, c.code}));
    // Exit drops the session and leaves the retained grid in its place, which is what the refresh
    // below reads.
    EXPECT_FALSE(pane.session);
    EXPECT_TRUE(pane.retained);
    EXPECT_TRUE(pane.exited_at);
    // The last screen stays visible from the retained grid.
    refresh_pane(pane, palette());
    EXPECT_NE(screen_text(pane.snapshot).find(c.printed), std::string::npos)
        << screen_text(pane.snapshot);
  }
}

TEST(TerminalPane, RestartStartsInTheReportedFolderAndDropsOldEvents) {
  const std::filesystem::path first = std::filesystem::temp_directory_path();
  const std::filesystem::path reported = std::filesystem::canonical("/");
  // The exec'd sleep keeps the process alive, so the restart replaces a running session. The
  // colons mark the end of the folder, so "at:/:" cannot match a longer path such as "at:/tmp:".
  TerminalPane pane = pane_with(script("printf 'at:%s:' \"$PWD\"; exec sleep 30"), first);
  apply_pane_size(pane, 60, 4, 9, 18, palette(), [] {});
  ASSERT_TRUE(pane.session);
  pump(pane, [&](const TerminalPane& p) {
    return screen_text(p.snapshot).find("at:" + first.string() + ":") != std::string::npos;
  });
  // The report is handed in directly instead of coming from the shell. Generation 1 is the running
  // session, so it is accepted and becomes the folder for the restart, ahead of the one the pane
  // was created with.
  EXPECT_TRUE(
      handle_session_event(pane, 1, {SessionEvent::Cwd{reported.string()}}, true, true, palette())
          .is<PaneEventOutcome::FolderChanged>());
  ASSERT_TRUE(restart_pane_session(pane, 9, 18, palette(), [] {}));
  EXPECT_EQ(pane.generation, 2u);
  EXPECT_EQ(pane.start_folder, reported);
  pump(pane, [&](const TerminalPane& p) {
    return screen_text(p.snapshot).find("at:/:") != std::string::npos;
  });
  // A title from the first shell arrives late: dropped.
  EXPECT_TRUE(handle_session_event(pane, 1, {SessionEvent::Title{"old"}}, true, true, palette())
                  .is<PaneEventOutcome::Nothing>());
  EXPECT_FALSE(pane.title);
}

TEST(TerminalPane, StartFailureKeepsThePaneWithTheError) {
  TerminalPane pane =
      pane_with(terminal::shell_profile_new("missing", "/nonexistent/brisklane-shell", {}));
  apply_pane_size(pane, 80, 24, 9, 18, palette(), [] {});
  // A failed start uses up a generation as well, but sets no start time and leaves no session.
  EXPECT_EQ(pane.generation, 1u);
  const auto* failed = std::get_if<PaneState::StartFailed>(&pane.state.state);
  ASSERT_NE(failed, nullptr);
  EXPECT_FALSE(failed->message.empty());
  EXPECT_FALSE(pane.session);
  EXPECT_FALSE(pane.started_at);
  // Refreshing a pane without any session keeps a blank screen of its size.
  refresh_pane(pane, palette());
  EXPECT_EQ(pane.snapshot.columns, 80u);
}

TEST(TerminalPane, EventsWithoutASession) {
  TerminalPane pane = pane_with(script("true"));
  // Set by hand to match the generation the helper below sends, since nothing has been started.
  pane.generation = 3;
  auto apply = [&](SessionEvent::Value e, bool shown = true, bool focused = false) {
    return handle_session_event(pane, 3, {std::move(e)}, shown, focused, palette());
  };
  EXPECT_TRUE(apply(SessionEvent::Title{"vim"}).is<PaneEventOutcome::Nothing>());
  EXPECT_EQ(pane.title, "vim");
  apply(SessionEvent::TitleReset{});
  EXPECT_FALSE(pane.title);

  // A bell in a pane that is shown and focused needs no attention. One in a hidden, unfocused pane
  // sets the flag, which stays until an event is handled while the pane is shown and focused.
  EXPECT_TRUE(apply(SessionEvent::Bell{}, true, true).is<PaneEventOutcome::Nothing>());
  EXPECT_FALSE(pane.bell);
  EXPECT_TRUE(apply(SessionEvent::Bell{}, false, false).is<PaneEventOutcome::Attention>());
  EXPECT_TRUE(pane.bell);
  apply(SessionEvent::StatusChanged{}, true, true);
  EXPECT_FALSE(pane.bell);

  const auto clip = apply(SessionEvent::ClipboardStore{"copied"});
  ASSERT_TRUE(clip.is<PaneEventOutcome::StoreClipboard>());
  EXPECT_EQ(std::get<PaneEventOutcome::StoreClipboard>(clip.outcome).text, "copied");

  EXPECT_TRUE(apply(SessionEvent::Cwd{"/srv"}).is<PaneEventOutcome::FolderChanged>());
  // Repeating the same folder is not a change, so the caller is told of it once.
  EXPECT_TRUE(apply(SessionEvent::Cwd{"/srv"}).is<PaneEventOutcome::Nothing>());
  EXPECT_EQ(pane.reported_folder, std::filesystem::path("/srv"));

  // A hidden pane only notes that output came and leaves the refresh for later; the same event on
  // a shown pane clears the mark.
  apply(SessionEvent::Wakeup{}, false);
  EXPECT_TRUE(pane.needs_refresh);
  EXPECT_TRUE(pane.last_output_at);
  apply(SessionEvent::Wakeup{}, true);
  EXPECT_FALSE(pane.needs_refresh);

  // Without an exit code the pane cannot count as having ended well, so it stays open, unlike with
  // code 0.
  EXPECT_TRUE(apply(SessionEvent::Exit{std::nullopt}).is<PaneEventOutcome::Nothing>());
  EXPECT_EQ(std::get<PaneState::Exited>(pane.state.state), (PaneState::Exited{false, 0}));

  // Older and newer generations are both foreign.
  for (std::uint64_t g : {2u, 4u}) {
    EXPECT_TRUE(
        handle_session_event(pane, g, {SessionEvent::ClipboardStore{"x"}}, true, true, palette())
            .is<PaneEventOutcome::Nothing>());
  }
}

TEST(TerminalPane, RemoteFoldersAreIgnored) {
  ShellProfile ssh = terminal::shell_profile_new("ssh", "/usr/bin/ssh", {"host"});
  ssh.kind = ProgramKind::Remote;
  TerminalPane pane = pane_with(ssh);
  // The pane was never started, so generation 0 matches and it is the remote kind that rejects the
  // folder: the path belongs to another machine.
  EXPECT_TRUE(
      handle_session_event(pane, 0, {SessionEvent::Cwd{"/home/remote"}}, true, true, palette())
          .is<PaneEventOutcome::Nothing>());
  EXPECT_FALSE(pane.reported_folder);
}

TEST(TerminalPane, NewSnapshotEmptiesBothDrawingCaches) {
  TerminalPane pane = pane_with(script("true"));
  // Nothing draws here, so a filled key stands for a cached drawing; an emptied key means it must
  // be redrawn.
  pane.cache.key = ui::CanvasCache::Key{100, 100, true, 14, 9, 18};
  pane.preview_cache.key = pane.cache.key;
  refresh_pane(pane, palette());  // same blank screen: caches kept
  EXPECT_TRUE(pane.cache.key);
  terminal::TerminalPalette other = palette();
  // One changed background colour makes the blank screen differ from the one held, and that drops
  // both caches.
  other[terminal::kPaletteBackground] = {1, 2, 3};
  refresh_pane(pane, other);
  EXPECT_FALSE(pane.cache.key);
  EXPECT_FALSE(pane.preview_cache.key);
}

// Fills the first of two rows and cuts text at the width. A wide character takes two cells, the
// second marked as its spacer, so columns run ahead of text positions.
terminal::TerminalSnapshot row_snapshot(std::u32string_view text, std::uint32_t columns) {
  auto s = blank_snapshot(columns, 2, palette());
  std::uint32_t c = 0;
  for (char32_t ch : text) {
    if (c >= columns) break;
    s.cells[c].ch = ch;
    if (ch == U'界') {
      s.cells[c].wide = true;
      s.cells[++c].wide_spacer = true;
    }
    ++c;
  }
  return s;
}

TEST(TerminalPane, LinksUnderCells) {
  const auto s = row_snapshot(U"界 see https://example.org/a now", 40);
  const auto hit = link_at_cell(s, 12, 0);
  ASSERT_TRUE(hit);
  EXPECT_EQ(std::get<std::string>(hit->link), "https://example.org/a");
  // The wide character covers columns 0 and 1, so the link starts at column 7 although it is the
  // seventh character, index 6. It is 21 characters long, which puts the exclusive end at 28.
  EXPECT_EQ(hit->first_column, 7u);
  EXPECT_EQ(hit->end_column, 28u);
  EXPECT_FALSE(link_at_cell(s, 1, 0));
  EXPECT_FALSE(link_at_cell(s, 12, 1));
  EXPECT_FALSE(link_at_cell(s, 12, 2));  // past the last line

  const auto open = pane_action(s, ui::CanvasAction{ui::CanvasAction::OpenLink{10, 0}});
  ASSERT_TRUE(open);
  EXPECT_EQ(std::get<PaneAction::OpenUrl>(open->action).text, "https://example.org/a");
  EXPECT_FALSE(pane_action(s, ui::CanvasAction{ui::CanvasAction::OpenLink{1, 0}}));

  // The path covers columns 3 to 12, so column 5 hits it; the trailing ":3" is split off as the
  // line number.
  const auto wide = row_snapshot(U"界 /tmp/x.txt:3", 20);
  const auto file = pane_action(wide, ui::CanvasAction{ui::CanvasAction::OpenLink{5, 0}});
  ASSERT_TRUE(file);
  const auto& link = std::get<PaneAction::OpenFileLink>(file->action);
  EXPECT_EQ(link.path, "/tmp/x.txt");
  EXPECT_EQ(link.line, 3u);
}

TEST(TerminalPane, MouseReportsFromTheWidget) {
  const auto s = blank_snapshot(10, 10, palette());
  ui::ReportRequest press;
  press.button = ui::ReportButton::Left;
  press.column = 4;
  press.line = 2;
  press.sgr = true;
  press.focus = true;
  auto a = pane_action(s, ui::CanvasAction{ui::CanvasAction::Report{press}});
  ASSERT_TRUE(a);
  const auto& r = std::get<PaneAction::MouseReport>(a->action);
  EXPECT_EQ(r.bytes, "\x1b[<0;5;3M");
  EXPECT_TRUE(r.focus);

  ui::ReportRequest wheel;
  wheel.button = ui::ReportButton::WheelUp;
  wheel.sgr = true;
  wheel.repeat = 3;
  a = pane_action(s, ui::CanvasAction{ui::CanvasAction::Report{wheel}});
  ASSERT_TRUE(a);
  // A repeat of 3 puts three whole reports into one byte string. Column and line were left at 0
  // and so appear as 1.
  EXPECT_EQ(std::get<PaneAction::MouseReport>(a->action).bytes,
            "\x1b[<64;1;1M\x1b[<64;1;1M\x1b[<64;1;1M");

  // The X10 form cannot carry far columns: nothing goes out.
  ui::ReportRequest far;
  far.column = 5000;
  EXPECT_FALSE(pane_action(s, ui::CanvasAction{ui::CanvasAction::Report{far}}));

  const auto motion = mouse_report_action(true, terminal::MouseButton::Motion, true, 0, 0, {});
  ASSERT_TRUE(motion);
  // Motion must not ask for focus, or moving the mouse across a pane would take it from another.
  EXPECT_FALSE(std::get<PaneAction::MouseReport>(motion->action).focus);
}

TEST(TerminalPane, PaintGridMirrorsTheSnapshot) {
  auto s = row_snapshot(U"ab", 4);
  const std::string mark = "\xCC\x81";
  s.cells[1].has_marks = true;
  s.combining.push_back({1, mark});
  s.cursor_shape = terminal::CursorShape::Beam;
  s.prompt_marks.push_back({1, terminal::MarkOutcome::Failed, 2});
  PaintScratch scratch;
  const ui::PaintGrid g = paint_grid(s, scratch);
  ASSERT_EQ(g.cells.size(), 8u);
  EXPECT_EQ(g.cells[0].ch, U'a');
  // The grid points into the snapshot's own cells, so the snapshot must outlive it and keep its
  // cell storage in place.
  EXPECT_EQ(g.cells.data(), s.cells.data());  // read where they lie, not converted
  ASSERT_EQ(g.combining.size(), 1u);
  EXPECT_EQ(g.combining[0].text, mark);
  EXPECT_EQ(g.cursor_shape, ui::PaintCursor::Beam);
  ASSERT_EQ(g.marks.size(), 1u);
  EXPECT_EQ(g.marks[0].outcome, ui::PaintMark::Failed);
}

}  // namespace
}  // namespace brisklane::app::panes
