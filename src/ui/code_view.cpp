/*
 * Draws source lines with a number gutter and a minimap, and turns pointer and wheel input over
 * them into actions. Painting and input use the same geometry functions and constants, so a click
 * resolves to the line painted at that spot. paint_code_view appends quads back to front from the
 * CodeView it is given. code_view_update leaves that view unchanged: it keeps drag and shift state
 * in CodeViewState and reports at most one action per event, and scrolling or selection shows once
 * a later view carries the new values.
 */
#include "ui/code_view.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/utf8.hpp"

namespace brisklane::ui {
namespace {

// Rounded up so that rows start at whole-pixel steps: size 14 gives 18.9, hence 19. Painting, row
// fitting and hit testing must all use this one value.
float line_height_for(float font_size) {
  return std::ceil(1.35f * font_size);
}

// Zero still has one digit, so the gutter of an empty text keeps room for a number; 1234 gives 4.
std::uint64_t digits(std::uint64_t n) {
  std::uint64_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// Characters (code points) in a valid UTF-8 text.
std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A continuation byte has the form 10xxxxxx and is not a boundary; the end of the text is. In a
// two-byte character alone, 0 and 2 are boundaries and 1 is not.
bool on_boundary(std::string_view s, std::size_t at) {
  return at == s.size() || (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80);
}

// A span from the colouring job that fits this line, on character bounds;
// a stale or odd one is skipped, not drawn cut through a character.
bool usable_span(std::string_view shown, const CodeSpan& s) {
  return s.start < s.end && s.end <= shown.size() && on_boundary(shown, s.start) &&
         on_boundary(shown, s.end);
}

bool blank(std::string_view s) {
  return base::trim_unicode_space(s).empty();
}

// Replaces the alpha rather than multiplying it, so a theme colour's own transparency is lost.
Color with_alpha(Color c, float a) {
  c.a = a;
  return c;
}

// Rectangles and glyphs go into one list, so the order of calls decides what lies on top. The
// baseline is worked out once for the given line height, which must be the one used to space the
// rows.
class Painter {
 public:
  Painter(DrawList& out, GlyphSource& glyphs, float font_size, float line_height)
      : out_(out), glyphs_(glyphs), size_(font_size), white_(glyphs.white()) {
    baseline_ = glyphs.metrics(font_size).baseline(line_height);
  }

  void rect(float x, float y, float w, float h, Color c) {
    if (w <= 0 || h <= 0) return;
    out_.quads.push_back({x, y, x + w, y + h, white_, pack_color(c)});
  }

  // At most `limit` characters of `s`, one per `advance` from `x`.
  void text(std::string_view s, float x, float y, float advance, std::size_t limit, Color c,
            FontStyle style) {
    const std::uint32_t color = pack_color(c);
    // Counts characters, not bytes, and includes spaces and glyphs that cannot be drawn, so later
    // characters stay in their columns: in "a b" the b sits two advances from x.
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size() && n < limit; ++n) {
      const base::Utf8Char ch = base::decode_utf8_at(s, i);
      i += ch.length;
      const float pen = x + static_cast<float>(n) * advance;
      if (ch.code_point == U' ') continue;
      const Glyph g = glyphs_.glyph(ch.code_point, style, size_, false);
      if (!g.drawable()) continue;
      const GlyphQuad q = place_glyph(g, pen, advance, y + baseline_);
      out_.quads.push_back({q.x0, q.y0, q.x1, q.y1, q.uv, g.color ? 0xFFFFFFFFu : color});
    }
  }

 private:
  DrawList& out_;
  GlyphSource& glyphs_;
  float size_;
  UvRect white_;
  float baseline_ = 0;
};

// False without a pointer, so callers may dereference the pointer once this has returned true.
bool inside(const Rect& b, std::optional<Point> p) {
  return p && b.contains(p->x, p->y);
}

}  // namespace

CodeGeometry code_geometry(float width, float font_size, std::uint64_t line_count) {
  CodeGeometry g;
  g.line_height = line_height_for(font_size);
  g.advance = 0.6f * font_size;
  // With size 14 and 1234 lines, four digits of 8.4 plus 20 make a gutter of 53.6; numbers end at
  // 41.6 and the separator stands at 47.6.
  g.gutter = static_cast<float>(digits(line_count)) * g.advance + 8 + 12;
  g.numbers_end = g.gutter - 12;
  g.separator = g.gutter - 6;
  g.text_right = std::max(0.0f, width - kMinimapWidth);
  const float cols = g.advance > 0 ? (g.text_right - g.gutter - 8) / g.advance : 0;
  // At least one column, even when the minimap and gutter leave no room; this also keeps a
  // negative float out of the unsigned cast.
  g.visible_columns = cols >= 1 ? static_cast<std::uint64_t>(cols) : 1;
  return g;
}

std::uint64_t code_rows_fit(float height, float font_size) {
  const float lh = line_height_for(font_size);
  // A height of 400 at size 14 gives 384 / 19, so 20 full rows. The result is never below 1.
  const float rows = lh > 0 ? std::floor((height - 16) / lh) : 1;
  return rows >= 1 ? static_cast<std::uint64_t>(rows) : 1;
}

std::uint64_t minimap_first_line(float height, std::uint64_t lines, std::uint64_t top,
                                 std::uint64_t visible) {
  // Each line takes 2 pixels in the minimap, so a height of 400 holds 200 lines. A text that fits
  // does not scroll.
  const auto capacity = static_cast<std::uint64_t>(std::max(0.0f, std::floor(height * 0.5f)));
  if (lines <= capacity) return 0;
  // The largest top line that still fills the view, kept at 1 or more so that the division below
  // is valid.
  const std::uint64_t range = std::max<std::uint64_t>(
      lines > std::max<std::uint64_t>(visible, 1) ? lines - std::max<std::uint64_t>(visible, 1) : 0,
      1);
  // Scrolls the minimap in proportion to the view: with 1000 lines, 200 of capacity, 20 visible
  // and top 490, it starts at 800 * 490 / 980 = 400. At top 980 it starts at 800 and so ends with
  // the last line.
  const double s = static_cast<double>(lines - capacity) *
                   (static_cast<double>(top) / static_cast<double>(range));
  return static_cast<std::uint64_t>(std::max(0.0, s));
}

std::pair<float, float> minimap_box(float height, std::uint64_t lines, std::uint64_t top,
                                    std::uint64_t visible) {
  const std::uint64_t s = minimap_first_line(height, lines, top, visible);
  const float hh = std::max(2.0f * static_cast<float>(std::min(lines, visible)), 4.0f);
  // The comparison guards the unsigned subtraction from wrapping. With top 490 and the minimap
  // starting at 400, the box is at y 180.
  const float y = top < s ? 0.0f : 2.0f * static_cast<float>(top - s);
  return {y, hh};
}

std::uint64_t minimap_line_at(float height, float y, std::uint64_t lines, std::uint64_t top,
                              std::uint64_t visible) {
  const std::uint64_t s = minimap_first_line(height, lines, top, visible);
  // Undoes the 2-pixel rows: y 100 is 50 lines below the first one shown. Points above the minimap
  // count as its top, and those past the text give the last line.
  const float half = std::max(y * 0.5f, 0.0f);
  const std::uint64_t line = s + static_cast<std::uint64_t>(std::isfinite(half) ? half : 0.0f);
  return lines == 0 ? 0 : std::min(line, lines - 1);
}

void paint_code_view(DrawList& out, GlyphSource& glyphs, const CodeView& view, float width,
                     float height) {
  if (width < 1 || height < 1 || view.lines == nullptr) return;
  const CodeLines& lines = *view.lines;
  const CodeViewColors& c = view.colors;
  const std::uint64_t n = lines.count();
  const CodeGeometry g = code_geometry(width, view.font_size, n);
  const float lh = g.line_height, a = g.advance, r = g.text_right;
  const std::uint64_t t = view.top_line, v = view.visible_rows;
  Painter p(out, glyphs, view.font_size, lh);

  p.rect(0, 0, width, height, c.bg_0);
  std::optional<std::pair<std::uint64_t, std::uint64_t>> sel;
  // A selection dragged upwards has its ends reversed, so they are put in order here: 9 and 4
  // become 4 to 9, both included.
  if (view.selection) sel = std::minmax(view.selection->first, view.selection->second);
  const auto is_hit = [&](std::uint64_t line) {
    // Needs `hits` in ascending order; it is asked again for each minimap row, so a linear search
    // would be costly.
    return std::binary_search(view.hits.begin(), view.hits.end(), line);
  };

  const std::uint64_t rows = code_rows_fit(height, view.font_size);
  for (std::uint64_t k = 0; k < rows; ++k) {
    const std::uint64_t line = t + k;
    if (line >= n) break;
    const float y = static_cast<float>(k) * lh + kCodeTopPadding;
    Color number = c.text_faint;
    // Selection takes precedence over a search hit, and the current hit is tinted more strongly
    // than the others.
    if (sel && sel->first <= line && line <= sel->second) {
      p.rect(0, y, r, lh, c.selection);
      number = c.text;
    } else if (is_hit(line)) {
      p.rect(0, y, r, lh,
             with_alpha(c.yellow, view.current_hit && *view.current_hit == line ? 0.3f : 0.14f));
      number = c.text;
    }
    // Lines are counted from 0 but shown from 1. The label is plain digits, so its byte size is
    // also its width in columns, which aligns it to the right.
    const std::string label = std::to_string(line + 1);
    p.text(label, g.numbers_end - static_cast<float>(label.size()) * a, y, a, label.size(), number,
           FontStyle::Regular);
    const std::string_view shown = lines.display(line);
    if (lines.has_spans(line)) {
      for (const CodeSpan& s : lines.spans(line)) {
        if (!usable_span(shown, s)) continue;
        const std::size_t before = char_count(shown.substr(0, s.start));
        // Spans are expected from left to right: the first one starting past the visible columns
        // ends the line. Where a line has spans, only the text inside them is drawn.
        if (before >= g.visible_columns) break;
        p.text(shown.substr(s.start, s.end - s.start), g.gutter + static_cast<float>(before) * a, y,
               a, g.visible_columns - before, c.code[std::min<std::uint8_t>(s.slot, 9)],
               font_style(s.bold, s.italic));
      }
    } else if (!blank(shown)) {
      p.text(shown, g.gutter, y, a, g.visible_columns, c.text, FontStyle::Regular);
    }
  }

  p.rect(g.separator, 0, 1, height, c.border);
  // Painted after the text, so that the minimap panel covers any glyph reaching past the text
  // area.
  p.rect(r, 0, kMinimapWidth, height, c.bg_1);
  p.rect(r, 0, 1, height, c.border);

  const std::uint64_t first = minimap_first_line(height, n, t, v);
  // Rounded up, unlike the capacity, so an odd height also fills its last half row: 401 pixels
  // give 201 rows.
  const auto minimap_rows = static_cast<std::uint64_t>(std::ceil(height * 0.5f));
  for (std::uint64_t i = 0; i < minimap_rows; ++i) {
    const std::uint64_t line = first + i;
    if (line >= n) break;
    const float y = 2.0f * static_cast<float>(i);
    if (is_hit(line)) p.rect(r + 1, y, 83, 2, with_alpha(c.yellow, 0.55f));
    const std::string_view shown = lines.display(line);
    if (lines.has_spans(line)) {
      for (const CodeSpan& s : lines.spans(line)) {
        if (!usable_span(shown, s)) continue;
        const std::string_view piece = shown.substr(s.start, s.end - s.start);
        const std::size_t lead = piece.find_first_not_of(' ');
        // `lead` is a byte offset, but only spaces come before it, so it equals a character count
        // and can be added to one.
        const std::size_t pos = char_count(shown.substr(0, s.start)) +
                                (lead == std::string_view::npos ? piece.size() : lead);
        const std::size_t q = char_count(base::trim_unicode_space(piece));
        if (q == 0 || pos > 100) continue;
        // Bars stop after column 100: a piece of 30 characters at column 90 is cut to 11, or 8.25
        // pixels. The check above keeps `101 - pos` from wrapping.
        p.rect(r + 5 + 0.75f * static_cast<float>(pos), y,
               0.75f * static_cast<float>(std::min<std::size_t>(101 - pos, q)), 1.5f,
               with_alpha(c.code[std::min<std::uint8_t>(s.slot, 9)], 0.8f));
      }
    } else {
      // On a line of only spaces npos becomes the line's size; the trimmed length is then 0 and
      // the line is skipped. An indent of 4 before 6 characters gives a bar 4.5 wide, starting 3
      // pixels in.
      const std::size_t lead = std::min(shown.find_first_not_of(' '), shown.size());
      std::string_view trimmed = shown;
      while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
        trimmed.remove_suffix(1);
      const std::size_t total = char_count(trimmed);
      const std::size_t q = total > lead ? total - lead : 0;
      if (lead > 100 || q == 0) continue;
      p.rect(r + 5 + 0.75f * static_cast<float>(lead), y,
             0.75f * static_cast<float>(std::min<std::size_t>(101 - lead, q)), 1.5f,
             with_alpha(c.text, 0.45f));
    }
  }

  const auto [box_y, box_h] = minimap_box(height, n, t, v);
  p.rect(r + 1, box_y, 83, box_h, with_alpha(c.accent, 0.1f));
  const Color edge = with_alpha(c.accent, 0.5f);
  const float x0 = r + 1.5f, y0 = box_y + 0.5f, w = 82, h = box_h - 1;
  // The outline, 1 wide, centred on the rectangle's edges.
  p.rect(x0 - 0.5f, y0 - 0.5f, w + 1, 1, edge);
  // The sides begin below the top edge and end above this one, so no corner is painted twice; with
  // a half-transparent colour an overlap would show.
  p.rect(x0 - 0.5f, y0 + h - 0.5f, w + 1, 1, edge);
  p.rect(x0 - 0.5f, y0 + 0.5f, 1, h - 1, edge);
  p.rect(x0 + w - 0.5f, y0 + 0.5f, 1, h - 1, edge);
}

void code_view_update(const CodeView& view, CodeViewState& state, const Rect& bounds,
                      const CanvasInput& in, CodeViewOutput& out) {
  using Kind = CodeViewAction::Kind;
  const float h = bounds.height;
  const float lh = line_height_for(view.font_size);
  const float r = std::max(0.0f, bounds.width - kMinimapWidth);
  const std::uint64_t n = view.lines ? view.lines->count() : 0;
  const std::uint64_t t = view.top_line, v = view.visible_rows;
  const auto line_at = [&](float dy) {
    // Points above the first row count as row 0. The finite check below keeps a zero line height
    // from reaching the integer cast.
    const float k = std::max((dy - kCodeTopPadding) / lh, 0.0f);
    const std::uint64_t line = t + static_cast<std::uint64_t>(std::isfinite(k) ? k : 0.0f);
    return n == 0 ? 0 : std::min(line, n - 1);
  };
  switch (in.kind) {
    case CanvasInput::Kind::ModifiersChanged:
      state.shift = in.modifiers.shift;
      break;
    case CanvasInput::Kind::Redraw: {
      const std::uint64_t fit = code_rows_fit(h, view.font_size);
      // Reported on each redraw until the view's visible_rows agrees with the height.
      if (fit != v) out.action = CodeViewAction{Kind::RowsFit, 0, 0, fit};
      break;
    }
    case CanvasInput::Kind::Moved:
      if (!in.pointer) break;
      // Neither drag checks the bounds, so it goes on when the pointer leaves the view.
      if (state.minimap_drag) {
        const float f = (in.pointer->y - bounds.y) / std::max(h, 1.0f);
        CodeViewAction a{Kind::MinimapDragged};
        a.fraction = std::clamp(f, 0.0f, 1.0f);
        out.action = a;
        out.captured = true;
      } else if (state.selecting) {
        const float dy = in.pointer->y - bounds.y;
        std::uint64_t line;
        // Within 8 pixels of the top or bottom edge, the drag names the line just outside the
        // view, so the selection can grow past what is shown. The lower one can equal or exceed
        // the line count, as only line_at limits its result.
        if (dy < 8)
          line = t > 0 ? t - 1 : 0;
        else if (dy > h - 8)
          line = t + v;
        else
          line = line_at(dy);
        CodeViewAction a{Kind::LineDragged};
        a.line = line;
        out.action = a;
        out.captured = true;
      }
      break;
    case CanvasInput::Kind::Pressed: {
      if (in.button != PointerButton::Left || !inside(bounds, in.pointer)) break;
      const float dx = in.pointer->x - bounds.x, dy = in.pointer->y - bounds.y;
      CodeViewAction a;
      if (dx >= r) {
        state.minimap_drag = true;
        a.kind = Kind::MinimapPressed;
        a.line = minimap_line_at(h, dy, n, t, v);
      } else {
        state.selecting = true;
        a.kind = Kind::LinePressed;
        a.line = line_at(dy);
        // Shift comes from the last ModifiersChanged event, not from the press itself.
        a.extend = state.shift;
      }
      out.action = a;
      out.captured = true;
      break;
    }
    case CanvasInput::Kind::Released:
      // A release anywhere ends the drag, but it is captured only if the drag began here.
      if (in.button == PointerButton::Left && (state.selecting || state.minimap_drag)) {
        state.selecting = state.minimap_drag = false;
        out.captured = true;
      }
      break;
    case CanvasInput::Kind::Wheel: {
      if (!inside(bounds, in.pointer)) break;
      const std::int32_t rows = wheel_lines(in.wheel_delta, in.wheel_in_pixels, lh);
      if (rows != 0) {
        CodeViewAction a{Kind::ScrollBy};
        a.rows = rows;
        out.action = a;
      }
      // Captured even when the movement amounts to no whole line.
      out.captured = true;
      break;
    }
  }
  if (!out.redraw) {
    const CursorIcon icon = code_view_cursor(bounds, in.pointer);
    // A redraw records the icon for the current pointer position; other events ask for a redraw
    // only when the icon differs from it. Before the first redraw there is nothing to compare.
    if (in.kind == CanvasInput::Kind::Redraw)
      state.last_interaction = icon;
    else if (state.last_interaction && *state.last_interaction != icon)
      out.redraw = true;
  }
}

CursorIcon code_view_cursor(const Rect& bounds, std::optional<Point> pointer) {
  if (!inside(bounds, pointer)) return CursorIcon::Default;
  // Must match the border used for painting and presses, so that the hand appears exactly where a
  // press goes to the minimap.
  const float r = std::max(0.0f, bounds.width - kMinimapWidth);
  return pointer->x - bounds.x < r ? CursorIcon::Text : CursorIcon::Hand;
}

}  // namespace brisklane::ui
