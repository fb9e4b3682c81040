#pragma once
// What the core reports to, and asks of, the layer above it. Every call is
// made on the thread that feeds or operates the terminal, with the terminal
// lock held; implementations must not call back into the terminal.

#include <cstdint>
#include <optional>
#include <string_view>

#include "vt/cell.hpp"

namespace brisklane::vt {

enum class ClipboardKind : uint8_t { Clipboard, Primary };

struct TextAreaSize {
  uint16_t columns = 0;
  uint16_t lines = 0;
  uint16_t cell_width = 0;   // pixels
  uint16_t cell_height = 0;  // pixels
};

class EventListener {
 public:
  virtual ~EventListener() = default;
  // Bytes for the program (replies to reports and queries).
  virtual void pty_write(std::string_view bytes) { (void)bytes; }
  virtual void title(std::string_view text) { (void)text; }
  virtual void title_reset() {}
  virtual void bell() {}
  // OSC 52 write; reads are refused by the core and never reach here.
  virtual void clipboard_store(ClipboardKind kind, std::string_view text) {
    (void)kind;
    (void)text;
  }
  // The colour to report for a query of a colour index (0-255, or
  // kColorForeground/Background/Cursor) that the program has not set itself.
  // None: the query is not answered.
  virtual std::optional<Rgb> color_request(uint16_t index) {
    (void)index;
    return std::nullopt;
  }
  // The current size for text-area reports; none: the core's own.
  virtual std::optional<TextAreaSize> text_area_size() { return std::nullopt; }
  // An OSC the core does not handle itself (7, 9, 133, 633, 7501, ...): the
  // payload without its terminator, at most kMaxForwardedOsc bytes.
  virtual void osc(std::string_view payload) { (void)payload; }
  virtual void cursor_blinking_changed(bool blinking) { (void)blinking; }
};

inline constexpr size_t kMaxForwardedOsc = 4096;

}  // namespace brisklane::vt
