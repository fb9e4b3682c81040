// The output hook over chunks of output: sequences split across reads, the
// payload limit, marks into command records, status, replies and folders.

#include "terminal/output_hook.hpp"

#include <gtest/gtest.h>

#include <set>

namespace brisklane::terminal {
namespace {

// Records what the hook sends out. Members are built in the order they are declared, so shared and
// proxy must stay above the hook that receives them. The lambdas hold this, so a fixture must not
// be copied or moved.
struct HookFixture {
  std::vector<SessionEvent> events;
  std::vector<std::string> writes;
  std::set<std::string> folders{"/home/x", "/tmp"};
  SharedSessionHandle shared = std::make_shared<SharedSession>();
  std::shared_ptr<SessionEventProxy> proxy = std::make_shared<SessionEventProxy>(
      [this](SessionEvent e) { events.push_back(std::move(e)); }, SessionSize{},
      default_terminal_palette());
  // The set of folders takes the place of the file system: a folder exists exactly when it is in
  // the set.
  OutputHook hook{shared, proxy, "myhost",
                  [this](const std::string& p) { return folders.count(p) > 0; }};

  HookFixture() {
    proxy->set_pty_writer([this](std::string_view b) { writes.emplace_back(b); });
  }
  void feed(std::string_view chunk) { hook.on_chunk(chunk); }
  // Returns a copy made under the mutex, so a test can keep it while feeding more output.
  SharedSessionState state() {
    std::lock_guard lock(shared->mutex);
    return shared->state;
  }
  std::vector<std::string> cwds() {
    std::vector<std::string> out;
    for (auto& e : events)
      if (auto* c = std::get_if<SessionEvent::Cwd>(&e.event)) out.push_back(c->path);
    return out;
  }
  int status_events() {
    int n = 0;
    for (auto& e : events) n += std::holds_alternative<SessionEvent::StatusChanged>(e.event);
    return n;
  }
};

TEST(OutputHook, SequenceSplitAcrossReadsIsDispatched) {
  HookFixture f;
  f.feed("text \x1b");
  f.feed("]133");
  f.feed(";A");
  // The state carries over between chunks: the scanner is still inside the payload here and leaves
  // it only at the BEL in the next chunk.
  EXPECT_EQ(f.hook.scan_state(), OscScanState::Payload);
  f.feed("\x07more");
  EXPECT_EQ(f.state().commands.size(), 1u);
  EXPECT_EQ(f.hook.scan_state(), OscScanState::Ground);
}

TEST(OutputHook, PayloadLimitIs4096Bytes) {
  for (std::size_t size : {4096u, 4097u}) {
    HookFixture f;
    std::string payload = "133;A;";
    // The limit counts the bytes between ESC ] and the terminator, so the padding brings the whole
    // payload, "133;A;" included, to 4096 or 4097. One byte too many drops the mark entirely
    // instead of shortening it.
    payload.resize(size, 'x');
    f.feed("\x1b]" + payload + "\x1b\\");
    EXPECT_EQ(f.state().commands.size(), size == 4096 ? 1u : 0u) << size;
    // Scanning goes on normally after an oversized payload.
    f.feed("\x1b]133;A\x07");
    EXPECT_EQ(f.state().commands.size(), size == 4096 ? 2u : 1u) << size;
  }
}

TEST(OutputHook, TerminatorsAndAbandonedSequences) {
  struct Case {
    const char* bytes;
    std::size_t records;
  } cases[] = {
      {"\x1b]133;A\x07", 1},         {"\x1b]133;A\x1b\\", 1},
      {"\x1b]133;A\x18\x07", 0},      // CAN abandons
      {"\x1b]133;A\x1a\x1b\\", 0},    // SUB abandons
      {"\x1b]133;A\x1bx\x07", 0},     // ESC + other abandons
      {"\x1b]7;x\x1b]133;A\x07", 1},  // ESC ] restarts the payload
      {"\x1b\x1b]133;A\x07", 1},      // doubled ESC still opens
  };
  for (const auto& c : cases) {
    HookFixture f;
    f.feed(c.bytes);
    // Skipping the first byte, an ESC, keeps a failure message from opening a sequence in the
    // terminal that shows it.
    EXPECT_EQ(f.state().commands.size(), c.records) << c.bytes + 1;
  }
}

TEST(OutputHook, MarksDriveTheCommandRecords) {
  HookFixture f;
  // The A mark opens the record, and the link that follows gives it its number.
  f.feed("\x1b]133;A\x07\x1b]8;;brisklane-prompt:5\x07$ \x1b]8;;\x07\x1b]133;B\x07");
  auto s = f.state();
  ASSERT_EQ(s.commands.size(), 1u);
  EXPECT_EQ(s.commands[0].prompt_number, 5u);
  EXPECT_TRUE(s.prompt_links_seen);
  EXPECT_FALSE(s.command_marks_seen);
  // The doubled backslash reaches the hook as the literal characters \x20, which it decodes to a
  // space in the command text.
  f.feed("\x1b]633;E;echo\\x20hi\x07\x1b]133;C;bk=1\x07");
  f.feed("\x1b]133;D;7\x07");
  s = f.state();
  EXPECT_TRUE(s.command_marks_seen);
  EXPECT_EQ(s.commands[0].command, "echo hi");
  EXPECT_EQ(s.commands[0].state, CommandState::Finished);
  EXPECT_EQ(s.commands[0].exit_code, 7);
  // A finish without a running command changes nothing.
  f.feed("\x1b]133;D;1\x07");
  EXPECT_EQ(f.state().commands[0].exit_code, 7);
}

TEST(OutputHook, RecordsAreBoundedTo1000) {
  HookFixture f;
  std::string chunk;
  for (int i = 0; i < 1005; ++i)
    chunk += "\x1b]133;A\x07\x1b]8;;brisklane-prompt:" + std::to_string(i) + "\x07";
  f.feed(chunk);
  const auto s = f.state();
  ASSERT_EQ(s.commands.size(), 1000u);
  // Of 1005 prompts the oldest five, 0 to 4, are dropped, so the list starts at 5.
  EXPECT_EQ(s.commands.front().prompt_number, 5u);
  EXPECT_EQ(s.commands.back().prompt_number, 1004u);
}

TEST(OutputHook, QueriesOfOneChunkGetOneReply) {
  HookFixture f;
  f.feed("\x1b]7501;?\x07\x1b]7501; ? \x1b\\");
  ASSERT_EQ(f.writes.size(), 1u);
  EXPECT_EQ(f.writes[0], std::string("\x1b]7501;?\x1b\\"));
  EXPECT_EQ(f.writes[0].size(), 10u);
  f.feed("\x1b]7501;?\x07");
  EXPECT_EQ(f.writes.size(), 2u);
  EXPECT_TRUE(f.state().status.empty());
}

TEST(OutputHook, StatusUpdatesAndPromptStartPruning) {
  HookFixture f;
  f.feed(
      "\x1b]7501;id=a:state=working\x07\x1b]7501;id=b:state=done\x07"
      "\x1b]7501;id=c:state=blocked\x07\x1b]7501;id=d:state=error\x07");
  EXPECT_EQ(f.status_events(), 1);  // one event per chunk
  EXPECT_EQ(f.state().status.size(), 4u);
  f.feed("\x1b]133;A\x07");
  EXPECT_EQ(f.status_events(), 2);
  std::vector<std::string> ids;
  for (const auto& s : f.state().status) ids.push_back(s.id);
  // A new prompt removes the working and blocked entries, while done and error survive it.
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "d"}));
  // Nothing to prune: no event.
  f.feed("\x1b]133;A\x07");
  EXPECT_EQ(f.status_events(), 2);
}

