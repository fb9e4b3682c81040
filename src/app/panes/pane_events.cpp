/*
 * Turns session events and widget actions, addressed by pane id, into changes of `PanesSlice` and
 * into tasks for the runtime to carry out. The id is looked up again at each entry point, so a
 * message that arrives after its pane has gone does nothing. Session events pass through
 * `apply_session_event`, whose false result stops the rest of a drained batch. Widget actions are
 * dispatched by type to `PaneActionHandler`. Both roads can reach code that alters tabs and focus,
 * so references into the slice are kept only for a single call.
 */
#include "app/panes/pane_events.hpp"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "app/command_table.hpp"
#include "app/opener.hpp"
#include "app/panes/close.hpp"
#include "app/panes/operations.hpp"
#include "explorer/file_jobs.hpp"
#include "log/log.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"
#include "ui/runtime.hpp"
#include "ui/terminal_canvas_element.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::handle";

// Carries only the pane id, so a late wake for a closed pane finds no record and is dropped. The
// `Wakeup` inside is filler: generation 0 makes the handler skip it and go straight to draining.
void post_wake(std::uint64_t pane_id) {
  ui::post<Message>(msg::Session{pane_id, kWakeGeneration,
                                 SessionEvent{SessionEvent::Value{SessionEvent::Wakeup{}}}});
}

// Shown: no full-window page covers the pane and its tab is the active one.
bool pane_shown(const App& app, std::uint64_t pane_id) {
  const Tab* tab = active_tab(app);
  return !app.screen.any_page_open() && tab && tab->panes.contains(pane_id);
}

terminal::TerminalPalette palette_of(const App& app) {
  return panes::session_palette(app.terminal_palette);
}

// Applies one session event of a live pane; false when the pane closed.
bool apply_session_event(PanesSlice& self, const App& app, std::uint64_t pane_id,
                         std::uint64_t generation, SessionEvent event, std::vector<Task>& tasks) {
  auto it = self.terminals.find(pane_id);
  if (it == self.terminals.end()) return false;
  // Focused means shown in a window that has focus, not being the tab's `focused` pane: with two
  // panes side by side, a bell in either one counts as seen.
  const bool shown = pane_shown(app, pane_id);
  const bool focused = shown && app.window_focused;
  auto outcome = panes::handle_session_event(it->second, generation, std::move(event), shown,
                                             focused, palette_of(app));
  using O = panes::PaneEventOutcome;
  // Closing erases the record `it` points to, so nothing below may touch it; false tells the
  // caller to stop.
  if (outcome.is<O::ClosePane>()) {
    tasks.push_back(close_pane_by_id(self, app, pane_id));
    return false;
  }
  // Attention reaches the desktop only while the window is unfocused. A bell from a background tab
  // of a focused window just leaves its mark on the pane.
  if (auto* clip = std::get_if<O::StoreClipboard>(&outcome.outcome)) {
    tasks.push_back(clipboard_request(app, pane_id, std::move(clip->text)));
  } else if (outcome.is<O::Attention>() && !app.window_focused) {
    tasks.push_back(Task::request_attention());
  }
  return true;
}

// A widget cell index as the session takes it; anything past the grid is
// clamped there anyway.
std::uint32_t cell_index(std::uint64_t v) {
  // Saturates before narrowing: 4294967296 becomes 4294967295, where a bare cast would wrap it to
  // cell 0.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, UINT32_MAX));
}

vt::Side side_of(ui::CellSide side) {
  return side == ui::CellSide::Right ? vt::Side::Right : vt::Side::Left;
}

// Without a default label a compiler can warn about a new kind; until it is handled, such a kind
// selects as Simple.
vt::SelectionType selection_type(ui::SelectionKind kind) {
  switch (kind) {
    case ui::SelectionKind::Word:
      return vt::SelectionType::Semantic;
    case ui::SelectionKind::Line:
      return vt::SelectionType::Lines;
    case ui::SelectionKind::Simple:
      break;
  }
  return vt::SelectionType::Simple;
}

