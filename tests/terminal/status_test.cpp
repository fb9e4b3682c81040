/*
 * Checks the life of agent status reports, from payload text to the one status shown for a
 * program. parse_agent_status turns a payload into a query, an update or a clear, or refuses it;
 * decode_status_field handles the base64 text fields. apply_agent_status then folds a report into
 * a list whose order matters, with the latest update last. Two filters split finished entries from
 * the rest, and program_status_summary picks one entry from the list. The functions that edit the
 * list return whether its content changed.
 */
#include "terminal/status.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace brisklane::terminal {

// It stays outside the unnamed namespace so that GoogleTest's argument-dependent lookup finds it.
// Enums are cast to int, and unset fields show as a dash.
void PrintTo(const AgentStatus& s, std::ostream* os) {
  *os << "{id=" << s.id << " state=" << static_cast<int>(s.state) << " app=" << s.app.value_or("-")
      << " title=" << s.title.value_or("-") << " msg=" << s.message.value_or("-")
      << " progress=" << (s.progress ? std::to_string(*s.progress) : "-")
      << " kind=" << (s.blocked_kind ? std::to_string(static_cast<int>(*s.blocked_kind)) : "-")
      << "}";
}

namespace {

// Encodes with padding, so cases can state their text in the clear. Three bytes make 24 bits, cut
// into four groups of six. The single byte A (0x41) becomes 0x410000, whose top two groups are
// both 16, giving QQ==.
std::string b64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Adding to i, not subtracting 3 from the size, keeps the unsigned arithmetic from wrapping for
  // inputs under three bytes.
  for (; i + 3 <= bytes.size(); i += 3) {
    // Without the casts, bytes from 0x80 up could be negative where char is signed, and their sign
    // bits would overwrite the neighbouring groups.
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

AgentStatus entry(std::string id, StatusState state, std::optional<std::string> app = {}) {
  AgentStatus s;
  s.id = std::move(id);
  s.state = state;
  s.app = std::move(app);
  return s;
}

// A refused payload, a query and a clear all come back as nullopt, so an expected nullopt does not
// tell them apart.
std::optional<AgentStatus> update_of(std::string_view payload) {
  const auto r = parse_agent_status(payload);
  if (!r) return std::nullopt;
  const auto* u = std::get_if<StatusUpdate>(&*r);
  if (!u) return std::nullopt;
  return u->status;
}

TEST(ParseAgentStatus, QueriesAndNonReports) {
  EXPECT_EQ(parse_agent_status("7501;?"), StatusReport(StatusQuery{}));
  EXPECT_EQ(parse_agent_status("7501; ? "), StatusReport(StatusQuery{}));
  // Near misses: fields are separated by colons, not semicolons, keys and state names are
  // case-sensitive, and an id without a state is not a report.
  for (const char* p : {"7501", "7501?", "", "750", "7502;state=idle", "7501;", "7501;??",
                        "7501;state=working;progress=50", "7501;id=a", "7501;state=sleeping",
                        "7501;state=WORKING", "7501;STATE=idle"}) {
    EXPECT_FALSE(parse_agent_status(p)) << p;
  }
  // Byte ff is neither valid UTF-8 nor in the base64 alphabet.
  EXPECT_FALSE(parse_agent_status(std::string("7501;state=idle:title=") + "\xff"));
}

TEST(ParseAgentStatus, ReadsFieldsAtTheirBounds) {
  struct Case {
    std::string payload;
    std::optional<AgentStatus> expected;
  };
  AgentStatus working = entry("", StatusState::Working, "claude");
  working.progress = 50;
  AgentStatus blocked = entry("a/b", StatusState::Blocked);
  blocked.blocked_kind = BlockedKind::Question;
  blocked.progress = 100;
  AgentStatus titled = entry("", StatusState::Done);
  titled.title = "Tests pass";
  titled.message = "All 12 green";
  // The parts are 31, 32, 32 and 30 long and three slashes bring the total to 128. Adding one
  // character below makes the last part 31, still under its own limit of 32, so only the total is
  // exceeded.
  const std::string id128 = std::string(31, 'a') + "/" + std::string(32, 'b') + "/" +
                            std::string(32, 'c') + "/" + std::string(30, 'd');
  const std::string app32(32, 'x');
  ASSERT_EQ(id128.size(), 128u);

  // Bad fields fall into two groups. An unusable progress or kind is dropped and the report
  // stands: 256 is dropped, not wrapped to 0, and progress is also dropped for a done state. A
  // malformed id, app or text refuses the whole report. An id may have up to eight parts of at
  // most 32 characters.
  const Case cases[] = {
      {"7501;state=working:progress=50:app=claude", working},
      {"7501; state = working : progress=+50 : app = claude ", working},
      {"7501;id=a/b:state=blocked:kind=question:progress=100", blocked},
      {"7501;state=done:title=" + b64("Tests pass") + ":msg=" + b64("All 12 green"), titled},
      {"7501;state=done:title=VGVzdHMgcGFzcw:msg=" + b64("All 12 green"), titled},  // no padding
      {"7501;state=idle:state=done:title=" + b64("Tests pass") + ":msg=" + b64("All 12 green"),
       titled},  // later key wins
      {"7501;state=working:progress=101:app=claude", entry("", StatusState::Working, "claude")},
      {"7501;state=working:progress=x:app=claude", entry("", StatusState::Working, "claude")},
      {"7501;state=working:progress=256:app=claude", entry("", StatusState::Working, "claude")},
      {"7501;state=working:progress=-1:app=claude", entry("", StatusState::Working, "claude")},
      {"7501;state=done:progress=50", entry("", StatusState::Done)},
      {"7501;state=working:kind=question", entry("", StatusState::Working)},
      {"7501;state=blocked:kind=other", entry("", StatusState::Blocked)},
      {"7501;state=idle:unknown=1:noequals:Upper=1:x=a b:id=", entry("", StatusState::Idle)},
      {"7501;state=idle:id=" + id128, entry(id128, StatusState::Idle)},
      {"7501;state=idle:id=a/b/c/d/e/f/g/h", entry("a/b/c/d/e/f/g/h", StatusState::Idle)},
      {"7501;state=idle:app=" + app32, entry("", StatusState::Idle, app32)},
      {"7501;state=idle:app=", entry("", StatusState::Idle)},
      {"7501;state=idle:title=" + b64("   "), entry("", StatusState::Idle)},
      // Refused.
      {"7501;state=idle:id=" + id128 + "e", std::nullopt},
      {"7501;state=idle:id=a/b/c/d/e/f/g/h/i", std::nullopt},
      {"7501;state=idle:id=a//b", std::nullopt},
      {"7501;state=idle:id=/a", std::nullopt},
      {"7501;state=idle:id=a/", std::nullopt},
      {"7501;state=idle:id=" + std::string(33, 's'), std::nullopt},
      {"7501;state=idle:app=" + app32 + "x", std::nullopt},
      {"7501;state=idle:app=a/b", std::nullopt},
      {"7501;state=idle:title=" + std::string(257, 'A'), std::nullopt},
      {"7501;state=idle:title=" + b64(std::string(193, 'a')), std::nullopt},
      {"7501;state=idle:msg=" + b64(std::string(2049, 'a')), std::nullopt},
      {"7501;state=idle:msg=" + std::string(2733, 'Q'), std::nullopt},
      {"7501;state=idle:title=" + b64("a\tb"), std::nullopt},
      {"7501;state=idle:title=" + b64("a\nb"), std::nullopt},
      {"7501;state=idle:title=" + b64("a\xc2\x85"), std::nullopt},  // U+0085
      {"7501;state=idle:title=" + b64("\xff\xfe"), std::nullopt},
      {"7501;state=idle:title=QUJD-", std::nullopt},
      {"7501;state=idle:title=QUJDR", std::nullopt},  // one lone character
      {"7501;state=idle:title=QU=JD", std::nullopt},
  };
  for (const auto& c : cases) {
    // The payload is cut in the message because some cases are thousands of characters long.
    EXPECT_EQ(update_of(c.payload), c.expected) << c.payload.substr(0, 80);
  }

  // The limits themselves pass.
  const auto at_limit = update_of("7501;state=idle:title=" + b64(std::string(192, 'a')) +
                                  ":msg=" + b64(std::string(2048, 'm')));
  ASSERT_TRUE(at_limit);
  // These sizes also fill the encoded form: 192 bytes make 64 groups of four, or 256 characters,
  // and 2048 bytes make 683 groups, or 2732.
  EXPECT_EQ(at_limit->title->size(), 192u);
  EXPECT_EQ(at_limit->message->size(), 2048u);
}

TEST(ParseAgentStatus, ClearTakesOnlyTheId) {
  // The app value is not examined for a clear, but a malformed id still refuses it.
  EXPECT_EQ(parse_agent_status("7501;state=clear:id=agent:app=???"),
            StatusReport(StatusClear{"agent"}));
  EXPECT_EQ(parse_agent_status("7501;state=clear"), StatusReport(StatusClear{}));
  EXPECT_FALSE(parse_agent_status("7501;state=clear:id=a//b"));
}

TEST(ParseAgentStatus, RefusesOversizedPayloads) {
  std::string payload = "7501;state=idle:pad=";
  // The filler belongs to the unknown key pad, which is ignored, so length alone decides: the
  // limit itself passes and one byte more fails.
  payload.resize(kMaxStatusPayload, 'a');
  EXPECT_TRUE(parse_agent_status(payload));
  payload.push_back('a');
  EXPECT_FALSE(parse_agent_status(payload));
}

TEST(DecodeStatusField, RemovesInvisibleFormattingAndKeepsSpaces) {
  const auto f = decode_status_field(b64(" a\u200bb\u202e\ufeffc "), 256, 192);
  EXPECT_EQ(f.kind, StatusField::Kind::Text);
  EXPECT_EQ(f.text, " abc ");
  // Text with nothing left after the removal counts as absent, not as an empty text.
  EXPECT_EQ(decode_status_field(b64("\u200b\u2060"), 256, 192).kind, StatusField::Kind::Absent);
  EXPECT_EQ(decode_status_field("", 256, 192).kind, StatusField::Kind::Absent);
  EXPECT_EQ(decode_status_field("QQ=====", 256, 192).text, "A");
  // Q and R are 16 and 17, or 010000 010001. The first eight bits are 0x41, the letter A, and the
  // last four are dropped.
  EXPECT_EQ(decode_status_field("QR", 256, 192).text, "A");  // unused bits ignored
}

TEST(ApplyAgentStatus, UpdatesMoveToTheEndAndTheOldestGoes) {
  std::vector<AgentStatus> list;
  EXPECT_TRUE(apply_agent_status(list, StatusUpdate{entry("a", StatusState::Working)}));
  EXPECT_TRUE(apply_agent_status(list, StatusUpdate{entry("b", StatusState::Working)}));
  // An identical update returns false yet still moves a behind b, so the return value does not
  // tell whether the order changed.
  EXPECT_FALSE(apply_agent_status(list, StatusUpdate{entry("a", StatusState::Working)}));
  EXPECT_EQ(list.back().id, "a");
  EXPECT_TRUE(apply_agent_status(list, StatusUpdate{entry("a", StatusState::Done)}));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_FALSE(apply_agent_status(list, StatusQuery{}));

  list.clear();
  // The 65th entry pushes out id0, the one longest without an update, leaving id1 to id64.
  for (int i = 0; i < 65; ++i) {
    apply_agent_status(list, StatusUpdate{entry("id" + std::to_string(i), StatusState::Idle)});
  }
  ASSERT_EQ(list.size(), kMaxStatusEntries);
  EXPECT_EQ(list.front().id, "id1");
  EXPECT_EQ(list.back().id, "id64");
}

TEST(ApplyAgentStatus, ClearRemovesAnIdAndItsChildren) {
  std::vector<AgentStatus> list = {
      entry("agent", StatusState::Working), entry("agent/task", StatusState::Working),
      entry("agent2", StatusState::Working), entry("", StatusState::Idle)};
  // Children are matched by the slash: agent/task goes with agent, but agent2 only shares its
  // first letters and stays.
  EXPECT_TRUE(apply_agent_status(list, StatusClear{"agent"}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, "agent2");
  EXPECT_FALSE(apply_agent_status(list, StatusClear{"agent"}));
  // A clear without an id empties the whole list.
  EXPECT_TRUE(apply_agent_status(list, StatusClear{}));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(apply_agent_status(list, StatusClear{}));
}

TEST(FinishedStatus, PromptStartKeepsFinishedAndSeeingRemovesThem) {
  const std::vector<AgentStatus> all = {
      entry("i", StatusState::Idle), entry("w", StatusState::Working),
      entry("d", StatusState::Done), entry("e", StatusState::Error),
      entry("b", StatusState::Blocked)};
  auto list = all;
  // Done and Error count as finished. The remaining entries keep their order, and a second call
  // finds nothing to drop and returns false.
  EXPECT_TRUE(keep_finished_status(list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, "d");
  EXPECT_EQ(list[1].id, "e");
  EXPECT_FALSE(keep_finished_status(list));
  EXPECT_TRUE(remove_finished_status(list));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(remove_finished_status(list));
}

TEST(ProgramStatusSummary, PicksTheMostUrgentAndInheritsTheApp) {
  EXPECT_FALSE(program_status_summary({}));

  auto s = program_status_summary(
      {entry("", StatusState::Working, "claude"), entry("a/b", StatusState::Blocked)});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->id, "a/b");
  EXPECT_EQ(s->state, StatusState::Blocked);
  // The blocked entry has no app of its own. Its parent a is not in the list, so the search goes
  // on to the entry with the empty id, the ancestor of them all.
  EXPECT_EQ(s->app, "claude");

  // The nearest ancestor with an app wins; ancestors without one are passed over.
  s = program_status_summary({entry("", StatusState::Idle, "top"), entry("a", StatusState::Idle),
                              entry("a/b", StatusState::Idle, "mid"),
                              entry("a/b/c", StatusState::Error)});
  EXPECT_EQ(s->app, "mid");

  // Among equals the latest; an own app is kept.
  s = program_status_summary(
      {entry("x", StatusState::Done, "one"), entry("y", StatusState::Done, "two")});
  // The later position wins, which in a list kept by apply_agent_status is the most recent update.
  EXPECT_EQ(s->id, "y");
  EXPECT_EQ(s->app, "two");

  s = program_status_summary({entry("q", StatusState::Working)});
  EXPECT_FALSE(s->app);
}

}  // namespace
}  // namespace brisklane::terminal
