/*
 * Turns a closing agent pane into a record of what ran, how it ended and for how long. The
 * PaneClosing message supplies all of it, so the pane itself is not looked up.
 */
#include "app/agents/ended.hpp"

#include <variant>

#include "base/utf8.hpp"

namespace brisklane::app {

// A trailing slash yields an empty last part, which is skipped like "/" and "."; `/work/x/.` still
// gives `x`.
std::string last_folder_name(const std::filesystem::path& folder) {
  std::string last;
  for (const std::filesystem::path& part : folder) {
    const std::string& s = part.native();
    if (!s.empty() && s != "/" && s != ".") last = s;
  }
  return base::to_valid_utf8(last);
}

void record_ended_agent(AgentsSlice& self, const msg::PaneClosing& pane) {
  if (pane.agent == AgentKind::None) return;
  EndedAgent ended;
  ended.kind = pane.agent;
  ended.ended_at = pane.at;
  if (!pane.remote && pane.folder) ended.label = last_folder_name(*pane.folder);
  if (const auto* exited = std::get_if<PaneState::Exited>(&pane.state.state)) {
    ended.end = exited->has_code ? EndedAgent::End::Exited : EndedAgent::End::ExitedWithoutCode;
    ended.exit_code = exited->code;
  } else if (std::holds_alternative<PaneState::StartFailed>(pane.state.state)) {
    ended.end = EndedAgent::End::StartFailed;
  }
  if (pane.started_at) {
    // Time spent open after the exit is not counted: started at 10 s, exited at 40 s and closed at
    // 100 s gives 30 s.
    const auto end = pane.exited_at.value_or(pane.at);
    ended.run_time = end > *pane.started_at ? end - *pane.started_at : std::chrono::nanoseconds(0);
  }
  self.recently_ended.push_front(std::move(ended));
  while (self.recently_ended.size() > kRecentlyEndedLimit) self.recently_ended.pop_back();
  if (self.mission_selection == pane.pane_id) self.mission_selection.reset();
}

}  // namespace brisklane::app
