#include "app/panes/handlers.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "app/panes/close.hpp"
#include "app/panes/operations.hpp"
#include "app/panes/pane_events.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {
namespace {

// The visible panes of the active tab lose their bell marks once shown to a
// user who is looking.
void acknowledge_visible_panes(App& app) {
  if (!app.window_focused || app.screen.any_page_open()) return;
  const Tab* tab = active_tab(app);
  if (!tab) return;
  for (std::uint64_t id : tab->panes.panes()) {
    auto it = app.terminals.find(id);
    if (it == app.terminals.end()) continue;
    it->second.bell = false;
    if (it->second.session && terminal::clear_finished_status(*it->second.session))
      panes::refresh_status(it->second);
  }
}

// Keeps the tab strip scrolled to the active tab when either changes: at the
// active tab's share of the strip, and never with that tab cut.
Task follow_tab_strip(App& app) {
  if (app.active_tab == app.seen_active_tab && app.tabs.size() == app.seen_tab_count)
    return Task::none();
  app.seen_active_tab = app.active_tab;
  app.seen_tab_count = app.tabs.size();
  float x = app.tabs.size() < 2
                ? 0.0f
                : static_cast<float>(app.active_tab) / static_cast<float>(app.tabs.size() - 1);
  return Task::snap_to(std::string(kTabStripId), x, 0.0f, tab_entry_id(app.active_tab));
}

}  // namespace

Task PanesHandlers::operator()(msg::Session& m) {
  return handle_session_message(app, m.pane_id, m.generation, std::move(m.event));
}

Task PanesHandlers::operator()(msg::Pane& m) {
  return handle_pane_action(app, m.pane_id, std::move(m.action));
}

Task PanesHandlers::operator()(msg::FocusPane& m) {
  Tab* tab = active_tab(app);
  // Only a pane of the shown tab can take the focus.
  if (tab && tab->focused != m.pane_id && tab->panes.contains(m.pane_id)) {
    tab->focused = m.pane_id;
    refresh_active_tab(app);
  }
  return Task::none();
}

Task PanesHandlers::operator()(msg::PaneResized& m) {
  Tab* tab = active_tab(app);
  if (tab && std::isfinite(m.ratio)) tab->panes.set_ratio(m.split_id, m.ratio);
  return Task::none();
}

Task PanesHandlers::operator()(msg::PasteRequested& m) {
  const bool primary = m.primary;
  return Task::read_clipboard(
      [primary](ui::ClipboardText read) -> Message {
        return msg::ClipboardRead{std::move(read.text), std::move(read.error), primary};
      },
      primary ? ui::Selection::Primary : ui::Selection::Clipboard);
}

Task PanesHandlers::operator()(msg::ClipboardRead& m) {
  if (m.error) {
    app.notice = fmt::format("Nothing pasted: the {} could not be read: {}.",
                             m.primary ? "primary selection" : "clipboard", *m.error);
    return Task::none();
  }
  if (m.text) paste_into_focused_pane(app, std::move(*m.text));
  return Task::none();
}

Task PanesHandlers::operator()(msg::PasteConfirmed&) {
  if (!app.pending_paste) return Task::none();
  PendingPaste pending = std::move(*app.pending_paste);
  app.pending_paste.reset();
  if (!app.terminals.contains(pending.pane_id)) return Task::none();
  if (terminal::TerminalSession* session = pane_session(app, pending.pane_id)) {
    terminal::paste_text(*session, pending.text);
    refresh_pane_by_id(app, pending.pane_id);
  }
  return Task::none();
}

Task PanesHandlers::operator()(msg::PasteCancelled&) {
  app.pending_paste.reset();
  return Task::none();
}

Task PanesHandlers::operator()(msg::CloseRequested&) {
  return request_close(app, CloseTarget{CloseTarget::Quit{}});
}

Task PanesHandlers::operator()(msg::CloseCheckDone& m) {
  return handle_close_check_done(app, std::move(m.target), std::move(m.running));
}

Task PanesHandlers::operator()(msg::ConfirmClose&) {
  return handle_confirm_close(app);
}

Task PanesHandlers::operator()(msg::CancelClose&) {
  app.pending_close.reset();
  return Task::none();
}

Task PanesHandlers::operator()(msg::InsertPath& m) {
  insert_path_into_terminal(app, m.path);
  return Task::none();
}

Task PanesHandlers::operator()(msg::OpenTab& m) {
  const std::uint64_t id = new_terminal_pane(app, m.profile, std::move(m.folder), m.agent);
  if (!m.beside_focused) {
    push_tab(app, id);
    return Task::none();
  }
  Tab* tab = active_tab(app);
  if (!tab || tab->focused == 0) {
    app.terminals.erase(id);
    return Task::none();
  }
  tab->panes.restore();
  if (!tab->panes.split(tab->focused, SplitAxis::SideBySide, id)) {
    app.terminals.erase(id);
    return Task::none();
  }
  tab->focused = id;
  give_keys_to_terminal(app);
  refresh_active_tab(app);
  return Task::none();
}

Task PanesHandlers::operator()(msg::PasteIntoPane& m) {
  if (m.pane_id == 0)
    paste_into_focused_pane(app, std::move(m.text));
  else
    paste_into_pane(app, m.pane_id, std::move(m.text));
  return Task::none();
}

Task PanesHandlers::operator()(msg::InsertQuotedPath& m) {
  insert_quoted_path(app, m.path);
  return Task::none();
}

Task PanesHandlers::operator()(msg::GoToPane& m) {
  focus_pane_by_id(app, m.pane_id);
  return Task::none();
}

Task PanesHandlers::operator()(msg::RefreshPanes& m) {
  if (m.pane_id)
    refresh_pane_by_id(app, *m.pane_id);
  else
    refresh_active_tab(app);
  return Task::none();
}

Task PanesHandlers::operator()(const Settled&) {
  acknowledge_visible_panes(app);
  return follow_tab_strip(app);
}

Task PanesHandlers::operator()(const msg::SettingsApplied& m) {
  if (m.start_folder) app.start_folder = *m.start_folder;
  if (!m.palette) return Task::none();
  // Live sessions answer colour queries from the new palette, and every
  // pane is drawn again in it; the gutter's colours are the interface's, so
  // a screen whose cells kept their colours is drawn again too.
  const terminal::TerminalPalette palette = panes::session_palette(app.terminal_palette);
  for (auto& [pane_id, pane] : app.terminals) {
    if (pane.session) terminal::set_session_palette(*pane.session, palette);
    panes::refresh_pane(pane, palette);
    pane.cache.clear();
    pane.preview_cache.clear();
  }
  return Task::none();
}

}  // namespace brisklane::app
