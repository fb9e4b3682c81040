// The AI Workspace panel and the project scan that feeds it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "../view_fixture.hpp"
#include "agent_fixture.hpp"
#include "app/agents/actions.hpp"
#include "app/agents/views.hpp"
#include "app/update.hpp"

namespace brisklane::app {
namespace {

using testing::has;
using testing::texts;

namespace stdfs = std::filesystem;
using namespace testing;

// Collects matches depth first, a button before its children, so the result follows the order on
// the panel. With two agents installed in the list, index 0 is the first agent's button and index
// 1 the second's.
std::vector<const View*> buttons_with(const View& v, const std::string& s) {
  std::vector<const View*> out;
  if (v.kind() == View::Kind::Button && has(texts(v), s)) out.push_back(&v);
  for (const View& c : v.children())
    for (const View* b : buttons_with(c, s)) out.push_back(b);
  return out;
}
// Gives a printable answer in each case so that a failed comparison reads well: "(none)" for a
// null pointer or a button without a press message, "(other)" for a message that is not a
// RunCommand.
std::string command_of(const View* button) {
  if (!button || !button->on_press()) return "(none)";
  const auto* run = std::get_if<msg::RunCommand>(&*button->on_press());
  return run ? std::string(command_id(run->command)) : "(other)";
}

TEST(AiWorkspacePanel, AgentStatesAndTheirButtons) {
  App app;
  // One agent found but silent about its version, one not found: the two cases must differ both in
  // text and in whether their buttons work.
  app.agents.installs = {AgentInstall{AgentKind::Claude, AgentInstall::Found::WithoutVersion,
                                      "/opt/ai/claude", std::nullopt, "no answer within 20 s"},
                         AgentInstall{AgentKind::Codex, AgentInstall::Found::Missing}};
  View panel = ai_workspace_panel(app);
  std::vector<std::string> t = texts(panel);
  for (const char* s :
       {"AI WORKSPACE", "AGENTS", "Claude Code", "version unknown: no answer within 20 s",
        "/opt/ai/claude", "Codex", "`codex` not found on PATH", "PROJECT", "Scanning\u2026"})
    EXPECT_TRUE(has(t, s)) << s;
  auto start = buttons_with(panel, "Start in project");
  auto split = buttons_with(panel, "In split");
  ASSERT_EQ(start.size(), 2u);
  ASSERT_EQ(split.size(), 2u);
  // The buttons come in the order of installs, so index 0 belongs to Claude and index 1 to Codex.
  EXPECT_EQ(command_of(start[0]), "start_claude_code");
  EXPECT_EQ(command_of(split[0]), "start_claude_code_split");
  // A missing agent still gets its buttons, which is why both lists have two entries, but they
  // carry no press message.
  EXPECT_EQ(command_of(start[1]), "(none)");
  EXPECT_EQ(command_of(split[1]), "(none)");
  EXPECT_EQ(command_of(buttons_with(panel, "\u21bb").at(0)), "ai_refresh");

  // The first entry leaves everything but the kind at its default, which the panel shows as a
  // lookup still under way. Its start button has to stay inert until an answer is there.
  app.agents.installs = {
      AgentInstall{AgentKind::Claude},
      AgentInstall{AgentKind::Codex, AgentInstall::Found::WithVersion, "/bin/codex", "codex 0.9"}};
  panel = ai_workspace_panel(app);
  t = texts(panel);
  EXPECT_TRUE(has(t, "Detecting\u2026"));
  EXPECT_TRUE(has(t, "codex 0.9"));
  EXPECT_EQ(command_of(buttons_with(panel, "Start in project").at(0)), "(none)");
  EXPECT_EQ(command_of(buttons_with(panel, "Start in project").at(1)), "start_codex");
}

TEST(AiWorkspacePanel, ProjectEntriesInsertTheirPaths) {
  App app;
  // The scanned folder is below the root, and the panel must show the root: "p" is the last part
  // of /work/p, not "src".
  app.agents.project = ProjectContext{"/work/p/src", "/work/p", {}, false};
  std::vector<std::string> t = texts(ai_workspace_panel(app));
  for (const char* s : {"p", "/work/p", "No Git repository found; using this folder",
                        "No agent files (CLAUDE.md, AGENTS.md, .claude/\u2026) in this project."})
    EXPECT_TRUE(has(t, s)) << s;
  // The hint speaks of clickable entries, so it must not appear while the entry list is empty.
  EXPECT_FALSE(has(t, "Click to insert into the focused terminal (no Enter)."));

  using K = agents::AgentFileKind;
  // One entry of each of three kinds, all with the file system root as project. The memory file is
  // given a detail on purpose, to prove that it is left out.
  app.agents.project = ProjectContext{
      "/",
      "/",
      {{"CLAUDE.md", "/CLAUDE.md", "ignored detail", K::Memory},
       {"PreToolUse \u00b7 Bash", "/.claude/settings.json", "lint (settings.json)", K::Hook},
       {"zeta", "/.mcp.json", std::nullopt, K::McpServer}},
      true};
  View panel = ai_workspace_panel(app);
  t = texts(panel);
  for (const char* s :
       {"Git repository root", "Click to insert into the focused terminal (no Enter).", "Memory",
        "CLAUDE.md", "Hook", "PreToolUse \u00b7 Bash", "lint (settings.json)", "MCP server",
        "zeta"})
    EXPECT_TRUE(has(t, s)) << s;
  EXPECT_FALSE(has(t, "ignored detail")) << "only hooks and servers show a detail";
  // The root has no last path component to use as a title, so "/" appears once as the title and
  // once as the path.
  EXPECT_EQ(std::count(t.begin(), t.end(), "/"), 2) << "a root folder is its own title";
  auto entry = buttons_with(panel, "CLAUDE.md");
  ASSERT_EQ(entry.size(), 1u);
  ASSERT_TRUE(entry[0]->on_press());
  // Taking the address of the dereferenced optional gives get_if the pointer to the variant it
  // needs. It yields null for another message type, which the next assertion catches.
  const auto* insert = std::get_if<msg::InsertPath>(&*entry[0]->on_press());
  ASSERT_TRUE(insert);
  // The message carries the full path of the file, not the label on the button.
  EXPECT_EQ(insert->path, "/CLAUDE.md");
}

TEST(AiWorkspaceScan, FollowsTheWorkFolderWhileThePanelIsShown) {
  TempFolder t;
  const stdfs::path project = t.path() / "project";
  // An empty file is enough, since the scan is expected to list it by its presence. The .git
  // folder marks the root, and starting in src makes the scan find it one level up.
  write_text(project / "AGENTS.md", "");
  stdfs::create_directories(project / ".git");
  stdfs::create_directories(project / "src");
  App app;
  app.start_folder = project / "src";

  // Hidden panel: no scan.
  update(app, msg::Tick{});
  // With no folder noted as scanned, the tick has not asked for a scan.
  EXPECT_FALSE(app.agents.last_scanned_folder);

  // Showing the panel answers with a task. The project is filled in only once that task's job has
  // run and its result has gone back through update(), which run_jobs() does here.
  run_jobs(app, update(app, msg::RunCommand{Command(CommandKind::ToggleAiPanel)}));
  ASSERT_TRUE(app.agents.project);
  EXPECT_EQ(app.agents.project->root, project);
  EXPECT_TRUE(app.agents.project->is_repository);
  ASSERT_EQ(app.agents.project->entries.size(), 1u);
  EXPECT_EQ(app.agents.project->entries[0].label, "AGENTS.md");

  // The same folder is not scanned again until a refresh forgets it.
  Task again = update(app, msg::Tick{});
  // Only jobs are ruled out, since a scan would be one. A tick may still answer with other
  // operations.
  for (auto& op : again.ops()) EXPECT_FALSE(std::holds_alternative<Task::Job>(op));
  write_text(project / "CLAUDE.md", "");
  // CLAUDE.md was written after the first scan, so the count can rise from one to two only if the
  // folder is really read again.
  run_jobs(app, update(app, msg::RunCommand{Command(CommandKind::AiRefresh)}));
  EXPECT_EQ(app.agents.project->entries.size(), 2u);

  // An answer for a folder no longer asked about is dropped.
  update(app, msg::ProjectContextScanned{"/elsewhere", ProjectContext{"/elsewhere", "/elsewhere"}});
  // The late answer names /elsewhere as both folder and root. Had it been accepted, the root would
  // have changed.
  EXPECT_EQ(app.agents.project->root, project);
}

}  // namespace
}  // namespace brisklane::app
