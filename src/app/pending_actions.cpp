/*
 * Defines actions for tabs, agents, the explorer, git, comparisons, prompts and docker that all
 * behave alike: the arguments are unnamed and unread, and the App stays as it was. Functions
 * returning a Task give Task::none(), the void ones return at once, and the optional queries
 * answer std::nullopt. Calls therefore need no particular order and share no state.
 */
#include "app/pending_actions.hpp"

namespace brisklane::app {

Task open_ssh_tab(App&, std::size_t) {
  return Task::none();
}
Task start_agent(App&, AgentKind, bool) {
  return Task::none();
}

// The flag is not stored, so reading the App afterwards shows the same setting as before.
void set_show_hidden(App&, bool) {}
Task explorer_listing_task(App&, const std::filesystem::path&) {
  return Task::none();
}
Task explorer_refresh_all(App&) {
  return Task::none();
}
Task explorer_parent(App&) {
  return Task::none();
}
Task explorer_open_selected(App&) {
  return Task::none();
}
// The result is empty whatever the App holds, so callers must test it before reading the path or
// the bool.
std::optional<std::pair<std::filesystem::path, bool>> explorer_selected(const App&) {
  return std::nullopt;
}
Task view_file(App&, const std::filesystem::path&) {
  return Task::none();
}

Task start_sample_job(App&) {
  return Task::none();
}
Task toggle_mission_control(App&) {
  return Task::none();
}
void go_to_terminal(App&, std::uint64_t) {}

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
Task open_worktree_dialog(App&) {
  return Task::none();
}
void remove_worktree_request(App&, std::uint64_t) {}
// Empty for any id, so a caller needs its own choice of folder.
std::optional<std::filesystem::path> worktree_terminal_folder(const App&, std::uint64_t) {
  return std::nullopt;
}

Task start_compare_job(App&) {
  return Task::none();
}
Task compare_swap(App&) {
  return Task::none();
}
Task open_test_terminals(App&) {
  return Task::none();
}
void insert_prompt_into_both(App&) {}

Task load_prompts_task(App&, const std::optional<std::filesystem::path>&) {
  return Task::none();
}
Task insert_rendered_prompt(App&) {
  return Task::none();
}
// std::nullopt here is distinct from an empty string, which would count as a rendered prompt.
std::optional<std::string> render_selected_prompt(const App&) {
  return std::nullopt;
}
Task find_agents_task(App&) {
  return Task::none();
}

Task docker_refresh_task(App&, bool) {
  return Task::none();
}
Task docker_terminal(App&, std::uint64_t, bool) {
  return Task::none();
}
Task docker_start_stop(App&, std::uint64_t, bool) {
  return Task::none();
}

}  // namespace brisklane::app