TEST(OutputHook, StatusListIsBoundedTo64) {
  HookFixture f;
  std::string chunk;
  for (int i = 0; i < 10000; ++i) chunk += "\x1b]7501;id=x" + std::to_string(i) + ":state=done\x07";
  f.feed(chunk);
  const auto s = f.state();
  ASSERT_EQ(s.status.size(), 64u);
  // The newest entry is kept and older ones make room. A list that refused entries once full would
  // end with x63.
  EXPECT_EQ(s.status.back().id, "x9999");
}

TEST(OutputHook, FolderReports) {
  HookFixture f;
  f.feed("\x1b]7;file://myhost/home/x\x07");
  f.feed("\x1b]7;file://myhost/home/x\x07");     // same folder again
  f.feed("\x1b]7;file:///nope\x07");             // does not exist
  f.feed("\x1b]7;file://localhost/home/x\x07");  // old folder: still the same
  f.feed("\x1b]7;file://otherhost/tmp\x07");     // another machine's folder
  // This form carries a plain path in quotes, not a URI, and the quotes are removed.
  f.feed("\x1b]9;9;\"/tmp\"\x07");
  EXPECT_EQ(f.cwds(), (std::vector<std::string>{"/home/x", "/tmp"}));
  EXPECT_EQ(f.hook.last_folder(), "/tmp");
}

TEST(OutputHook, LaterFolderOfAChunkWins) {
  HookFixture f;
  f.feed("\x1b]7;file:///home/x\x07\x1b]7;file:///tmp\x07");
  // The folder is announced once, after the whole chunk has been read, so /home/x never appears as
  // an event.
  EXPECT_EQ(f.cwds(), (std::vector<std::string>{"/tmp"}));
}

TEST(OutputHook, PercentEncodedFolderIsDecoded) {
  HookFixture f;
  f.folders.insert("/w/a b");
  f.folders.insert("/w/a%41b");
  f.feed("\x1b]7;file:///w/a%20b\x07");
  // Decoding happens exactly once: %25 becomes a percent sign and the result is "a%41b". A second
  // pass would turn it into "aAb", which is not in the set.
  f.feed("\x1b]7;file:///w/a%2541b\x07");
  EXPECT_EQ(f.cwds(), (std::vector<std::string>{"/w/a b", "/w/a%41b"}));
}

}  // namespace
}  // namespace brisklane::terminal
