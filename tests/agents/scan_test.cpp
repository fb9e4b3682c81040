/*
 * Builds a project tree on disk, scans it and compares the entries as flat text, so that kind,
 * label, detail and order are checked together. The fixture lays out the same tree in a fresh
 * temporary folder before each of its tests, which then add or replace files and scan again. The
 * plain tests at the end pass strings straight to the front matter parser and the text clean-up
 * functions.
 */
#include "agents/scan.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "fake_agents.hpp"

namespace brisklane::agents {
namespace {

namespace stdfs = std::filesystem;
using testing::TempFolder;
using testing::write_text;

// Writes one `kind | label | detail` line per entry in the order the scan returned them. The last
// part is dropped when the detail is unset, so an unset detail differs from an empty one.
std::string dump(const ProjectContext& c) {
  std::string out;
  for (const AgentFile& e : c.entries) {
    out += std::string(agent_file_kind_label(e.kind)) + " | " + e.label;
    if (e.detail) out += " | " + *e.detail;
    out += "\n";
  }
  return out;
}

// The project every scan test starts from.
class Scan : public ::testing::Test {
 protected:
  void SetUp() override {
    root = t.path() / "project";
    // Marks the project root: a scan started in root/.claude has to climb to this folder.
    stdfs::create_directories(root / ".git");
    write_text(root / "CLAUDE.md", "# memory\n");
    write_text(root / "AGENTS.md", "# instructions\n");
    write_text(root / ".claude" / "CLAUDE.md", "x");
    // The servers are out of order on purpose of the listing, which is sorted by name. The number
    // 3 among the arguments is left out, giving `npx -y server`.
    write_text(root / ".mcp.json", R"({"mcpServers": {
      "zeta": {"command": "npx", "args": ["-y", 3, "server"]},
      "alpha": {"url": "https://example.test/mcp"},
      "mid": {"type": "sse", "url": "https://example.test/sse"},
      "none": {"args": []}}})");
    // The Edit matcher has no hooks list and gives no entry, nor does Notification, whose value is
    // no array. In the group without a matcher, the 5 and the command hook without a command both
    // show as "(no command)".
    write_text(root / ".claude" / "settings.json", R"({"hooks": {
      "PreToolUse": [
        {"matcher": "Bash", "hooks": [{"type": "command", "command": "check \u001b one"},
                                      {"command": "two"}]},
        {"matcher": "Edit"},
        {"hooks": [{"type": "prompt"}, 5, {"type": "command"}]}],
      "Notification": "not an array"}})");
    write_text(root / ".claude" / "rules" / "b.md", "");
    write_text(root / ".claude" / "rules" / "A.md", "");
    // The extension matches in either case, so this file is listed, while notes.txt and the bare
    // .md below are not.
    write_text(root / ".claude" / "rules" / "UP.MD", "");
    write_text(root / ".claude" / "rules" / "notes.txt", "");
    write_text(root / ".claude" / "rules" / ".md", "");
    // Rules are found up to three folders down: three.md is listed, four.md one level deeper is
    // not.
    write_text(root / ".claude" / "rules" / "1" / "2" / "3" / "three.md", "");
    write_text(root / ".claude" / "rules" / "1" / "2" / "3" / "4" / "four.md", "");
    write_text(root / ".claude" / "skills" / "pdf" / "SKILL.md",
               "---\nname: \"PDF tools\"\ndescription: 'Reads PDFs'\n---\nbody\n");
    write_text(root / ".claude" / "skills" / "plain" / "SKILL.md", "no front matter\n");
    // A skill sits directly in its own folder under skills, so this one, a level too deep, gives
    // no entry.
    write_text(root / ".claude" / "skills" / "deeper" / "x" / "SKILL.md", "");
    // A command is labelled by its file name, /review, even though the front matter names it
    // otherwise. The lines end in CRLF, which must not leak into the description.
    write_text(root / ".claude" / "commands" / "review.md",
               "---\r\nname: other\r\ndescription: Reviews the diff\r\n---\r\n");
    // The indented description is not a top-level key, so this entry has a name and no detail.
    write_text(root / ".claude" / "agents" / "tester.md",
               "---\nname: Test Runner\n  description: nested\n---\n");
    write_text(root / ".claude" / "agents" / "bare.md", "---");
  }

  TempFolder t;
  stdfs::path root;
};

