// The font files, copied into the binary by the assembler at build time.

#include <cstddef>

#include "ui/fonts.hpp"

// Places four font files in read-only data and hands each out as a span over its embedded bytes.
// Each macro use emits a start label and an `_end` label around one file, then declares both as C
// arrays, so a span's length is the distance between the two. The zero byte after `_end` is not
// counted.
#define BRISKLANE_INCBIN(sym, file)                                                \
  asm(".section .rodata\n.balign 16\n.global " #sym "\n" #sym ":\n.incbin \"" file \
      "\"\n.global " #sym "_end\n" #sym "_end:\n.byte 0\n.previous\n");            \
  extern "C" const unsigned char sym[];                                            \
  extern "C" const unsigned char sym##_end[];

BRISKLANE_INCBIN(brisklane_font_mono_regular, BRISKLANE_FONT_REGULAR)
BRISKLANE_INCBIN(brisklane_font_mono_bold, BRISKLANE_FONT_BOLD)
BRISKLANE_INCBIN(brisklane_font_mono_italic, BRISKLANE_FONT_ITALIC)
BRISKLANE_INCBIN(brisklane_font_ui, BRISKLANE_FONT_UI)

namespace brisklane::ui {

std::span<const unsigned char> font_bytes(FontFace face) {
  auto span = [](const unsigned char* begin, const unsigned char* end) {
    return std::span<const unsigned char>(begin, static_cast<std::size_t>(end - begin));
  };
  switch (face) {
    case FontFace::Mono:
      return span(brisklane_font_mono_regular, brisklane_font_mono_regular_end);
    case FontFace::MonoBold:
      return span(brisklane_font_mono_bold, brisklane_font_mono_bold_end);
    case FontFace::MonoItalic:
      return span(brisklane_font_mono_italic, brisklane_font_mono_italic_end);
    case FontFace::Ui:
      // Leaves the switch for the return below, so a value outside the enumerators gets this face
      // too.
      break;
  }
  return span(brisklane_font_ui, brisklane_font_ui_end);
}

}  // namespace brisklane::ui
