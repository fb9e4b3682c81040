#include "app/update.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/apply_settings.hpp"
#include "app/close.hpp"
#include "app/find.hpp"
#include "app/insert_text.hpp"
#include "app/key_routing.hpp"
#include "app/menus.hpp"
#include "app/palette.hpp"
#include "app/pane_events.hpp"
#include "app/pending_actions.hpp"
#include "app/run_command.hpp"
#include "app/session_store.hpp"
#include "app/subscriptions.hpp"
#include "fs/path_equal.hpp"
#include "log/log.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"
#include "terminal/ssh.hpp"
#include "ui/png.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kHandleTarget = "brisklane::app::handle";
constexpr std::string_view kTasksTarget = "brisklane::app::tasks";
constexpr std::string_view kWorktreeRemoveFailed = "git did not remove the worktree: ";

struct Dispatcher {
  App& app;

  // Window, files and ticks.
  Task operator()(msg::CloseRequested&) {
    return request_close(app, CloseTarget{CloseTarget::Quit{}});
  }

  Task operator()(msg::WindowFocused& m) {
    bool regained = m.focused && !app.window_focused;
    app.window_focused = m.focused;
    // The 2 s timer only ticks one period after it restarts; the work it does
    // is due now.
    if (!regained) return Task::none();
    Task task = Task::message(msg::Tick{});
    task.append(refresh_git_panel(app, false));
    return task;
  }

  Task operator()(msg::Tick&) {
    SettingsIo io = real_settings_io();
    if (settings_file_changed(app, io)) apply_settings(app, false, io);
    save_session(app);
    watch_ssh_config(app, terminal::ssh_config_path());
    // The monitor sample and the watched viewer files join here with their
    // subsystems.
    return Task::none();
  }
  Task operator()(msg::GitTick&) { return refresh_git_panel(app, false); }

  Task operator()(msg::ScreenshotTick&) {
    return Task::screenshot(
        [](ui::Screenshot shot) -> Message { return msg::ScreenshotTaken{std::move(shot)}; });
  }

  Task operator()(msg::ScreenshotTaken& m) {
    if (const char* path = std::getenv(kScreenshotEnv)) save_screenshot(m.screenshot, path);
    return Task::none();
  }

  Task operator()(msg::FileHovered&) {
    app.file_hover = true;
    return Task::none();
  }
  Task operator()(msg::FilesHoveredLeft&) {
    app.file_hover = false;
    return Task::none();
  }
  Task operator()(msg::FileDropped& m) {
    app.file_hover = false;
    insert_quoted_path(app, m.path);
    return Task::none();
  }

  Task operator()(msg::TaskFailed&) {
    log::error(kHandleTarget, "a background task panicked");
    app.git.pending_request.reset();
    app.git.job_busy = false;
    app.monitor.sample_busy = false;
    app.explorer_poll_busy = false;
    app.git_dashboard.busy = false;
    app.agents.branch_read_busy = false;
    // The failure names no job, so the jobs whose own failure message does
    // not clear their flag are freed here too: a wedged dialog could not be
    // closed, a wedged listing never run again.
    if (app.worktree_dialog) app.worktree_dialog->busy = false;
    app.docker.listing_busy = false;
    app.docker.action_busy = false;
    app.compare.busy = false;
    app.notice = std::string(kTaskFailedNotice);
    return Task::none();
  }

  // Overlays, notices, menus.
  Task operator()(msg::DismissNotice&) {
    app.notice.reset();
    return Task::none();
  }
  Task operator()(msg::DismissSettingsProblems&) {
    app.settings_problems.clear();
    return Task::none();
  }
  Task operator()(msg::CloseAbout&) {
    app.about_shown = false;
    return Task::none();
  }
  Task operator()(msg::CloseShortcuts&) {
    app.shortcuts_shown = false;
    return Task::none();
  }
  Task operator()(msg::PaletteClose&) {
    app.palette.reset();
    return Task::none();
  }
  Task operator()(msg::MenuOpen& m) {
    if (app.menu_bar.open_menu == m.menu) {
      app.menu_bar = MenuBar{};
    } else {
      app.menu_bar = MenuBar{m.menu, std::nullopt};
    }
    return Task::none();
  }
  Task operator()(msg::MenuHover& m) {
    if (app.menu_bar.is_open() && app.menu_bar.open_menu != m.menu)
      app.menu_bar = MenuBar{m.menu, std::nullopt};
    return Task::none();
  }
  Task operator()(msg::MenuItemHover& m) {
    if (app.menu_bar.is_open()) app.menu_bar.hovered_item = m.item;
    return Task::none();
  }
  Task operator()(msg::MenuClose&) {
    app.menu_bar = MenuBar{};
    return Task::none();
  }
  Task operator()(msg::PasteCancelled&) {
    app.pending_paste.reset();
    return Task::none();
  }
  Task operator()(msg::CancelClose&) {
    app.pending_close.reset();
    return Task::none();
  }
  Task operator()(msg::CloseFind&) {
    app.find_bar.reset();
    return Task::none();
  }

