/*
 * Answers questions about tabs and panes for the rest of the application: which tab and terminal
 * are current, and a pane's title, folder and whether its shell is live. The lookups return null
 * instead of failing when an index or id matches nothing, so callers must check. Nothing here
 * changes state.
 */
#include "app/app.hpp"

#include <utility>

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace brisklane::app {

const Tab* active_tab(const PanesSlice& panes) {
  return panes.active_tab < panes.tabs.size() ? &panes.tabs[panes.active_tab] : nullptr;
}

Tab* active_tab(PanesSlice& panes) {
  // as_const picks the const overload; without it this function would call itself. The cast is
  // sound because the caller's slice isn't const.
  return const_cast<Tab*>(active_tab(std::as_const(panes)));
}

const TerminalPane* focused_terminal(const PanesSlice& panes) {
  const Tab* tab = active_tab(panes);
  // The focused id must belong to the active tab and also have a terminal; otherwise there is
  // none.
  if (!tab || !tab->panes.contains(tab->focused)) return nullptr;
  auto it = panes.terminals.find(tab->focused);
  return it == panes.terminals.end() ? nullptr : &it->second;
}

TerminalPane* focused_terminal(PanesSlice& panes) {
  return const_cast<TerminalPane*>(focused_terminal(std::as_const(panes)));
}

}  // namespace brisklane::app

namespace brisklane::app {
namespace {

// Read as a path (either separator), the last component has the extension
// "exe" with at least one character before the dot.
bool has_exe_extension(std::string_view text) {
  auto slash = text.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
  auto dot = name.rfind('.');
  // A name such as ".exe" has nothing before the dot and doesn't count, while "C:\tools\pwsh.EXE"
  // does.
  if (dot == std::string_view::npos || dot == 0) return false;
  return base::ascii_iequals(name.substr(dot + 1), "exe");
}

}  // namespace

std::string pane_title(const TerminalPane& pane) {
  const std::string& fallback = pane.profile.name;
  if (!pane.title) return fallback;
  std::string_view trimmed = base::trim_unicode_space(*pane.title);
  if (trimmed.empty()) return fallback;
  if (base::ascii_iequals(trimmed, pane.profile.program)) return fallback;
  if (has_exe_extension(trimmed)) return fallback;
  // A leading program name is dropped: with the program "bash", "bash - notes" becomes "notes".
  // Any other head, as in "notes - draft", leaves the title whole.
  if (auto sep = trimmed.find(" - "); sep != std::string_view::npos) {
    std::string_view head = trimmed.substr(0, sep);
    if (base::ascii_iequals(head, pane.profile.program) || has_exe_extension(head)) {
      std::string_view rest = base::trim_unicode_space(trimmed.substr(sep + 3));
      return std::string(rest.empty() ? trimmed : rest);
    }
  }
  return std::string(trimmed);
}

}  // namespace brisklane::app

namespace brisklane::app {

std::optional<std::filesystem::path> pane_cwd(const TerminalPane& pane) {
  // Checked first, so a remote pane gives no folder even if it reported one.
  if (pane.profile.kind == ProgramKind::Remote) return std::nullopt;
  if (pane.reported_folder) return pane.reported_folder;
  return pane.start_folder;
}

}  // namespace brisklane::app

namespace brisklane::app {

bool has_live_shell(const TerminalPane& pane) {
  return std::holds_alternative<PaneState::Active>(pane.state.state);
}

}  // namespace brisklane::app
