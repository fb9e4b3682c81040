/*
 * Takes the new-worktree dialog from opening to the agent's tab. Opening fills a WorktreeDialog in
 * the application's state with the branch names already known and starts a job that reads them
 * afresh. The handlers change that state, and the overlay is built from it. Submitting sets
 * `creating`, which holds off a second submit, a cancel and a change of agent through the buttons
 * while git works. A created worktree closes the dialog and opens an agent tab in its folder; an
 * error keeps the dialog open and is shown there.
 */
#include "app/agents/worktree_dialog.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "app/agents/actions.hpp"
#include "app/agents/handlers.hpp"
#include "app/panes/operations.hpp"
#include "app/style/dialog.hpp"
#include "base/utf8.hpp"
#include "git/head.hpp"
#include "git/worktrees.hpp"
#include "log/log.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::agents";
constexpr std::string_view kBranchInput = "worktree-branch";
constexpr std::size_t kFolderChars = 80;

std::string_view prefix_of(AgentKind agent) {
  return agent == AgentKind::Codex ? "agent/codex" : "agent/claude";
}

std::string display_name(AgentKind agent) {
  return std::string(agent_display_name(agent == AgentKind::Codex ? 1 : 0));
}

// Only the path counts here: a tool whose version is unknown still passes.
bool tool_found(const App& app, AgentKind kind) {
  return std::any_of(app.agents.installs.begin(), app.agents.installs.end(),
                     [&](const AgentInstall& i) { return i.kind == kind && i.path; });
}

std::vector<std::string> names_of(const std::vector<git::Branch>& branches) {
  std::vector<std::string> out;
  out.reserve(branches.size());
  for (const git::Branch& b : branches) out.push_back(b.name);
  return out;
}

// The last component of the root as text, else the whole root.
std::string repository_name(const std::filesystem::path& root) {
  // A path ending in a slash has no filename, so trailing slashes are cut first: "/srv/shop/"
  // gives "shop". The size check keeps a lone "/", which is then returned whole.
  std::string text = root.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const std::filesystem::path trimmed(text);
  const std::string name = trimmed.has_filename() ? trimmed.filename().native() : text;
  return base::to_valid_utf8(name);
}

View text(std::string s, float size, UiSlot colour) {
  return label(std::move(s), size, slot(colour));
}

View agent_choice(const AgentInstall& install, const WorktreeDialog& dialog) {
  // A tool without a path stays listed, marked as not installed, but its button gets no message.
  // While a worktree is being created no button gets one, so the agent picked at submit is the one
  // started.
  const bool available = install.path.has_value();
  const AgentChoiceLook look = agent_choice_style(install.kind == dialog.agent, available);
  std::string name = display_name(install.kind);
  if (!available) name = fmt::format("{} (not installed)", name);
  std::optional<Message> press;
  if (available && !dialog.creating) press = Message{msg::WorktreeAgentChosen{install.kind}};
  return View::button(
             View::row({agent_presence_icon(install.kind), View::text(std::move(name)).size(13)})
                 .spacing(8)
                 .align_y(ui::Align::Center),
             std::move(press))
      .id(fmt::format("worktree-agent-{}", static_cast<int>(install.kind)))
      .padding(ui::Padding(6, 10))
      .background(look.background)
      .hover_background(look.hot_background)
      .border(look.border, 1)
      .color(look.text)
      .radius(8);
}

}  // namespace

// Tries numbers upwards, so gaps are filled: with "agent/claude-1" and "agent/claude-3" taken the
// answer is "agent/claude-2". The loop ends because `taken` is finite, after at most one try more
// than it has names.
std::string default_agent_branch(AgentKind agent, const std::vector<std::string>& taken) {
  const std::string_view prefix = prefix_of(agent);
  for (std::size_t n = 1;; ++n) {
    std::string name = fmt::format("{}-{}", prefix, n);
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
  }
}