  // Panes.
  Task operator()(msg::PaneResized& m) {
    Tab* tab = active_tab(app);
    if (tab && std::isfinite(m.ratio)) tab->panes.set_ratio(m.split_id, m.ratio);
    return Task::none();
  }

  // Agents.
  Task operator()(msg::AgentsProbed& m) {
    app.agents.installs = std::move(m.installs);
    return Task::none();
  }

  // Git.
  Task operator()(msg::CloseDiff&) {
    app.git.diff.reset();
    return Task::none();
  }
  Task operator()(msg::CloseCommit&) {
    app.git.history.reset();
    return Task::none();
  }
  Task operator()(msg::AskSwitchBranch& m) {
    app.git.switch_branch = std::move(m.branch);
    return Task::none();
  }
  Task operator()(msg::CancelSwitchBranch&) {
    app.git.switch_branch.reset();
    return Task::none();
  }
  Task operator()(msg::NewBranchNameChanged& m) {
    app.git.new_branch_name = std::move(m.name);
    return Task::none();
  }
  Task operator()(msg::RemoveWorktreeCancel&) {
    app.remove_worktree_dialog.reset();
    return Task::none();
  }

  // Panes and the clipboard.
  Task operator()(msg::FocusPane& m) {
    Tab* tab = active_tab(app);
    // Only a pane of the shown tab can take the focus.
    if (tab && tab->focused != m.pane_id && tab->panes.contains(m.pane_id)) {
      tab->focused = m.pane_id;
      refresh_active_tab(app);
    }
    return Task::none();
  }
  Task operator()(msg::PasteRequested&) {
    return Task::read_clipboard([](std::optional<std::string> text) -> Message {
      return msg::ClipboardRead{std::move(text)};
    });
  }

  // Palette.
  Task operator()(msg::PaletteQuery& m) {
    if (app.palette) palette_set_query(*app.palette, std::move(m.query));
    return Task::none();
  }
  Task operator()(msg::PaletteHover& m) {
    if (app.palette) palette_hover(*app.palette, m.row);
    return Task::none();
  }

  // Explorer.
  Task operator()(msg::ExplorerScrolled& m) {
    const ScrollViewport& v = m.viewport;
    float range = std::max(0.0f, v.content_height - v.viewport_height);
    float offset = std::isfinite(v.offset_y) ? v.offset_y : 0.0f;
    app.explorer_scroll_offset = std::clamp(offset, 0.0f, range);
    app.explorer_viewport_height = std::max(0.0f, v.viewport_height);
    return Task::none();
  }
  Task operator()(msg::GoToFolderInput& m) {
    if (app.go_to_folder) {
      app.go_to_folder->text = std::move(m.text);
      app.go_to_folder->error.reset();
    }
    return Task::none();
  }

  // Agents and the prompt studio.
  Task operator()(msg::ProjectContextScanned& m) {
    if (app.agents.last_scanned_folder &&
        fs::paths_equal(*app.agents.last_scanned_folder, m.folder))
      app.agents.project = std::move(m.context);
    return Task::none();
  }
  Task operator()(msg::StudioClose&) {
    app.prompt_studio.reset();
    return Task::none();
  }

  // Find bar.
  Task operator()(msg::FindQueryChanged& m) {
    if (!app.find_bar) return Task::none();
    FindBar& bar = *app.find_bar;
    bar.query = std::move(m.query);
    bar.generation += 1;
    bar.searched = false;
    bar.found = false;
    bar.outcome = FindOutcome::NoSearch;
    std::uint64_t generation = bar.generation;
    // Typing quickly searches once: only the last edit's wait finds its
    // generation still current.
    return Task::job(
        [generation]() -> Message {
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          return msg::FindDebounced{generation};
        },
        [](const std::string&) -> Message { return msg::TaskFailed{}; });
  }

  // Worktrees.
  Task operator()(msg::WorktreeBranchInput& m) {
    if (app.worktree_dialog) {
      app.worktree_dialog->branch = std::move(m.branch);
      app.worktree_dialog->error.reset();
    }
    return Task::none();
  }
  Task operator()(msg::WorktreeCancel&) {
    if (app.worktree_dialog && !app.worktree_dialog->busy) app.worktree_dialog.reset();
    return Task::none();
  }
  Task operator()(msg::WorktreeRemoved& m) {
    if (m.error) {
      app.notice = std::string(kWorktreeRemoveFailed) + *m.error;
    } else if (app.notice && app.notice->rfind(kWorktreeRemoveFailed, 0) == 0) {
      app.notice.reset();
    }
    // The Git Control Center reload joins here with the git jobs.
    return Task::none();
  }