// The first pane, in pre-order, under a grid node.
std::optional<std::uint64_t> first_pane_under(const PaneGrid& grid, std::uint64_t node_id) {
  // Following `first` down from any node reaches its first pane in pre-order. The step limit ends
  // the walk if damaged splits refer back to each other.
  for (int depth = 0; depth < 256; ++depth) {
    const PaneGrid::Node* node = grid.node(node_id);
    if (!node) return std::nullopt;
    if (const auto* leaf = std::get_if<PaneGrid::Leaf>(node)) return leaf->pane;
    node_id = std::get<PaneGrid::Split>(*node).first;
  }
  return std::nullopt;
}

// The pane that takes the closed pane's place: the first pane of its
// sibling in the parent split.
std::optional<std::uint64_t> successor(const PaneGrid& grid, std::uint64_t pane_id) {
  // Must run before `PaneGrid::remove`, while the leaf and its parent split still exist. For a
  // split of A and (B over C), closing A gives B, closing B gives C and closing C gives B.
  const auto leaf = grid.leaf_of(pane_id);
  if (!leaf) return std::nullopt;
  std::vector<std::uint64_t> stack;
  if (grid.root()) stack.push_back(*grid.root());
  while (!stack.empty()) {
    const std::uint64_t id = stack.back();
    stack.pop_back();
    // `std::get_if` on a null pointer yields null, so an id without a node is skipped just as a
    // leaf is.
    const auto* split = std::get_if<PaneGrid::Split>(grid.node(id));
    if (!split) continue;
    if (split->first == *leaf) return first_pane_under(grid, split->second);
    if (split->second == *leaf) return first_pane_under(grid, split->first);
    stack.push_back(split->first);
    stack.push_back(split->second);
  }
  return std::nullopt;
}