// Any run of digits passes, also one this code wouldn't propose: "agent/codex-007" is accepted,
// "agent/claude-" and "agent/claude-2b" are not. Choosing another agent relies on this to tell a
// proposed name from one the user made up.
bool is_default_agent_branch(std::string_view text) {
  text = base::trim_unicode_space(text);
  for (std::string_view prefix : {"agent/claude-", "agent/codex-"}) {
    if (!text.starts_with(prefix)) continue;
    const std::string_view digits = text.substr(prefix.size());
    return !digits.empty() &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  return false;
}

std::vector<std::string> worktree_names(const App& app) {
  const auto& data = app.git_dashboard.data;
  // A list whose read failed falls through to the next source; one that was read and is empty is
  // returned as it is.
  if (data && data->branches.ok()) return names_of(data->branches.value());
  if (app.git.branches && app.git.branches->ok()) return names_of(app.git.branches->value());
  return {};
}

Task branch_names_task(std::filesystem::path root) {
  // The job owns its copy of the root, so it doesn't depend on the dialog staying open.
  return Task::job(
      [root = std::move(root)]() -> Message {
        auto branches = git::list_branches(root);
        if (!branches.ok()) return msg::WorktreeBranchesLoaded{};
        return msg::WorktreeBranchesLoaded{names_of(branches.value())};
      },
      [](const std::string&) -> Message { return msg::TaskFailed{kWorktreeBranchesJob}; });
}

Task add_worktree_task(std::filesystem::path root, std::filesystem::path folder,
                       std::string branch) {
  // The lambda is mutable so that folder and branch can be moved into the answer once git has used
  // them.
  return Task::job(
      [root = std::move(root), folder = std::move(folder),
       branch = std::move(branch)]() mutable -> Message {
        base::Status added = git::add_worktree(root, folder, branch);
        // An error from git is an ordinary answer, whose text the dialog shows. The second
        // function is for a failure of the job itself, which is logged and answered with
        // TaskFailed.
        if (!added.ok()) return msg::WorktreeCreated{Result<NewWorktree>::failure(added.error())};
        return msg::WorktreeCreated{NewWorktree{std::move(folder), std::move(branch)}};
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "adding a worktree failed: {}", what);
        return msg::TaskFailed{kWorktreeCreateJob};
      });
}

Task open_worktree_dialog(App& app) {
  const std::filesystem::path* root = ready_root(app.git);
  // Without a ready repository, or below without a tool that has a path, the dialog doesn't open
  // at all.
  if (!root) return Task::none();
  std::optional<AgentKind> agent;
  // The first tool found wins, so Codex is preselected only when Claude has no path.
  for (AgentKind kind : {AgentKind::Claude, AgentKind::Codex})
    if (!agent && tool_found(app, kind)) agent = kind;
  if (!agent) return Task::none();
  WorktreeDialog dialog;
  dialog.repo_root = *root;
  dialog.branch_names = worktree_names(app);
  // The names must be in place before this line, which picks the first free one. They may be out
  // of date; WorktreeBranchesLoaded corrects the proposal later.
  dialog.branch = default_agent_branch(*agent, dialog.branch_names);
  dialog.agent = *agent;
  app.worktree_dialog = std::move(dialog);
  // The whole proposal is selected, so typing replaces it.
  return Task::batch({branch_names_task(*root), Task::focus(std::string(kBranchInput)),
                      Task::select_all(std::string(kBranchInput))});
}

Task AgentsHandlers::operator()(msg::WorktreeAgentChosen& m) {
  if (!app.worktree_dialog) return Task::none();
  WorktreeDialog& d = *app.worktree_dialog;
  // Only a name of the proposed form follows the agent: "agent/claude-2" becomes "agent/codex-1"
  // if that is free, while "fix-login" stays.
  if (is_default_agent_branch(d.branch)) d.branch = default_agent_branch(m.agent, d.branch_names);
  d.agent = m.agent;
  return Task::none();
}

Task AgentsHandlers::operator()(msg::WorktreeBranchInput& m) {
  if (!app.worktree_dialog) return Task::none();
  app.worktree_dialog->branch = std::move(m.branch);
  // The error belonged to the earlier text, so the first edit removes it.
  app.worktree_dialog->error.reset();
  return Task::none();
}

Task AgentsHandlers::operator()(msg::WorktreeBranchesLoaded& m) {
  if (!app.worktree_dialog) return Task::none();
  WorktreeDialog& d = *app.worktree_dialog;
  // Worked out from the old names before they are replaced. If the field still equals it, the user
  // hasn't changed the proposal and it may be renewed: with no names known it was
  // "agent/claude-1", and if git then lists that branch it becomes "agent/claude-2".
  const std::string old_default = default_agent_branch(d.agent, d.branch_names);
  d.branch_names = std::move(m.branches);
  const std::string new_default = default_agent_branch(d.agent, d.branch_names);
  // Once creation has started the name is already with the job, so the field must not change any
  // more.
  if (d.branch == old_default && !d.creating && new_default != d.branch) {
    d.branch = new_default;
    return Task::select_all(std::string(kBranchInput));
  }
  return Task::none();
}

Task AgentsHandlers::operator()(msg::WorktreeSubmit&) {
  // Enter in the field reaches this handler even when the create button is dim, so both conditions
  // are checked here again.
  if (!app.worktree_dialog || app.worktree_dialog->creating) return Task::none();
  WorktreeDialog& d = *app.worktree_dialog;
  std::optional<std::filesystem::path> folder = git::worktree_folder_for(d.repo_root, d.branch);
  if (!folder) {
    d.error = "Type a branch name.";
    return Task::none();
  }
  // Set before the job starts, so another submit returns at the top until an answer clears it.
  d.creating = true;
  d.error.reset();
  // Git gets the trimmed name; the field keeps the text as typed.
  return add_worktree_task(d.repo_root, std::move(*folder),
                           std::string(base::trim_unicode_space(d.branch)));
}