  // Handled once their subsystems land; until then they change nothing.
  Task operator()(msg::Session& m) {
    return handle_session_message(app, m.pane_id, m.generation, std::move(m.event));
  }
  Task operator()(msg::Pane& m) { return handle_pane_action(app, m.pane_id, std::move(m.action)); }
  Task operator()(msg::KeyEvent& m) { return handle_key(app, m); }
  Task operator()(msg::CommandChosen& m) { return run_command(app, m.command); }
  Task operator()(msg::SelectTab& m) { return run_command(app, Command::select_tab(m.index)); }
  Task operator()(msg::ClipboardRead& m) { return handle_clipboard_read(app, std::move(m.text)); }
  Task operator()(msg::PasteConfirmed&) { return handle_paste_confirmed(app); }
  Task operator()(msg::RunCommand& m) { return run_command(app, m.command); }
  Task operator()(msg::PaletteSubmit& m) { return handle_palette_submit(app, m.row); }
  Task operator()(msg::MenuItemClick& m) { return handle_menu_item_click(app, m.item); }
  Task operator()(msg::FileLinkResolved& m) {
    if (!m.file) {
      app.notice = fmt::format(
          "Not opened: {} is not a file in this terminal's folder or its project.", m.link);
      return Task::none();
    }
    // The viewer's jump to the link's line joins with the viewer.
    return view_file(app, *m.file);
  }
  Task operator()(msg::ExplorerListed&) { return Task::none(); }
  Task operator()(msg::ExplorerPollTick&) { return Task::none(); }
  Task operator()(msg::ExplorerPollDone&) { return Task::none(); }
  Task operator()(msg::GoToFolderSubmit&) { return Task::none(); }
  Task operator()(msg::GoToFolderChecked&) { return Task::none(); }
  Task operator()(msg::ExplorerSelect&) { return Task::none(); }
  Task operator()(msg::ExplorerToggle&) { return Task::none(); }
  Task operator()(msg::ExplorerActivate&) { return Task::none(); }
  Task operator()(msg::InsertPath& m) {
    insert_path_into_terminal(app, m.path);
    return Task::none();
  }
  Task operator()(msg::PromptLibraryLoaded&) { return Task::none(); }
  Task operator()(msg::StudioSelectTemplate&) { return Task::none(); }
  Task operator()(msg::StudioVariableEdit&) { return Task::none(); }
  Task operator()(msg::GitPanelLoaded&) { return Task::none(); }
  Task operator()(msg::StagePaths&) { return Task::none(); }
  Task operator()(msg::UnstagePaths&) { return Task::none(); }
  Task operator()(msg::CommitEditorAction&) { return Task::none(); }
  Task operator()(msg::GitJobDone&) { return Task::none(); }
  Task operator()(msg::ShowDiff&) { return Task::none(); }
  Task operator()(msg::DiffLoaded&) { return Task::none(); }
  Task operator()(msg::HistoryLoaded&) { return Task::none(); }
  Task operator()(msg::ShowCommit&) { return Task::none(); }
  Task operator()(msg::CommitLoaded&) { return Task::none(); }
  Task operator()(msg::ConfirmSwitchBranch&) { return Task::none(); }
  Task operator()(msg::TrackBranch&) { return Task::none(); }
  Task operator()(msg::CreateBranchSubmit&) { return Task::none(); }
  Task operator()(msg::OpenChangedFile&) { return Task::none(); }
  Task operator()(msg::Viewer&) { return Task::none(); }
  Task operator()(msg::CloseCheckDone& m) {
    return handle_close_check_done(app, std::move(m.target), std::move(m.running));
  }
  Task operator()(msg::ConfirmClose&) { return handle_confirm_close(app); }
  Task operator()(msg::FindDebounced& m) { return handle_find_debounced(app, m.generation); }
  Task operator()(msg::FindNext& m) { return handle_find_next(app, m.backwards); }
  Task operator()(msg::MonitorSampled&) { return Task::none(); }
  Task operator()(msg::ContainersListed&) { return Task::none(); }
  Task operator()(msg::ContainerActionDone&) { return Task::none(); }
  Task operator()(msg::MissionTick&) {
    app.mission_tick += 1;
    for (auto& [id, pane] : app.terminals)
      if (pane.agent != AgentKind::None && pane.needs_refresh) refresh_pane_by_id(app, id);
    // The pane-branch read joins here with the agents subsystem.
    return Task::none();
  }
  Task operator()(msg::WorktreeAgentChosen&) { return Task::none(); }
  Task operator()(msg::WorktreeBranchesLoaded&) { return Task::none(); }
  Task operator()(msg::WorktreeSubmit&) { return Task::none(); }
  Task operator()(msg::WorktreeCreated&) { return Task::none(); }
  Task operator()(msg::RemoveWorktreeConfirm&) { return Task::none(); }
  Task operator()(msg::CompareLoaded&) { return Task::none(); }
  Task operator()(msg::ComparePickA&) { return Task::none(); }
  Task operator()(msg::ComparePickB&) { return Task::none(); }
  Task operator()(msg::CompareSelectFile&) { return Task::none(); }
  Task operator()(msg::CompareFileLoaded&) { return Task::none(); }
  Task operator()(msg::CompareTestCommandChanged&) { return Task::none(); }
  Task operator()(msg::CompareEditorAction&) { return Task::none(); }
  Task operator()(msg::FastTick&) { return Task::none(); }
  Task operator()(msg::GitDashboardLoaded&) { return Task::none(); }
  Task operator()(msg::BranchesRead&) { return Task::none(); }
};