TEST_F(Scan, TheFixtureProjectInOrder) {
  const ProjectContext c = scan_agent_config(root / ".claude");
  EXPECT_EQ(c.root, root);
  EXPECT_TRUE(c.is_repository);
  // Entries are grouped by kind and then ordered by label, byte by byte: ".claude" comes before
  // "CLAUDE.md" and "UP.MD" before "b.md". "Test Runner" precedes "bare" although tester.md would
  // follow bare.md by file name.
  EXPECT_EQ(dump(c),
            "Memory | .claude/CLAUDE.md\n"
            "Memory | .claude/rules/1/2/3/three.md\n"
            "Memory | .claude/rules/A.md\n"
            "Memory | .claude/rules/UP.MD\n"
            "Memory | .claude/rules/b.md\n"
            "Memory | CLAUDE.md\n"
            "Instructions | AGENTS.md\n"
            "Skill | PDF tools | Reads PDFs\n"
            "Skill | plain\n"
            "Command | /review | Reviews the diff\n"
            "Subagent | Test Runner\n"
            "Subagent | bare\n"
            "Settings | .claude/settings.json\n"
            "Hook | PreToolUse | (prompt hook); (no command); (no command) (settings.json)\n"
            "Hook | PreToolUse \u00b7 Bash | check \ufffd one; two (settings.json)\n"
            "MCP | .mcp.json\n"
            "MCP server | alpha | remote: https://example.test/mcp\n"
            "MCP server | mid | sse: https://example.test/sse\n"
            "MCP server | none | no command or url\n"
            "MCP server | zeta | runs: npx -y server\n");
}

TEST_F(Scan, OutsideARepositoryTheFolderItself) {
  // A sibling of the project, so the fixture's .git is not above it.
  const stdfs::path elsewhere = t.path() / "elsewhere";
  write_text(elsewhere / "AGENTS.md", "");
  const ProjectContext c = scan_agent_config(elsewhere);
  EXPECT_EQ(c.root, elsewhere);
  EXPECT_FALSE(c.is_repository);
  ASSERT_EQ(c.entries.size(), 1u);
  EXPECT_EQ(c.entries[0].path, elsewhere / "AGENTS.md");
  // A .git file, as in a linked worktree, makes a root too.
  write_text(elsewhere / ".git", "gitdir: /x\n");
  EXPECT_TRUE(scan_agent_config(elsewhere).is_repository);
}

TEST_F(Scan, JsonAtTheSizeAndDepthLimits) {
  // Trailing spaces keep the JSON valid, so only the size changes. The size must be at least the
  // length of s, or the unsigned subtraction wraps.
  auto padded = [](std::size_t size) {
    std::string s = R"({"mcpServers": {"s": {"command": "run"}}})";
    s.append(size - s.size(), ' ');
    return s;
  };
  write_text(root / ".mcp.json", padded(kMaxJsonBytes));
  EXPECT_NE(dump(scan_agent_config(root)).find("MCP server | s"), std::string::npos);
  write_text(root / ".mcp.json", padded(kMaxJsonBytes + 1));
  const std::string listed = dump(scan_agent_config(root));
  EXPECT_EQ(listed.find("MCP server"), std::string::npos);
  EXPECT_NE(listed.find("MCP | .mcp.json"), std::string::npos) << "the file itself stays listed";

  // Depth 3 gives "[[[]]]". The last accepted depth is 128, and a depth of 100000 must be refused
  // rather than exhaust the stack.
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse_json_capped(nested(128)));
  EXPECT_FALSE(parse_json_capped(nested(129)));
  EXPECT_FALSE(parse_json_capped(nested(100000)));
  // Only whitespace may follow the value. The byte 0xff in the last case can never occur in valid
  // UTF-8.
  EXPECT_FALSE(parse_json_capped("{} x"));
  EXPECT_TRUE(parse_json_capped("{} \t\r\n"));
  EXPECT_FALSE(parse_json_capped("{\"a\": \"\xff\"}"));
}

