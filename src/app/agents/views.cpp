/*
 * Draws the AI Workspace panel from the application's state: a card with start buttons for each
 * agent install, then the agent files of the scanned project. Nothing here changes state; buttons
 * carry messages, either a command looked up by its id or an InsertPath for the clicked file. A
 * tool not yet probed, a tool not found and a project not yet scanned each have their own line of
 * text. The start buttons stay dim until the tool can be used.
 */
#include "app/agents/views.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "agents/scan.hpp"
#include "app/command_table.hpp"
#include "app/style/widgets.hpp"
#include "base/utf8.hpp"

namespace brisklane::app {
namespace {

View text(std::string s, float size, UiSlot colour) {
  return label(std::move(s), size, slot(colour));
}

// File names are bytes that need not be valid UTF-8, so a path is converted before it is drawn.
// The result is for display only; messages carry the path itself.
std::string shown(const std::filesystem::path& p) {
  return base::to_valid_utf8(p.native());
}

// A button drawn dim, doing nothing, when it has no message.
View panel_button(std::string s, std::optional<Message> m) {
  // With a message the look's own text colour is kept (nullopt); without one the text turns faint.
  const bool live = m.has_value();
  return button(std::move(s), std::move(m), ButtonLook::Bordered, 11, ui::Padding(3, 8),
                live ? std::nullopt : std::optional(slot(UiSlot::TextFaint)));
}

std::optional<Message> start_message(AgentKind kind, bool split) {
  // The id is put together from two parts: Codex with split gives "start_codex_split", Claude
  // without gives "start_claude_code". Both parts must match the command table's ids.
  const std::string id =
      std::string(kind == AgentKind::Codex ? "start_codex" : "start_claude_code") +
      (split ? "_split" : "");
  // An id the table doesn't know yields no message, so the button is drawn dim.
  if (auto c = command_from_id(id)) return run(*c);
  return std::nullopt;
}

View agent_card(const AgentInstall& install) {
  using F = AgentInstall::Found;
  const bool codex = install.kind == AgentKind::Codex;
  // NotProbed keeps this dim dot; the other outcomes set their own.
  UiSlot dot = UiSlot::TextDim;
  std::string status;
  switch (install.found) {
    case F::NotProbed:
      status = "Detecting\u2026";
      break;
    case F::Missing:
      dot = UiSlot::TextFaint;
      status = fmt::format("`{}` not found on PATH", codex ? "codex" : "claude");
      break;
    case F::WithoutVersion:
      dot = UiSlot::Yellow;
      status = "version unknown: " + install.version_error.value_or("");
      break;
    case F::WithVersion:
      dot = UiSlot::Green;
      status = install.version.value_or("");
      break;
  }
  // An unknown version doesn't prevent a start, but a path is required. The path line below
  // dereferences install.path on the strength of this check.
  const bool usable =
      install.path && (install.found == F::WithVersion || install.found == F::WithoutVersion);
  std::vector<View> lines;
  lines.push_back(
      View::row({text("\u25cf", 10, dot),
                 text(std::string(agent_display_name(codex ? kAgentCodex : kAgentClaude)), 13,
                      UiSlot::Text)})
          .spacing(6)
          .align_y(ui::Align::Center));
  lines.push_back(text(std::move(status), 11, UiSlot::TextDim));
  if (usable) lines.push_back(text(shown(*install.path), 10, UiSlot::TextFaint));
  lines.push_back(
      View::row(
          {panel_button("Start in project",
                        usable ? start_message(install.kind, false) : std::nullopt),
           panel_button("In split", usable ? start_message(install.kind, true) : std::nullopt)})
          .spacing(4));
  return styled(View::column(std::move(lines)).spacing(3).width(ui::Fill).padding(ui::Padding(8)),
                {slot(UiSlot::Bg2), slot(UiSlot::Border), 1, 6, {}, 0, 0, 0});
}

View agent_file_entry(const agents::AgentFile& file) {
  using K = agents::AgentFileKind;
  const bool hook = file.kind == K::Hook;
  // Hooks and MCP servers show their detail on a second line; for other kinds it appears only in
  // the tooltip.
  const bool shows_detail = (hook || file.kind == K::McpServer) && file.detail;
  std::vector<View> lines;
  lines.push_back(
      View::row({View::container(text(std::string(agents::agent_file_kind_label(file.kind)), 10,
                                      hook ? UiSlot::Yellow : UiSlot::Accent))
                     .width(ui::Fixed(64)),
                 text(file.label, 12, UiSlot::Text)})
          .align_y(ui::Align::Center));
  // The blank space is as wide as the kind column above, so the detail lines up under the label.
  if (shows_detail)
    lines.push_back(View::row(
        {View::space(ui::Fixed(64), ui::Shrink), text(*file.detail, 10, UiSlot::TextDim)}));
  View body = View::column(std::move(lines)).spacing(1).width(ui::Fill).padding(ui::Padding(3, 4));
  std::string tip = shown(file.path);
  if (file.detail) tip = *file.detail + "\n" + tip;
  return View::button(std::move(body), Message{msg::InsertPath{file.path}})
      .hand_cursor()
      .hover_background(slot(UiSlot::Bg3))
      .width(ui::Fill)
      .tooltip(std::move(tip), tooltip_look(tooltip_box_style(),
                                            {ui::TooltipSide::Right, 0, ui::Padding(3, 6), 320}));
}

void project_part(const App& app, std::vector<View>& body) {
  // No project means that no scan result has been stored yet, which differs from a project whose
  // entries are empty.
  if (!app.agents.project) {
    body.push_back(caption_text("Scanning\u2026"));
    return;
  }
  const ProjectContext& project = *app.agents.project;
  const std::string whole = shown(project.root);
  // For "/srv/shop" the title is "shop" with the whole path below it. A root such as "/" has no
  // last component and shows the whole path in both places.
  const std::string last = project.root.has_filename() ? shown(project.root.filename()) : whole;
  body.push_back(
      View::column(
          {text(last.empty() ? whole : last, 13, UiSlot::Text), text(whole, 11, UiSlot::TextDim),
           caption_text(project.is_repository ? "Git repository root"
                                              : "No Git repository found; using this folder")})
          .spacing(1));
  if (project.entries.empty()) {
    body.push_back(
        caption_text("No agent files (CLAUDE.md, AGENTS.md, .claude/\u2026) in this project."));
    return;
  }
  body.push_back(caption_text("Click to insert into the focused terminal (no Enter)."));
  for (const agents::AgentFile& file : project.entries) body.push_back(agent_file_entry(file));
}

}  // namespace

View ai_workspace_panel(const App& app) {
  std::vector<View> body;
  body.push_back(text("AGENTS", 10, UiSlot::TextDim));
  for (const AgentInstall& install : app.agents.installs) body.push_back(agent_card(install));
  body.push_back(text("PROJECT", 10, UiSlot::TextDim));
  project_part(app, body);
  // The header stays outside the scrollable part, so the refresh button remains in reach however
  // long the file list is.
  View header = View::row({text("AI WORKSPACE", 11, UiSlot::TextDim), View::space(ui::Fill),
                           panel_button("\u21bb", run(Command(CommandKind::AiRefresh)))})
                    .align_y(ui::Align::Center)
                    .padding(ui::Padding(8, 10));
  View column = View::column(std::move(body)).spacing(10).padding(ui::Padding(0, 10));
  return View::column({std::move(header),
                       View::scrollable("ai-workspace", std::move(column), ui::ScrollAxis::Vertical)
                           .scrollbar_width(6)
                           .height(ui::Fill)})
      .spacing(2)
      .width(ui::Fill)
      .height(ui::Fill);
}

}  // namespace brisklane::app