// The visible panes of the active tab lose their bell marks once shown to a
// user who is looking.
void acknowledge_visible_panes(App& app) {
  if (!app.window_focused || app.mission_open || app.git_dashboard.open || app.compare.open) return;
  const Tab* tab = active_tab(app);
  if (!tab) return;
  for (std::uint64_t id : tab->panes.panes()) {
    auto it = app.terminals.find(id);
    if (it == app.terminals.end()) continue;
    it->second.bell = false;
    if (it->second.session) terminal::clear_finished_status(*it->second.session);
  }
}

// The git panel follows the work folder. It compares with the folder the
// shown snapshot was read for, not with the repository root: a terminal in a
// subfolder would otherwise start a refresh on every message.
Task follow_git_panel(App& app) {
  const std::filesystem::path folder = work_folder(app);
  if (app.git.snapshot && fs::paths_equal(app.git.snapshot->folder, folder)) return Task::none();
  if (app.git.pending_request && fs::paths_equal(*app.git.pending_request, folder))
    return Task::none();
  return refresh_git_panel(app, false);
}

// Keeps the tab strip scrolled to the active tab when either changes.
Task follow_tab_strip(App& app) {
  if (app.active_tab == app.seen_active_tab && app.tabs.size() == app.seen_tab_count)
    return Task::none();
  app.seen_active_tab = app.active_tab;
  app.seen_tab_count = app.tabs.size();
  float x = app.tabs.size() < 2
                ? 0.0f
                : static_cast<float>(app.active_tab) / static_cast<float>(app.tabs.size() - 1);
  return Task::snap_to("brisklane-tabs", x, 0.0f);
}

}  // namespace

void save_screenshot(const ui::Screenshot& shot, const std::filesystem::path& path) {
  // The encoder takes the row stride as an int: wider frames cannot be encoded.
  constexpr int kMaxWidth = 536870911;
  bool well_formed = shot.width > 0 && shot.height > 0 && shot.width <= kMaxWidth &&
                     shot.rgba.size() == static_cast<std::size_t>(shot.width) *
                                             static_cast<std::size_t>(shot.height) * 4;
  if (!well_formed) {
    log::warn(kTasksTarget, "screenshot not saved: could not encode the frame");
    return;
  }
  base::Status status = ui::save_png(path, shot);
  if (!status) {
    log::warn(kTasksTarget, "screenshot not saved: {}", status.error());
    return;
  }
  log::info(kTasksTarget, "screenshot saved to {}", path.string());
}

void watch_ssh_config(App& app, const std::optional<std::filesystem::path>& config) {
  std::optional<std::filesystem::file_time_type> mtime;
  if (config && config->is_absolute()) {
    std::error_code ec;
    auto t = std::filesystem::last_write_time(*config, ec);
    if (!ec) mtime = t;
  }
  bool rebuild = mtime ? app.ssh_config_mtime != mtime : app.ssh_config_mtime.has_value();
  if (rebuild) build_menus(app, config);
}

Task dispatch_message(App& app, Message message) {
  return std::visit(Dispatcher{app}, message);
}

Task update(App& app, Message message) {
  // A failed job cleared the git request; the next tick starts it again, not
  // this update (a job failing at once would loop).
  const bool failed = std::holds_alternative<msg::TaskFailed>(message);
  Task task = dispatch_message(app, std::move(message));
  acknowledge_visible_panes(app);
  // The explorer following the terminal and the AI panel's project scan
  // join here with their subsystems.
  task.append(follow_tab_strip(app));
  if (!failed) task.append(follow_git_panel(app));
  return task;
}

}  // namespace brisklane::app
