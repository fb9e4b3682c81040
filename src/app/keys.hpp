#pragma once
// The key router. A key press is offered to the key owners in a fixed
// order: dialogs and overlays, the menu bar, the palette, floating
// surfaces, find bars, focused panels, the key bindings, the full-window
// pages and last the focused terminal. The first owner that takes the key
// decides; most owners that hold the keys swallow the ones they do not use,
// so that typing never leaks past an open dialog into a shell.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// What an owner did with a key.
struct KeyResult {
  enum class Kind : std::uint8_t {
    Pass,      // not taken: the next owner gets it
    Done,      // taken; `task` goes to the runtime
    Send,      // taken; `message` is handled now, as if it had arrived
    Run,       // taken; `command` runs through the command table
    Bindings,  // taken, but the key bindings may still claim it
  };
  Kind kind = Kind::Pass;
  Task task;
  std::optional<Message> message;
  std::optional<Command> command;

  static KeyResult pass() { return {}; }
  // Not taken, but what `task` asks with Task::now is handled before the
  // next owner gets the key (an owner that lets go of the keys).
  static KeyResult pass(Task task) { return {Kind::Pass, std::move(task), {}, {}}; }
  static KeyResult done(Task task = Task::none()) { return {Kind::Done, std::move(task), {}, {}}; }
  static KeyResult send(Message m) { return {Kind::Send, Task::none(), std::move(m), {}}; }
  static KeyResult run(Command c) { return {Kind::Run, Task::none(), {}, c}; }
  static KeyResult bindings() { return {Kind::Bindings, Task::none(), {}, {}}; }
};

struct KeyOwner {
  std::string_view name;
  bool (*holds_keys)(const App&);
  KeyResult (*on_key)(App&, const msg::KeyEvent&);
};

// The key function of a slice that owns its state, which takes its record
// to change and the whole state to read: `KeyResult f(PaletteSlice&, const
// App&, const msg::KeyEvent&)`.
template <auto F>
KeyResult own_key(App& app, const msg::KeyEvent& key) {
  return F(app, std::as_const(app), key);
}

Task handle_key(App& app, const msg::KeyEvent& key);

// Helpers the owners share.

// Text a program may receive as typed: present, not empty, and free of C0
// and C1 control characters (malformed bytes decode into the C1 range too).
bool usable_text(const std::optional<std::string>& text);
// Ctrl without Shift and Alt on a character key whose character is exactly
// `lower` or its capital.
bool ctrl_only_with(const msg::KeyEvent& key, char lower);
// A plain Ctrl+C.
bool is_plain_ctrl_c(const msg::KeyEvent& key);
// Enter that no text input took for itself.
bool enter_not_captured(const msg::KeyEvent& key);
// The key map's command for the key, if any.
std::optional<Command> bound_command(const App& app, const msg::KeyEvent& key);
bool bound_to(const App& app, const msg::KeyEvent& key, CommandKind kind);

}  // namespace brisklane::app
