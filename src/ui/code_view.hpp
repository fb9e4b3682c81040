#pragma once
// The code viewer canvas: a gutter of line numbers, the text with its
// colours, the selected lines and find hits, and a minimap with the visible
// part boxed. It never changes a file: pointer, wheel and size changes
// become actions the application applies. The picture is cached and built
// again only when the cache was cleared or the size or font size changed.
//
// Geometry, input and painting are plain functions over plain data, so they
// run the same in the window, under the headless runtime and in tests.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "ui/cell_painter.hpp"
#include "ui/geometry.hpp"
#include "ui/terminal_canvas.hpp"

namespace brisklane::ui {

inline constexpr float kCodeTopPadding = 8;
inline constexpr float kMinimapWidth = 84;

// Sizes that follow from the font size and the widget's width.
struct CodeGeometry {
  float line_height = 0;  // ceil(1.35 × font size)
  float advance = 0;      // 0.6 × font size
  float gutter = 0;       // text starts here
  float numbers_end = 0;  // line numbers end here, right-aligned
  float separator = 0;    // x of the gutter's 1-pixel line
  float text_right = 0;   // the minimap starts here
  std::uint64_t visible_columns = 1;
};
CodeGeometry code_geometry(float width, float font_size, std::uint64_t line_count);

// Rows that fit in a widget this high, at least 1.
std::uint64_t code_rows_fit(float height, float font_size);

// The minimap shows 2 pixels per line from this line on.
std::uint64_t minimap_first_line(float height, std::uint64_t lines, std::uint64_t top,
                                 std::uint64_t visible);
// The box over the visible part: its top and height.
std::pair<float, float> minimap_box(float height, std::uint64_t lines, std::uint64_t top,
                                    std::uint64_t visible);
// The line the minimap shows at height `y` inside the widget.
std::uint64_t minimap_line_at(float height, float y, std::uint64_t lines, std::uint64_t top,
                              std::uint64_t visible);

// A coloured piece of one display line; `slot` is a code colour 0..9.
struct CodeSpan {
  std::size_t start = 0, end = 0;  // bytes
  std::uint8_t slot = 0;
  bool bold = false, italic = false;
};

// The lines drawn, read on demand so only visible rows are touched.
class CodeLines {
 public:
  virtual ~CodeLines() = default;
  virtual std::uint64_t count() const = 0;
  virtual std::string_view display(std::uint64_t line) const = 0;
  // Spans exist for the line (the file is coloured and has an entry for it).
  virtual bool has_spans(std::uint64_t line) const = 0;
  virtual std::span<const CodeSpan> spans(std::uint64_t line) const = 0;
};

struct CodeViewColors {
  Color bg_0 = Color::rgb(0x090d14), bg_1 = Color::rgb(0x0f1520), border = Color::rgb(0x263042);
  Color selection = Color::rgb(0x264f78), text = Color::rgb(0xd6deeb),
        text_faint = Color::rgb(0x5c6773), accent = Color::rgb(0x4dd8e8),
        yellow = Color::rgb(0xf5c978);
  Color code[10] = {};
};

// What the view passes each pass.
struct CodeView {
  const CodeLines* lines = nullptr;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> selection;  // anchor, cursor
  std::span<const std::uint64_t> hits;                               // increasing
  std::optional<std::uint64_t> current_hit;                          // a line
  std::uint64_t top_line = 0;
  std::uint64_t visible_rows = 30;
  float font_size = 14;
  CodeViewColors colors;
};

// Appends the whole picture, in painting order, relative to the widget's
// corner. Nothing for a widget under 1 pixel either way.
void paint_code_view(DrawList& out, GlyphSource& glyphs, const CodeView& view, float width,
                     float height);

// The picture and what it was made for. The font size is part of the key: a
// zoom changes the line height that presses are measured with.
struct CodeViewCache {
  struct Key {
    float width = 0, height = 0, font_size = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  DrawList list;
  std::optional<Key> key;
  std::uint64_t atlas_generation = 0;
  void clear() {
    key.reset();
    list.clear();
  }
  bool valid_for(const Key& k) const { return key && *key == k; }
};

// Input state of one canvas, kept while the widget keeps its place.
struct CodeViewState {
  bool selecting = false;
  bool minimap_drag = false;
  bool shift = false;
  std::optional<CursorIcon> last_interaction;
};

struct CodeViewAction {
  enum class Kind : std::uint8_t {
    ScrollBy,        // rows, positive towards the start
    MinimapPressed,  // line
    MinimapDragged,  // fraction 0..1
    RowsFit,         // count
    LinePressed,     // line, extend
    LineDragged,     // line
  };
  Kind kind = Kind::RowsFit;
  std::int32_t rows = 0;
  std::uint64_t line = 0;
  std::uint64_t count = 0;
  float fraction = 0;
  bool extend = false;
  friend bool operator==(const CodeViewAction&, const CodeViewAction&) = default;
};

struct CodeViewOutput {
  std::optional<CodeViewAction> action;  // at most one per event
  bool captured = false;
  bool redraw = false;
};

// One event through the canvas.
void code_view_update(const CodeView& view, CodeViewState& state, const Rect& bounds,
                      const CanvasInput& input, CodeViewOutput& out);

// The I-beam over the text, the hand over the minimap, the default outside.
CursorIcon code_view_cursor(const Rect& bounds, std::optional<Point> pointer);

}  // namespace brisklane::ui
