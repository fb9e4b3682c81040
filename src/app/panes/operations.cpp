/*
 * Opens panes and tabs, moves the focus between them, redraws them and puts text into their
 * terminals. A new pane starts as a record without a session, is placed in a tab, and gets its
 * shell later. Text for a terminal runs through `paste_into_pane`, which either sends it or holds
 * it in `pending_paste` for the user. Functions write through `self` and then call helpers that
 * read `app`, so they count on `app` showing those writes at once. Key moves, notices and
 * clipboard writes are returned as tasks.
 */
#include "app/panes/operations.hpp"

#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/focus.hpp"
#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "fs/path_equal.hpp"
#include "settings/session.hpp"
#include "terminal/operations.hpp"
#include "terminal/quoting.hpp"
#include "terminal/session.hpp"
#include "terminal/url.hpp"

namespace brisklane::app {
namespace {

// File names may hold units that are not valid Unicode; the conversion ensures that what is pasted
// is valid UTF-8.
std::string path_text(const std::filesystem::path& path) {
  return base::to_valid_utf8(path.native());
}

// Decodes whole characters because some spaces take several bytes: the ideographic space U+3000 is
// three bytes in UTF-8, and a byte test would miss it.
bool has_white_space(std::string_view text) {
  for (char32_t c : terminal::link_chars::decode(text))
    if (base::is_unicode_space(c)) return true;
  return false;
}

std::optional<std::uint64_t> focused_pane_id(const App& app) {
  const Tab* tab = active_tab(app);
  if (!tab || tab->focused == 0) return std::nullopt;
  return tab->focused;
}

// Goes by the order of the tab's panes. An agent pane without a session is passed over, since text
// pasted into it would be dropped.
std::optional<std::uint64_t> first_agent_in(const App& app, const Tab& tab) {
  for (std::uint64_t id : tab.panes.panes()) {
    auto it = app.terminals.find(id);
    if (it == app.terminals.end() || it->second.agent == AgentKind::None) continue;
    if (it->second.session) return id;
  }
  return std::nullopt;
}

}  // namespace

terminal::TerminalSession* pane_session(const App& app, std::uint64_t pane_id) {
  // The pointer leads into the pane's record, so it must not be kept across anything that erases
  // the pane or ends its session.
  if (auto pane = app.terminals.find(pane_id); pane != app.terminals.end() && pane->second.session)
    return const_cast<terminal::TerminalSession*>(&*pane->second.session);
  return nullptr;
}

std::filesystem::path work_folder(const App& app) {
  // A focused terminal whose folder is not known falls through to the start folder as well.
  if (const TerminalPane* pane = focused_terminal(app))
    if (auto folder = pane_cwd(*pane)) return *folder;
  return app.start_folder;
}

void paste_into_pane(PanesSlice& self, const App& app, std::uint64_t pane_id, std::string text) {
  terminal::TerminalSession* session = pane_session(app, pane_id);
  if (!session) return;
  // The live mode decides, inside the paste: a background program may have
  // switched bracketed paste off since the pane was last drawn.
  if (terminal::paste_text_checked(*session, text) == terminal::CheckedPaste::NeedsConfirmation) {
    // There is one slot, so a later paste that needs an answer replaces the one waiting. The
    // pane's id is kept with the text, so the answer reaches that pane even if the focus has
    // moved.
    self.pending_paste = PendingPaste{pane_id, std::move(text)};
    return;
  }
  // The paste returned the view to the live screen; show it there now.
  refresh_pane_by_id(self, app, pane_id);
}

void paste_into_focused_pane(PanesSlice& self, const App& app, std::string text) {
  if (auto id = focused_pane_id(app)) paste_into_pane(self, app, *id, std::move(text));
}

// Draws at once, but only the panes marked `needs_refresh`. Callers that switch tabs must set
// `active_tab` first, or the tab being left is refreshed instead.
void refresh_active_tab(PanesSlice& self, const App& app) {
  const Tab* tab = active_tab(app);
  if (!tab) return;
  for (std::uint64_t id : tab->panes.panes()) {
    auto it = app.terminals.find(id);
    if (it == app.terminals.end()) continue;
    if (it->second.needs_refresh) refresh_pane_by_id(self, app, id);
  }
}

Task give_keys_to_terminal() {
  return Task::now(msg::MoveKeys{KeyMove::ToTerminal});
}

KeysBefore keys_before(const App& app) {
  const TerminalPane* pane = focused_terminal(app);
  // `next_pane_id` is the id the next pane will get, so any pane opened later has this id or a
  // higher one.
  return {app.next_pane_id, pane ? pane->id : 0};
}

Task keys_to_new_terminal(const App& app, const KeysBefore& before) {
  const TerminalPane* pane = focused_terminal(app);
  // If the next id was 7 and pane 3 had the focus, a focused pane 7 counts as opened since then,
  // while moving to the older pane 5 does not.
  const bool opened = pane && pane->id != before.focused_pane && pane->id >= before.first_new_pane;
  return opened ? unfocus_task() : Task::none();
}

Task focus_pane_by_id(PanesSlice& self, const App& app, std::uint64_t pane_id) {
  if (focused_pane_id(app) == pane_id) return give_keys_to_terminal();
  for (std::size_t i = 0; i < self.tabs.size(); ++i) {
    // An id found in no tab changes neither tab nor focus, though the keys are still asked for.
    if (!self.tabs[i].panes.contains(pane_id)) continue;
    self.active_tab = i;
    self.tabs[i].focused = pane_id;
    refresh_active_tab(self, app);
    break;
  }
  return give_keys_to_terminal();
}

Task insert_quoted_path(PanesSlice& self, const App& app, const std::filesystem::path& path) {
  // Made before the checks so that the explorer lets go of the keys even when no terminal is
  // focused.
  Task let_go = Task::now(msg::MoveKeys{KeyMove::ExplorerLetsGo});
  const TerminalPane* pane = focused_terminal(app);
  if (!pane) return let_go;
  std::string text = terminal::quote_path_for_shell(pane->profile.kind, path_text(path));
  // The space separates the path from whatever is typed or inserted next.
  text.push_back(' ');
  paste_into_pane(self, app, pane->id, std::move(text));
  return let_go;
}

Task insert_path_into_terminal(PanesSlice& self, const App& app,
                               const std::filesystem::path& path) {
  const TerminalPane* pane = focused_terminal(app);
  if (!pane || pane->agent == AgentKind::None) return insert_quoted_path(self, app, path);
  std::string text;
  // This agent kind gets the whole path, neither quoted nor turned into a mention.
  if (pane->agent == AgentKind::Codex) {
    text = path_text(path) + " ";
  } else {
    std::filesystem::path shown = path;
    // With the project in /w/app, the file /w/app/src/a.cpp becomes "@src/a.cpp "; a file outside
    // the project keeps its full path. The relative path is worked out from the text alone,
    // without touching the disk.
    if (app.agents.project && fs::path_starts_with(path, app.agents.project->folder))
      shown = path.lexically_relative(app.agents.project->folder);
    std::string mention = path_text(shown);
    for (char& c : mention)
      if (c == '\\') c = '/';
    // A mention ends at white space; such a path goes in whole instead.
    text = has_white_space(mention) ? path_text(path) + " " : "@" + mention + " ";
  }
  paste_into_pane(self, app, pane->id, std::move(text));
  return Task::none();
}

std::optional<std::uint64_t> find_agent_pane(const App& app) {
  if (const Tab* tab = active_tab(app))
    if (auto id = first_agent_in(app, *tab)) return id;
  for (const Tab& tab : app.tabs)
    if (auto id = first_agent_in(app, tab)) return id;
  return std::nullopt;
}

Task insert_into_agent(PanesSlice& self, const App& app) {
  const TerminalPane* pane = focused_terminal(app);
  if (!pane) return Task::none();
  terminal::TerminalSession* session = pane_session(app, pane->id);
  if (!session) return Task::none();
  // Read before the focus moves, because the output belongs to the terminal focused now. Both
  // failures below return before any tab is switched.
  auto output = terminal::last_command_output(*session);
  if (const auto* error = std::get_if<terminal::LastCommandError>(&output)) {
    return Task::now(msg::ShowNotice{
        fmt::format("Nothing inserted: {}.", terminal::last_command_error_message(*error))});
  }
  std::optional<std::uint64_t> agent = find_agent_pane(app);
  if (!agent) return Task::now(msg::ShowNotice{"Nothing inserted: no agent is running."});
  for (std::size_t i = 0; i < self.tabs.size(); ++i) {
    if (self.tabs[i].panes.contains(*agent)) {
      self.active_tab = i;
      refresh_active_tab(self, app);
      break;
    }
  }
  Task task = focus_pane_by_id(self, app, *agent);
  paste_into_pane(self, app, *agent,
                  terminal::last_command_markdown(std::get<terminal::LastCommandOutput>(output)));
  // Added after the key move, so text inputs give up the keys as well.
  task.append(unfocus_task());
  return task;
}

std::optional<ShellProfile> choose_profile(const App& app, std::optional<std::size_t> index) {
  if (index) {
    // An index past the end gives no shell rather than the default: index 3 with two shells finds
    // nothing. A default name that matches no shell does fall back to the first.
    if (*index < app.shells.size()) return app.shells[*index];
    return std::nullopt;
  }
  if (app.settings.default_shell) {
    for (const auto& s : app.shells)
      if (base::ascii_iequals(s.name, *app.settings.default_shell)) return s;
  }
  if (!app.shells.empty()) return app.shells.front();
  return std::nullopt;
}

std::uint64_t new_terminal_pane(PanesSlice& self, const App& app, const ShellProfile& profile,
                                std::optional<std::filesystem::path> folder, AgentKind agent) {
  // Ids only count up and are not given out again when a pane is dropped, which `keys_before`
  // relies on to tell new panes from old.
  std::uint64_t id = self.next_pane_id++;
  TerminalPane pane;
  pane.id = id;
  pane.profile = profile;
  pane.start_folder = folder ? std::move(folder) : std::optional(app.start_folder);
  pane.scrollback = app.settings.scrollback;
  // Needs the setting switched on, a program that is not remote, and no agent in the pane.
  pane.shell_integration = app.settings.shell_integration && profile.kind != ProgramKind::Remote &&
                           agent == AgentKind::None;
  pane.agent = agent;
  // Blank until the shell starts at the pane's first size report.
  pane.snapshot = panes::blank_snapshot(80, 24, panes::session_palette(app.terminal_palette));
  self.terminals.emplace(id, std::move(pane));
  return id;
}

Task new_tab_with_shell(PanesSlice& self, const App& app, std::optional<std::size_t> index,
                        std::optional<std::filesystem::path> folder) {
  auto profile = choose_profile(app, index);
  if (!profile) return Task::now(msg::ShowWorkspaceMessage{std::string(kNoShellMessage)});
  // Checked before the pane is made, so a refusal here uses up no pane id and leaves no record to
  // erase.
  if (app.tabs.size() >= settings::kSessionMaxTabs)
    return Task::now(msg::ShowNotice{std::string(kTooManyTabsNotice)});
  if (!folder) {
    // The new tab opens in the focused terminal's folder; if that is not known,
    // `new_terminal_pane` falls back to the start folder.
    if (const TerminalPane* focused = focused_terminal(app)) folder = pane_cwd(*focused);
  }
  return push_tab(self, app,
                  new_terminal_pane(self, app, *profile, std::move(folder), AgentKind::None));
}

Task push_tab(PanesSlice& self, const App& app, std::uint64_t pane_id) {
  // Checked here too because `OpenTab` comes straight to this function with its pane already made.
  if (app.tabs.size() >= settings::kSessionMaxTabs) {
    self.terminals.erase(pane_id);
    return Task::now(msg::ShowNotice{std::string(kTooManyTabsNotice)});
  }
  self.tabs.push_back(Tab{PaneGrid::single(pane_id), pane_id});
  self.active_tab = self.tabs.size() - 1;
  return give_keys_to_terminal();
}

// Draws the pane whether or not it is marked for refresh; an unknown id is ignored.
void refresh_pane_by_id(PanesSlice& self, const App& app, std::uint64_t pane_id) {
  auto it = self.terminals.find(pane_id);
  if (it != self.terminals.end())
    panes::refresh_pane(it->second, panes::session_palette(app.terminal_palette));
}

Task copy_selection(const App& app) {
  const TerminalPane* pane = focused_terminal(app);
  terminal::TerminalSession* session = pane ? pane_session(app, pane->id) : nullptr;
  // With no session or no selection the clipboard keeps what it had.
  if (!session) return Task::none();
  std::optional<std::string> text = terminal::selection_text(*session);
  if (!text) return Task::none();
  return Task::write_clipboard(clipboard_line_breaks(std::move(*text)));
}

std::string crlf_line_breaks(std::string_view text) {
  std::string out;
  // Leaves room for one line break in 16 bytes, 170 for a text of 160; a text with more breaks
  // just makes the string grow.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // Expects bare LF: "a\nb" becomes "a\r\nb", but a break that is already CR LF would gain a
    // second CR.
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string clipboard_line_breaks(std::string text) {
#ifdef _WIN32
  return crlf_line_breaks(text);
#else
  return text;
#endif
}

}  // namespace brisklane::app