TEST_F(Scan, OnlyRegularFilesAreReadAndNothingBlocks) {
  // Opening a FIFO for reading normally waits for a writer, and none ever comes; /dev/zero never
  // reaches an end. A scan that read either one as a plain file would not finish.
  ASSERT_EQ(::mkfifo((root / ".claude" / "commands" / "x.md").c_str(), 0644), 0);
  stdfs::create_symlink("/dev/zero", root / ".claude" / "commands" / "y.md");
  // mkfifo fails when the name exists, so the fixture's settings file has to go first.
  stdfs::remove(root / ".claude" / "settings.json");
  ASSERT_EQ(::mkfifo((root / ".claude" / "settings.json").c_str(), 0644), 0);
  // Running the scan on its own thread lets wait_for report one that is still busy after 60 s.
  auto scan = std::async(std::launch::async, [&] { return scan_agent_config(root); });
  ASSERT_EQ(scan.wait_for(std::chrono::seconds(60)), std::future_status::ready)
      << "the scan blocked";
  const std::string listed = dump(scan.get());
  // The special files are unreadable files: commands without front matter,
  // and no settings entry (it is not a regular file).
  EXPECT_NE(listed.find("Command | /x\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Command | /y\n"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Settings"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Hook"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Command | /review | Reviews the diff"), std::string::npos) << listed;
  EXPECT_NE(listed.find("MCP server | zeta"), std::string::npos) << listed;
}

TEST_F(Scan, AWideDeepRulesTreeIsWalkedToItsLimit) {
  stdfs::path deep = root / ".claude" / "rules";
  // Ten nested folders hold 500 files each. Only d, d/d and d/d/d are within reach, so 1500 of the
  // 5000 files are listed.
  for (int level = 0; level < 10; ++level) {
    deep /= "d";
    for (int i = 0; i < 500; ++i) write_text(deep / ("r" + std::to_string(i) + ".md"), "");
  }
  const ProjectContext c = scan_agent_config(root);
  std::size_t rules = 0;
  // The prefix leaves out the fixture's own rule files, which would otherwise add to the count.
  for (const AgentFile& e : c.entries)
    if (e.label.starts_with(".claude/rules/d/")) ++rules;
  EXPECT_EQ(rules, 3u * 500u);  // three levels below the rules folder
}

TEST(FrontMatter, Lines) {
  struct Case {
    std::string text;
    FrontMatter want;
  };
  // Only unindented keys count, and a missing closing line is accepted. With `name` given as a, b
  // and then empty, b stays: a later value replaces an earlier one, but an empty value does not.
  // Text before the opening line means there is no front matter, and keys after the closing line
  // are ignored.
  const Case cases[] = {
      {"---\nname: \"Quoted\"\ndescription: 'single'\n---\n", {"Quoted", "single"}},
      {"---\n  name: nested\nname: top\n", {"top", std::nullopt}},
      {"---", {}},
      {"---\n", {}},
      {"--- \r\nname: a\nname: b\nother: c\nnocolon\nname:\n---\nname: after\n",
       {"b", std::nullopt}},
      {"text\n---\nname: x\n---\n", {}},
      {"---\nname: a\u202eb\n", {"a\ufffdb", std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_front_matter(c.text), c.want) << c.text;
}

TEST(Excerpt, SanitisedOneLineAtMost200Characters) {
  // The escape character and the invisible direction mark U+200F each become U+FFFD, while the tab
  // and U+0085 stay.
  EXPECT_EQ(sanitize_text("a\tb\x1b[1m\xe2\x80\x8f\xc2\x85"), "a\tb\ufffd[1m\ufffd\xc2\x85");
  // Runs of whitespace, including the wide space U+2003, shrink to one space, and both ends are
  // trimmed.
  EXPECT_EQ(one_line_excerpt("  one \n\t two\xe2\x80\x83three  "), "one two three");
  const std::string long_text(150, 'x');
  // 150 + 1 + 49 makes 200 characters, and the ellipsis comes on top of them. A text of exactly
  // 200 gets none.
  EXPECT_EQ(one_line_excerpt(long_text + " " + long_text),
            long_text + " " + std::string(49, 'x') + "\u2026");
  EXPECT_EQ(one_line_excerpt(std::string(200, 'y')), std::string(200, 'y'));
}

}  // namespace
}  // namespace brisklane::agents