// Unicode scalar values of UTF-8 text: every byte that does not continue a
// sequence starts one.
std::size_t scalar_count(std::string_view text) {
  // "aé" is three bytes, 61 C3 A9; A9 matches the continuation pattern, so the count is 2. A
  // combining mark counts as a character of its own.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

// The returned function owns copies of the id and the sink and holds no reference to the app,
// because a session's reader thread calls it. A sink replaced later does not affect sessions
// already started.
std::function<void()> pane_wake(const App& app, std::uint64_t pane_id) {
  if (!app.wake_sink) return [pane_id] { post_wake(pane_id); };
  return [pane_id, sink = app.wake_sink] { sink(pane_id); };
}

Task handle_session_message(PanesSlice& self, const App& app, std::uint64_t pane_id,
                            std::uint64_t generation, SessionEvent event) {
  auto it = self.terminals.find(pane_id);
  if (it == self.terminals.end()) return Task::none();
  std::vector<Task> tasks;
  // A wake skips its own event and only drains. Any other message applies its event first, so that
  // it stays ahead of those still queued.
  if (generation != kWakeGeneration &&
      !apply_session_event(self, app, pane_id, generation, std::move(event), tasks))
    return Task::batch(std::move(tasks));
  it = self.terminals.find(pane_id);
  if (it == self.terminals.end()) return Task::batch(std::move(tasks));
  // The drained vector is owned by this loop, so closing the pane midway does not pull it away.
  // Each event has its own generation, which lets leftovers of a replaced session be dropped one
  // by one; events behind a close are discarded.
  for (terminal::PaneEvent& e : panes::drain_session_events(it->second)) {
    if (!apply_session_event(self, app, pane_id, e.generation, std::move(e.event), tasks)) break;
  }
  return Task::batch(std::move(tasks));
}

namespace {

// One operator() per thing the pane widget asks of one pane.
struct PaneActionHandler {
  using A = PaneAction;
  // Lives for one visit. `pane` refers into `self.terminals`, so an operation that closes the pane
  // would leave it dangling.
  PanesSlice& self;
  const App& app;
  std::uint64_t pane_id;
  TerminalPane& pane;

  Task operator()(A::Resize& a) {
    // The wake is needed even for a resize, since the first usable size is what starts the
    // session.
    panes::apply_pane_size(pane, a.cols, a.rows, app.cell_width, app.line_height, palette_of(app),
                           pane_wake(app, pane_id));
    return Task::none();
  }
  Task operator()(A::Scroll& a) {
    if (pane.session) terminal::scroll_lines(*pane.session, a.lines);
    refresh_pane_by_id(self, app, pane_id);
    return Task::none();
  }
  Task operator()(A::SelectStart& a) {
    // Focus moves before the selection starts, and its task is returned only after the snapshot
    // has been refreshed to show the selection.
    Task task = focus_pane_by_id(self, app, pane_id);
    if (pane.session)
      terminal::selection_start(*pane.session, cell_index(a.point.column), cell_index(a.point.line),
                                side_of(a.point.side), selection_type(a.kind));
    refresh_pane_by_id(self, app, pane_id);
    return task;
  }
  Task operator()(A::SelectUpdate& a) {
    if (pane.session)
      terminal::selection_update(*pane.session, cell_index(a.point.column),
                                 cell_index(a.point.line), side_of(a.point.side));
    refresh_pane_by_id(self, app, pane_id);
    return Task::none();
  }
  Task operator()(A::SelectEnd&) {
    // A finished selection becomes X's primary selection, as in every X
    // terminal; a click that selected nothing leaves it alone.
    if (!pane.session) return Task::none();
    std::optional<std::string> text = terminal::selection_text(*pane.session);
    if (!text || text->empty()) return Task::none();
    return Task::write_clipboard(std::move(*text), ui::Selection::Primary);
  }
  Task operator()(A::MouseReport& a) {
    Task task = a.focus ? focus_pane_by_id(self, app, pane_id) : Task::none();
    if (pane.session && !a.bytes.empty()) terminal::write_input(*pane.session, std::move(a.bytes));
    return task;
  }
  Task operator()(A::Paste& a) {
    Task task = focus_pane_by_id(self, app, pane_id);
    // Neither message names a pane, so focusing this one first is what directs the paste to it.
    if (a.primary)
      task.append(Task::message(msg::PasteRequested{true}));
    else
      task.append(Task::message(msg::RunCommand{Command(CommandKind::Paste)}));
    return task;
  }
  Task operator()(A::OpenUrl& a) {
    // A value from `link_refusal` is the text to show the user, and the opener is then not run.
    if (auto refusal = link_refusal(a.text)) return Task::now(msg::ShowNotice{std::move(*refusal)});
    // The opener is waited for on a job thread: its failure ("no method
    // available") must reach the window, not only its stderr.
    return open_link_task(std::move(a.text));
  }
  Task operator()(A::OpenFileLink& a) {
    // The folder is read here and moved into the job, which runs on another thread and so must not
    // reach into the pane.
    std::optional<std::filesystem::path> folder = pane_cwd(pane);
    return Task::job(
        [link = std::move(a.path), folder = std::move(folder), line = a.line]() -> Message {
          std::optional<std::filesystem::path> file = explorer::resolve_file_link_job(link, folder);
          return msg::FileLinkResolved{link, std::move(file), line};
        },
        [](const std::string&) -> Message { return msg::TaskFailed{"file-link"}; });
  }
};

}  // namespace

Task handle_pane_action(PanesSlice& self, const App& app, std::uint64_t pane_id,
                        PaneAction action) {
  auto it = self.terminals.find(pane_id);
  if (it == self.terminals.end()) return Task::none();
  // The action was taken by value and is visited as an lvalue, which lets the handlers move
  // strings out of it.
  return std::visit(PaneActionHandler{self, app, pane_id, it->second}, action.action);
}

Task close_pane_by_id(PanesSlice& self, const App& app, std::uint64_t pane_id) {
  for (std::size_t i = 0; i < self.tabs.size(); ++i) {
    Tab& tab = self.tabs[i];
    if (!tab.panes.contains(pane_id)) continue;
    // Any zoom ends, even one on a different pane, so the remaining panes become visible.
    tab.panes.restore();
    // Counted before removal: one pane means the whole tab goes. `tab` is invalid after
    // `remove_tab`, and the loop ends without using it.
    if (tab.panes.panes().size() < 2) {
      remove_tab(self, i);
    } else {
      // The successor is found first because removal dissolves the parent split. At least one pane
      // remains, so `front()` has something to return if no successor was found.
      const std::optional<std::uint64_t> next = successor(tab.panes, pane_id);
      tab.panes.remove(pane_id);
      if (tab.focused == pane_id) tab.focused = next.value_or(tab.panes.panes().front());
    }
    break;
  }
  // Called while the record still exists. A pane found in no tab also gets this far and is erased.
  Task task = tell_pane_closing(app, pane_id);
  // Dropping the record ends its session and the shell with it.
  self.terminals.erase(pane_id);
  ui::forget_terminal_canvas(pane_id);
  // A paste awaiting confirmation has lost its target.
  if (self.pending_paste && self.pending_paste->pane_id == pane_id) self.pending_paste.reset();
  if (!self.tabs.empty()) {
    refresh_active_tab(self, app);
    return task;
  }
  task.append(Task::now(msg::SaveSession{}));
  task.append(Task::close_window());
  return task;
}

Task clipboard_request(const App& app, std::uint64_t pane_id, std::string text) {
  std::string name = "A program";
  if (auto it = app.terminals.find(pane_id); it != app.terminals.end()) {
    // Tabs are numbered from 1 for the user; 0 remains if no tab holds the pane.
    std::size_t tab_number = 0;
    for (std::size_t i = 0; i < app.tabs.size(); ++i) {
      if (app.tabs[i].panes.contains(pane_id)) {
        tab_number = i + 1;
        break;
      }
    }
    name = fmt::format("{} (tab {})", pane_title(it->second), tab_number);
  }
  // The limit is in bytes and inclusive: 1048576 passes, while 1048577 is refused and reported as
  // 1024 KB.
  if (text.size() > kClipboardLimit) {
    log::warn(kTarget, "clipboard request of {} bytes refused", text.size());
    return Task::now(
        msg::ShowNotice{fmt::format("{} tried to put {} KB on the clipboard; refused (limit 1 MB).",
                                    name, text.size() / 1024)});
  }
  // Counted before the text is moved into the clipboard task.
  const std::size_t n = scalar_count(text);
  Task task = Task::now(msg::ShowNotice{
      fmt::format("{} copied {} character{} to the clipboard.", name, n, n == 1 ? "" : "s")});
  task.append(Task::write_clipboard(std::move(text)));
  return task;
}

// A running session is left alone, so asking twice does not start two shells. A failed start is
// recorded in the pane's state, not in the returned task.
Task start_pane_by_id(PanesSlice& self, const App& app, std::uint64_t pane_id) {
  auto it = self.terminals.find(pane_id);
  if (it == self.terminals.end()) return Task::none();
  TerminalPane& pane = it->second;
  // A pane still waiting for its first size starts when it gets one.
  if (pane.session || pane.awaiting_first_size) return Task::none();
  panes::start_pane_session(pane, app.cell_width, app.line_height, palette_of(app),
                            pane_wake(app, pane_id));
  return Task::none();
}

// Unlike a start, this replaces a session that is still running.
Task restart_pane_by_id(PanesSlice& self, const App& app, std::uint64_t pane_id) {
  auto it = self.terminals.find(pane_id);
  if (it == self.terminals.end() || it->second.awaiting_first_size) return Task::none();
  panes::restart_pane_session(it->second, app.cell_width, app.line_height, palette_of(app),
                              pane_wake(app, pane_id));
  return Task::none();
}

}  // namespace brisklane::app
