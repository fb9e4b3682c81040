/*
 * Turns each message for the panes into a change of the panes' record, a call into the shared pane
 * operations, or a task for later. Pastes and closes can take several messages: a request starts
 * the work, its result comes back as another message, and text or a target that needs an answer
 * waits in `self` until it is confirmed or cancelled. The `Settled` handler then clears the marks
 * of panes the user can see and scrolls the tab strip if the tabs changed.
 */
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
void acknowledge_visible_panes(PanesSlice& self, const App& app) {
  // Marks stay while the window is in the background or a page covers the panes, so the user still
  // finds them on coming back.
  if (!app.window_focused || app.screen.any_page_open()) return;
  const Tab* tab = active_tab(app);
  if (!tab) return;
  for (std::uint64_t id : tab->panes.panes()) {
    auto it = self.terminals.find(id);
    if (it == self.terminals.end()) continue;
    it->second.bell = false;
    // The status is worked out again only when a finished mark was really cleared.
    if (it->second.session && terminal::clear_finished_status(*it->second.session))
      panes::refresh_status(it->second);
  }
}

// Keeps the tab strip scrolled to the active tab when either changes: at the
// active tab's share of the strip, and never with that tab cut.
Task follow_tab_strip(PanesSlice& self) {
  // Without this check each settle would scroll the strip back and undo the user's own scrolling.
  if (self.active_tab == self.seen_active_tab && self.tabs.size() == self.seen_tab_count)
    return Task::none();
  self.seen_active_tab = self.active_tab;
  self.seen_tab_count = self.tabs.size();
  // With five tabs, index 2 gives 2 / 4 = 0.5, the middle of the strip. Fewer than two tabs must
  // not reach the division: one tab would divide by zero, and with none the unsigned `size() - 1`
  // would wrap.
  float x = self.tabs.size() < 2
                ? 0.0f
                : static_cast<float>(self.active_tab) / static_cast<float>(self.tabs.size() - 1);
  return Task::snap_to(std::string(kTabStripId), x, 0.0f, tab_entry_id(self.active_tab));
}

}  // namespace

Task PanesHandlers::operator()(msg::Session& m) {
  return handle_session_message(self, app, m.pane_id, m.generation, std::move(m.event));
}

Task PanesHandlers::operator()(msg::Pane& m) {
  return handle_pane_action(self, app, m.pane_id, std::move(m.action));
}

Task PanesHandlers::operator()(msg::FocusPane& m) {
  Tab* tab = active_tab(self);
  // Only a pane of the shown tab can take the focus.
  if (tab && tab->focused != m.pane_id && tab->panes.contains(m.pane_id)) {
    tab->focused = m.pane_id;
    refresh_active_tab(self, app);
  }
  return Task::none();
}

Task PanesHandlers::operator()(msg::PaneResized& m) {
  Tab* tab = active_tab(self);
  // A NaN or infinite ratio is dropped here, before it can get into the layout.
  if (tab && std::isfinite(m.ratio)) tab->panes.set_ratio(m.split_id, m.ratio);
  return Task::none();
}

Task PanesHandlers::operator()(msg::PasteRequested& m) {
  // Copied to a local because the callback runs after this message is gone. The flag travels on
  // with the text so that a failure notice can name the right clipboard.
  const bool primary = m.primary;
  return Task::read_clipboard(
      [primary](ui::ClipboardText read) -> Message {
        return msg::ClipboardRead{std::move(read.text), std::move(read.error), primary};
      },
      primary ? ui::Selection::Primary : ui::Selection::Clipboard);
}

Task PanesHandlers::operator()(msg::ClipboardRead& m) {
  if (m.error) {
    return Task::now(
        msg::ShowNotice{fmt::format("Nothing pasted: the {} could not be read: {}.",
                                    m.primary ? "primary selection" : "clipboard", *m.error)});
  }
  // A read with neither error nor text pastes nothing and shows no notice.
  if (m.text) paste_into_focused_pane(self, app, std::move(*m.text));
  return Task::none();
}

