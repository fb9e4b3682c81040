#include "app/agents/ended.hpp"

#include <variant>

#include "base/utf8.hpp"

namespace brisklane::app {

std::string last_folder_name(const std::filesystem::path& folder) {
  std::string last;
  for (const std::filesystem::path& part : folder) {
    const std::string& s = part.native();
    if (!s.empty() && s != "/" && s != ".") last = s;
  }
  return base::to_valid_utf8(last);
}

void record_ended_agent(App& app, std::uint64_t pane_id, panes::Instant now) {
  auto it = app.terminals.find(pane_id);
  if (it == app.terminals.end() || it->second.agent == AgentKind::None) return;
  const TerminalPane& pane = it->second;
  EndedAgent ended;
  ended.kind = pane.agent;
  ended.ended_at = now;
  if (pane.profile.kind != ProgramKind::Remote) {
    const auto& folder = pane.reported_folder ? pane.reported_folder : pane.start_folder;
    if (folder) ended.label = last_folder_name(*folder);
  }
  if (const auto* exited = std::get_if<PaneState::Exited>(&pane.state.state)) {
    ended.end = exited->has_code ? EndedAgent::End::Exited : EndedAgent::End::ExitedWithoutCode;
    ended.exit_code = exited->code;
  } else if (std::holds_alternative<PaneState::StartFailed>(pane.state.state)) {
    ended.end = EndedAgent::End::StartFailed;
  }
  if (pane.started_at) {
    const auto end = pane.exited_at.value_or(now);
    ended.run_time = end > *pane.started_at ? end - *pane.started_at : std::chrono::nanoseconds(0);
  }
  app.recently_ended.push_front(std::move(ended));
  while (app.recently_ended.size() > kRecentlyEndedLimit) app.recently_ended.pop_back();
  if (app.mission_selection == pane_id) app.mission_selection.reset();
}

}  // namespace brisklane::app
