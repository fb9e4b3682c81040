#pragma once
// The terminal modes a program has set that decide how keys, mouse events
// and pastes are encoded for it. Read from the emulator with each snapshot.

#include <cstdint>

namespace brisklane::terminal {

// Bits of TerminalModes::kitty_flags (progressive keyboard enhancement).
inline constexpr std::uint8_t kKittyDisambiguate = 1;
inline constexpr std::uint8_t kKittyReportEventTypes = 2;
inline constexpr std::uint8_t kKittyReportAlternateKeys = 4;
inline constexpr std::uint8_t kKittyReportAllKeys = 8;
inline constexpr std::uint8_t kKittyReportText = 16;
inline constexpr std::uint8_t kKittyAllFlags = 31;

struct TerminalModes {
  bool app_cursor = false;        // application cursor keys (DECCKM)
  bool bracketed_paste = false;   // pastes are wrapped in ESC[200~ … ESC[201~
  bool mouse_reporting = false;   // clicks, motion or drag are reported
  bool mouse_motion = false;      // motion or drag is reported
  bool sgr_mouse = false;         // reports use the SGR form
  bool alt_screen = false;        // the alternate screen is shown
  bool alternate_scroll = false;  // wheel becomes arrow keys on the alternate screen
  std::uint8_t kitty_flags = 0;   // the five keyboard-protocol bits above

  friend bool operator==(const TerminalModes&, const TerminalModes&) = default;
};

}  // namespace brisklane::terminal
