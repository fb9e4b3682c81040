#pragma once
// Terminal modes that programs set, as the input encoders and the renderer
// read them.

#include <cstdint>

namespace brisklane::vt {

enum class MouseMode : uint8_t {
  None,
  X10,     // 9: presses only
  Click,   // 1000: presses and releases
  Drag,    // 1002: and motion with a button held
  Motion,  // 1003: and all motion
};

enum class MouseEncoding : uint8_t {
  Default,    // X10 bytes
  Utf8,       // 1005
  Sgr,        // 1006
  Urxvt,      // 1015
  SgrPixels,  // 1016
};

enum class CursorShape : uint8_t { Block, Underline, Beam };

struct CursorStyle {
  CursorShape shape = CursorShape::Block;
  bool blinking = false;
  friend bool operator==(const CursorStyle&, const CursorStyle&) = default;
};

// Kitty keyboard protocol flags (bits 0-4).
inline constexpr uint8_t kKittyDisambiguate = 1;
inline constexpr uint8_t kKittyReportEvents = 2;
inline constexpr uint8_t kKittyReportAlternates = 4;
inline constexpr uint8_t kKittyReportAllKeys = 8;
inline constexpr uint8_t kKittyReportText = 16;
inline constexpr uint8_t kKittyAllFlags = 31;

struct Modes {
  bool app_cursor = false;           // DECCKM (?1)
  bool app_keypad = false;           // DECKPAM / DECKPNM, DECNKM (?66)
  bool insert = false;               // IRM (4)
  bool newline = false;              // LNM (20)
  bool reverse_video = false;        // DECSCNM (?5)
  bool origin = false;               // DECOM (?6)
  bool autowrap = true;              // DECAWM (?7)
  bool cursor_blink = false;         // ?12
  bool cursor_visible = true;        // DECTCEM (?25)
  bool left_right_margins = false;   // DECLRMM (?69)
  bool focus_reporting = false;      // ?1004
  bool alternate_scroll = false;     // ?1007
  bool bracketed_paste = false;      // ?2004
  bool synchronized_output = false;  // ?2026
  bool alt_screen = false;           // ?47 / ?1047 / ?1049
  MouseMode mouse = MouseMode::None;
  MouseEncoding mouse_encoding = MouseEncoding::Default;
  uint8_t kitty_flags = 0;  // top of the active screen's flag stack

  bool mouse_reporting() const { return mouse != MouseMode::None; }
  bool mouse_motion() const { return mouse == MouseMode::Drag || mouse == MouseMode::Motion; }
  bool sgr_mouse() const {
    return mouse_encoding == MouseEncoding::Sgr || mouse_encoding == MouseEncoding::SgrPixels;
  }
};

}  // namespace brisklane::vt