Task AgentsHandlers::operator()(msg::WorktreeCancel&) {
  // A cancel during creation is ignored, because the WorktreeCreated handler still needs the
  // dialog: it holds the chosen agent and is where an error is shown.
  if (app.worktree_dialog && !app.worktree_dialog->creating) app.worktree_dialog.reset();
  return Task::none();
}

Task AgentsHandlers::operator()(msg::WorktreeCreated& m) {
  if (!app.worktree_dialog) return Task::none();
  if (!m.worktree.ok()) {
    // Lets the user change the name and submit again with the dialog still open.
    app.worktree_dialog->creating = false;
    app.worktree_dialog->error = m.worktree.error();
    return Task::none();
  }
  // Copied out first, since the reset below destroys the dialog that holds it.
  const AgentKind agent = app.worktree_dialog->agent;
  app.worktree_dialog.reset();
  app.screen.close_pages();
  refresh_active_tab(app, app);
  std::filesystem::path folder = std::move(m.worktree.value().folder);
  Task task = Task::none();
  // The installs are looked at again because they may have changed since the dialog opened. The
  // worktree exists either way, so without the tool a notice says where it is.
  if (tool_found(app, agent)) {
    // Must be taken before new_agent_tab, because keys_to_new_terminal needs the state from before
    // the tab opened.
    const KeysBefore before = keys_before(app);
    task = new_agent_tab(app, agent, folder, false);
    task.append(keys_to_new_terminal(app, before));
  } else
    app.notice = fmt::format("Worktree created at {}, but {} was not found: no agent started.",
                             folder.string(), display_name(agent));
  // The panel reads the repository again, now with the new branch; sent as
  // a message so it reads the folder of the tab just opened.
  task.append(Task::message(msg::GitTick{}));
  return task;
}

View new_worktree_overlay(const App& app) {
  // Dereferenced without a check, so the caller must make sure the dialog is open.
  const WorktreeDialog& d = *app.worktree_dialog;
  std::vector<View> agents;
  for (const AgentInstall& install : app.agents.installs)
    agents.push_back(agent_choice(install, d));

  // The submit handler derives the folder with the same call on the same text, so the folder shown
  // is the one that will be created. No folder means there is no usable name, which also dims the
  // create button.
  const std::optional<std::filesystem::path> folder =
      git::worktree_folder_for(d.repo_root, d.branch);
  View folder_line = folder
                         ? text(truncate_label(base::to_valid_utf8(folder->native()), kFolderChars),
                                12, UiSlot::TextDim)
                               .font(ui::FontFace::Mono)
                         : text("Type a branch name", 12, UiSlot::TextDim);

  // During creation the field gets no edit handler, so the name shown stays the one given to the
  // job.
  View::OnChange on_edit;
  if (!d.creating)
    on_edit = [](std::string s) -> Message { return msg::WorktreeBranchInput{std::move(s)}; };
  View input = styled_input(View::text_input(std::string(kBranchInput), d.branch, "agent/claude-1",
                                             std::move(on_edit), Message{msg::WorktreeSubmit{}}),
                            input_style())
                   .size(14)
                   .padding(ui::Padding(6, 8));

  std::optional<Message> create;
  if (!d.creating && folder) create = Message{msg::WorktreeSubmit{}};
  View create_button = action_button(d.creating ? "Creating\u2026" : "Create and start (Enter)",
                                     std::move(create), UiSlot::Accent, true);
  // Keeps its message during creation too; the cancel handler decides whether it has an effect.
  // The modal frame below gets the same message.
  View cancel_button =
      action_button("Cancel (Esc)", Message{msg::WorktreeCancel{}}, UiSlot::Accent, false);

  std::vector<View> head;
  head.push_back(text("Agent in a new worktree", 18, UiSlot::Text));
  std::vector<View> col;
  col.push_back(text(fmt::format("A new branch from the current commit of {}, checked out in its "
                                 "own folder, so the agent works without touching your working "
                                 "tree.",
                                 repository_name(d.repo_root)),
                     12, UiSlot::TextDim));
  col.push_back(section_label("AGENT"));
  col.push_back(View::row(std::move(agents)).spacing(8));
  col.push_back(section_label("NEW BRANCH"));
  col.push_back(std::move(input));
  col.push_back(section_label("FOLDER (beside the repository)"));
  col.push_back(std::move(folder_line));
  if (d.error) col.push_back(text(*d.error, 12, UiSlot::Red));
  col.push_back(
      text("Runs git worktree add -b, including the repository's checkout hook, like "
           "the git command. Nothing is forced.",
           11, UiSlot::TextFaint));
  std::vector<View> buttons;
  buttons.push_back(View::row({View::space(), std::move(cancel_button), std::move(create_button)})
                        .spacing(8)
                        .width(ui::Fill));
  return modal_frame(
      "brisklane-new-worktree",
      card_column("brisklane-new-worktree-body", std::move(head),
                  View::column(std::move(col)).spacing(8).width(ui::Fill), std::move(buttons), 8),
      Message{msg::WorktreeCancel{}});
}

}  // namespace brisklane::app
