#include "app/git/actions.hpp"

namespace brisklane::app {

Task refresh_git_panel(App&, bool) {
  return Task::none();
}

Task refresh_git_dashboard(App&, bool) {
  return Task::none();
}

Task git_commit(App&) {
  return Task::none();
}

Task git_stage_all(App&) {
  return Task::none();
}

Task git_unstage_all(App&) {
  return Task::none();
}

Task git_trust_repository(App&) {
  return Task::none();
}

Task git_history(App&) {
  return Task::none();
}

void git_toggle_remote_branches(App&) {}

void remove_worktree_request(App&, std::uint64_t) {}

std::optional<std::filesystem::path> worktree_terminal_folder(const App&, std::uint64_t) {
  return std::nullopt;
}

}  // namespace brisklane::app