Task PanesHandlers::operator()(msg::PasteConfirmed&) {
  if (!self.pending_paste) return Task::none();
  // The paste is taken out and the slot emptied before anything is sent, so a second confirmation
  // finds nothing and cannot paste twice.
  PendingPaste pending = std::move(*self.pending_paste);
  self.pending_paste.reset();
  // The pane may have closed or its shell ended while the question was open; the text is then
  // dropped. The unchecked paste is used because the user has already answered.
  if (terminal::TerminalSession* session = pane_session(app, pending.pane_id)) {
    terminal::paste_text(*session, pending.text);
    refresh_pane_by_id(self, app, pending.pane_id);
  }
  return Task::none();
}

Task PanesHandlers::operator()(msg::PasteCancelled&) {
  self.pending_paste.reset();
  return Task::none();
}

Task PanesHandlers::operator()(msg::CloseRequested&) {
  return request_close(self, app, CloseTarget{CloseTarget::Quit{}});
}

Task PanesHandlers::operator()(msg::CloseCheckDone& m) {
  return handle_close_check_done(self, app, std::move(m.target), std::move(m.running));
}

Task PanesHandlers::operator()(msg::ConfirmClose&) {
  return handle_confirm_close(self, app);
}

Task PanesHandlers::operator()(msg::CancelClose&) {
  self.pending_close.reset();
  return Task::none();
}

Task PanesHandlers::operator()(msg::InsertPath& m) {
  return insert_path_into_terminal(self, app, m.path);
}

Task PanesHandlers::operator()(msg::OpenTab& m) {
  // The pane record exists before it has a place in a tab, so each way out that does not place it
  // must erase it. `push_tab` does that itself at the tab limit.
  const std::uint64_t id = new_terminal_pane(self, app, m.profile, std::move(m.folder), m.agent);
  if (!m.beside_focused) return push_tab(self, app, id);
  Tab* tab = active_tab(self);
  if (!tab || tab->focused == 0) {
    self.terminals.erase(id);
    return Task::none();
  }
  tab->panes.restore();
  if (!tab->panes.split(tab->focused, SplitAxis::SideBySide, id)) {
    self.terminals.erase(id);
    return Task::none();
  }
  // The focus moves only after the split succeeded; a refused split leaves it on the old pane.
  tab->focused = id;
  refresh_active_tab(self, app);
  return give_keys_to_terminal();
}

Task PanesHandlers::operator()(msg::PasteIntoPane& m) {
  // Id 0 stands for no particular pane, so the text goes to the focused one.
  if (m.pane_id == 0)
    paste_into_focused_pane(self, app, std::move(m.text));
  else
    paste_into_pane(self, app, m.pane_id, std::move(m.text));
  return Task::none();
}

Task PanesHandlers::operator()(msg::InsertQuotedPath& m) {
  return insert_quoted_path(self, app, m.path);
}

Task PanesHandlers::operator()(msg::GoToPane& m) {
  return focus_pane_by_id(self, app, m.pane_id);
}

Task PanesHandlers::operator()(msg::RefreshPanes& m) {
  // A named pane is drawn again whatever its state; without an id only the active tab's panes
  // marked `needs_refresh` are.
  if (m.pane_id)
    refresh_pane_by_id(self, app, *m.pane_id);
  else
    refresh_active_tab(self, app);
  return Task::none();
}

Task PanesHandlers::operator()(const Settled&) {
  acknowledge_visible_panes(self, app);
  return follow_tab_strip(self);
}

Task PanesHandlers::operator()(const msg::SettingsApplied& m) {
  // Panes that already exist keep the folder they were given when they were created.
  if (m.start_folder) self.start_folder = *m.start_folder;
  // The message's palette is only tested here; the colours come from `app.terminal_palette`, which
  // must already hold the new ones when this runs.
  if (!m.palette) return Task::none();
  // Live sessions answer colour queries from the new palette, and every
  // pane is drawn again in it; the gutter's colours are the interface's, so
  // a screen whose cells kept their colours is drawn again too.
  const terminal::TerminalPalette palette = panes::session_palette(app.terminal_palette);
  // Goes over the panes of all tabs, not just the shown one, and includes panes without a session,
  // whose last screen is still drawn.
  for (auto& [pane_id, pane] : self.terminals) {
    if (pane.session) terminal::set_session_palette(*pane.session, palette);
    panes::refresh_pane(pane, palette);
    pane.cache.clear();
    pane.preview_cache.clear();
  }
  return Task::none();
}

}  // namespace brisklane::app
