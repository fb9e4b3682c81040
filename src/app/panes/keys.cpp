/*
 * Decides what a key press does while a close or paste question is open, and otherwise sends it to
 * the focused terminal. The confirmation handlers change nothing themselves: they answer with
 * messages that the panes' handlers carry out. A terminal key passes through `key_to_terminal`, is
 * encoded for the modes of the program in the pane, and is written to the session.
 */
#include "app/panes/keys.hpp"

#include <utility>

#include "app/panes/operations.hpp"
#include "app/panes/pane_events.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {
namespace {

using N = ui::NamedKey;
using terminal::KeyCode;
using terminal::KeyInput;

}  // namespace

bool close_confirmation_open(const App& app) {
  return app.pending_close.has_value();
}

KeyResult close_confirmation_key(PanesSlice&, const App&, const msg::KeyEvent& key) {
  if (key.key == N::Enter) return KeyResult::send(msg::ConfirmClose{});
  if (key.key == N::Escape) return KeyResult::send(msg::CancelClose{});
  // Keys other than Enter and Escape leave the question open and send no message.
  return KeyResult::done();
}

bool paste_confirmation_open(const App& app) {
  return app.pending_paste.has_value();
}

KeyResult paste_confirmation_key(PanesSlice&, const App&, const msg::KeyEvent& key) {
  if (key.key == N::Enter) return KeyResult::send(msg::PasteConfirmed{});
  if (key.key == N::Escape) return KeyResult::send(msg::PasteCancelled{});
  return KeyResult::done();
}

bool terminal_has_keys(const App&) {
  // True even with no terminal focused; `terminal_key` handles that case itself.
  return true;
}

KeyResult terminal_key(PanesSlice& self, const App& app, const msg::KeyEvent& key) {
  TerminalPane* pane = focused_terminal(self);
  if (!pane) return KeyResult::done();
  if (terminal::TerminalSession* session = pane_session(app, pane->id)) {
    const std::optional<KeyInput> input =
        key_to_terminal(key.key, key.character, key.text, key.modifiers);
    if (!input) return KeyResult::done();
    std::optional<std::string> bytes =
        terminal::encode_key(*input, pane->modes.app_cursor, pane->modes.kitty_flags);
    // A key that encodes to nothing writes nothing and leaves a scrolled-back view where it is.
    if (bytes && !bytes->empty()) {
      terminal::write_input(*session, std::move(*bytes));
      // What is typed must be seen: input returns a scrolled-back view to
      // the live screen.
      if (pane->snapshot.display_offset != 0) {
        terminal::scroll_session_bottom(*session);
        refresh_pane_by_id(self, app, pane->id);
      }
    }
    return KeyResult::done();
  }
  // With no session, Enter starts the pane's shell. A pane still waiting for its first size is
  // left out, because that size report is what starts it.
  if (key.key == N::Enter && !pane->awaiting_first_size)
    return KeyResult::done(start_pane_by_id(self, app, pane->id));
  return KeyResult::done();
}

std::optional<KeyInput> key_to_terminal(N key, std::string_view character,
                                        const std::optional<std::string>& text,
                                        ui::Modifiers modifiers) {
  const bool shift = modifiers.shift;
  const bool ctrl = modifiers.ctrl;
  const bool alt = modifiers.alt;
  auto named = [&](KeyCode code) { return KeyInput::named(code, shift, ctrl, alt); };
  // Function keys are taken first: the switch has no case for them, so they would end in `default`
  // and be lost.
  if (auto number = ui::function_key_number(key)) return KeyInput::fkey(*number, shift, ctrl, alt);
  switch (key) {
    case N::Enter:
      return named(KeyCode::Enter);
    case N::Tab:
      return named(KeyCode::Tab);
    case N::Escape:
      return named(KeyCode::Escape);
    case N::Backspace:
      return named(KeyCode::Backspace);
    case N::Delete:
      return named(KeyCode::Delete);
    case N::Insert:
      return named(KeyCode::Insert);
    case N::Home:
      return named(KeyCode::Home);
    case N::End:
      return named(KeyCode::End);
    case N::PageUp:
      return named(KeyCode::PageUp);
    case N::PageDown:
      return named(KeyCode::PageDown);
    case N::Up:
      return named(KeyCode::Up);
    case N::Down:
      return named(KeyCode::Down);
    case N::Left:
      return named(KeyCode::Left);
    case N::Right:
      return named(KeyCode::Right);
    // Sent as a text key with its modifiers rather than as typed text, so that Ctrl+Space stays
    // different from a plain space.
    case N::Space: {
      KeyInput k = named(KeyCode::Text);
      k.text = " ";
      return k;
    }
    case N::Character:
      break;
    default:
      return std::nullopt;
  }

  // The third-level test must come before the Ctrl and Alt handling. On a German layout AltGr+Q
  // types "@" and may be reported as Ctrl+Alt; it has to arrive as "@", not as a chord.
  const bool usable = usable_text(text);
  // A character from the layout's third level is typed text, whether the
  // window reports it as AltGr or as Ctrl+Alt.
  if (usable && ((ctrl && alt) || modifiers.altgr)) return KeyInput::typed(*text);
  // The key's character as the layout gives it with Shift applied: the typed
  // text when there is one (Alt+Shift+. must send ESC >), else the unshifted
  // character (Ctrl suppresses the text).
  std::string chars = usable ? *text : std::string(character);
  if (chars.empty()) return std::nullopt;
  if (!ctrl && !alt) return KeyInput::typed(std::move(chars), shift);
  // Only chords with Ctrl or Alt get here. Ctrl+C, for example, has no usable text, so `chars` is
  // the layout's "c", sent with `ctrl` set.
  KeyInput k = named(KeyCode::Text);
  k.text = std::move(chars);
  return k;
}

}  // namespace brisklane::app
