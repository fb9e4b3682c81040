#pragma once
// Actions of subsystems that are not here yet: git, Docker, agents, the
// viewer, the compare page, Mission Control and the explorer tree. Each leaves the state as it is and starts
// nothing until its subsystem replaces it; the dispatcher already routes
// every command to its final entry point.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Tabs of other kinds.
Task open_ssh_tab(App& app, std::size_t host_index);
Task start_agent(App& app, AgentKind agent, bool split);

// Explorer and viewer.
void set_show_hidden(App& app, bool show);
Task explorer_listing_task(App& app, const std::filesystem::path& folder);
Task explorer_refresh_all(App& app);
Task explorer_parent(App& app);
Task explorer_open_selected(App& app);
// The explorer's selected entry and whether it is a folder; none until the
// explorer keeps a selection.
std::optional<std::pair<std::filesystem::path, bool>> explorer_selected(const App& app);
Task view_file(App& app, const std::filesystem::path& path);

// Monitor, Mission Control.
Task start_sample_job(App& app);
Task toggle_mission_control(App& app);
void go_to_terminal(App& app, std::uint64_t pane_id);

// Git and worktrees.
Task refresh_git_panel(App& app, bool force);
Task refresh_git_dashboard(App& app, bool force);
Task git_commit(App& app);
Task git_stage_all(App& app);
Task git_unstage_all(App& app);
Task git_trust_repository(App& app);
Task git_history(App& app);
void git_toggle_remote_branches(App& app);
Task open_worktree_dialog(App& app);
void remove_worktree_request(App& app, std::uint64_t worktree_key);
std::optional<std::filesystem::path> worktree_terminal_folder(const App& app,
                                                              std::uint64_t worktree_key);

// Compare page.
Task start_compare_job(App& app);
Task compare_swap(App& app);
Task open_test_terminals(App& app);
void insert_prompt_into_both(App& app);

// Prompts and agents.
Task load_prompts_task(App& app, const std::optional<std::filesystem::path>& folder);
Task insert_rendered_prompt(App& app);
// The selected template rendered with the studio's values; none without one.
std::optional<std::string> render_selected_prompt(const App& app);
Task find_agents_task(App& app);

// Docker.
Task docker_refresh_task(App& app, bool force);
Task docker_terminal(App& app, std::uint64_t container, bool shell);
Task docker_start_stop(App& app, std::uint64_t container, bool start);

}  // namespace brisklane::app
