#pragma once
// Window and keyboard events as the runtime hands them to the application,
// free of any SDL type.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace brisklane::ui {

// Keys that type no character, plus Character for everything that does.
enum class NamedKey : std::uint8_t {
  Character,
  Enter, Escape, Tab, Backspace, Delete, Insert,
  Up, Down, Left, Right, Home, End, PageUp, PageDown,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Space,
  Other,
};

// 1 to 12 for F1 to F12; none for every other key.
constexpr std::optional<std::uint8_t> function_key_number(NamedKey key) {
  if (key < NamedKey::F1 || key > NamedKey::F12) return std::nullopt;
  return static_cast<std::uint8_t>(static_cast<int>(key) - static_cast<int>(NamedKey::F1) + 1);
}

struct Modifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool logo = false;
  bool altgr = false;  // AltGr / mode switch held (X11 reports it apart from Ctrl+Alt)
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyEvent {
  NamedKey key = NamedKey::Other;
  // For Character keys: the layout's unshifted character for the key, as
  // UTF-8 (e.g. "1" for the key that types "!" with Shift).
  std::string character;
  Modifiers modifiers;
  // The text the key typed, when it typed any (absent under Ctrl).
  std::optional<std::string> text;
  // A text input of the interface had the keyboard when the key arrived.
  bool captured = false;
  bool repeat = false;
};

struct FocusChanged {
  bool focused = false;
};
struct FileHovered {};
struct FileDropped {
  std::string path;
};
struct FilesHoveredLeft {};
struct CloseRequested {};

using WindowEvent =
    std::variant<KeyEvent, FocusChanged, FileHovered, FileDropped, FilesHoveredLeft, CloseRequested>;

}  // namespace brisklane::ui
