/*
 * Runs the canvas state machine inside an ImGui frame: it turns the frame's modifiers, buttons,
 * motion and wheel into inputs in a fixed order, repaints the pane's cached quads if they are
 * stale, and submits them to the current window's draw list. Widget state and the atlas generation
 * of each drawing live in maps by pane id, so they last between frames until the pane is
 * forgotten. Glyphs come from the shared cache when both it and its texture are set, and from the
 * toolkit's font otherwise.
 */
#include "ui/terminal_canvas_element.hpp"

#include "ui/canvas_glyphs.hpp"

#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "ui/pointer_press.hpp"

namespace brisklane::ui {

namespace {

// Borrowed pointers: nothing here frees them, so they must stay valid until replaced or set to
// null.
struct Glyphs {
  GlyphCache* cache = nullptr;
  GlyphTexture* texture = nullptr;
};
Glyphs& glyphs() {
  static Glyphs g;
  return g;
}

// Pane id to the atlas generation its cached drawing's UVs belong to.
std::unordered_map<std::uint64_t, std::uint64_t>& drawn_generations() {
  static std::unordered_map<std::uint64_t, std::uint64_t> g;
  return g;
}

// Pane id to widget state; main thread only.
std::unordered_map<std::uint64_t, TerminalCanvasState>& states() {
  static std::unordered_map<std::uint64_t, TerminalCanvasState> s;
  return s;
}

// Glyphs from the toolkit's font atlas, for when no glyph cache is set.
class ToolkitGlyphs final : public GlyphSource {
 public:
  Glyph glyph(char32_t cp, FontStyle, float size, bool) override {
    ImFont* font = ImGui::GetFont();
    Glyph g;
    // ImWchar can be 16 bits wide, where a larger code point would be cut down to some other
    // character; an empty glyph is returned instead.
    if (!font || cp > 0xFFFF) return g;
    const ImFontGlyph* f = font->FindGlyph(static_cast<ImWchar>(cp));
    if (!f || !f->Visible) return g;
    const float k = font->FontSize > 0 ? size / font->FontSize : 1.0f;
    g.left = f->X0 * k;
    // Y0 counts down from the line's top, and this turns it into a height above a baseline `size`
    // pixels lower: a Y0 of 3 at size 14 and scale 1 gives 11.
    g.top = -f->Y0 * k + ascender(size);
    g.width = (f->X1 - f->X0) * k;
    g.height = (f->Y1 - f->Y0) * k;
    g.advance = f->AdvanceX * k;
    g.uv = {f->U0, f->V0, f->U1, f->V1};
    return g;
  }
  FontMetrics metrics(float size) override {
    FontMetrics m;
    m.size = size;
    m.ascender = ascender(size);
    m.descender = 0;
    return m;
  }
  UvRect white() override {
    const ImVec2 w = ImGui::GetIO().Fonts->TexUvWhitePixel;
    // A rectangle without area: all corners sample the same white texel, so a fill shows its plain
    // vertex colour.
    return {w.x, w.y, w.x, w.y};
  }

 private:
  // The toolkit places glyphs from the line's top; measure from there.
  static float ascender(float size) { return size; }
};

std::optional<Point> pointer() {
  const ImVec2 p = ImGui::GetIO().MousePos;
  // ImGui puts the mouse at -FLT_MAX when there is none. Half of that is a tolerant limit no real
  // position reaches.
  if (p.x <= -FLT_MAX / 2 || p.y <= -FLT_MAX / 2) return std::nullopt;
  return Point{p.x, p.y};
}

void submit(const DrawList& list, const Rect& bounds, void* texture) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const bool own = texture != nullptr;
  if (own) dl->PushTextureID(reinterpret_cast<ImTextureID>(texture));
  // The reservation must match what is written: each PrimRectUV call fills six indices and four
  // vertices. The texture is pushed first, so that the quads land in a draw command that uses it.
  dl->PrimReserve(static_cast<int>(list.quads.size() * 6), static_cast<int>(list.quads.size() * 4));
  for (const DrawQuad& q : list.quads) {
    dl->PrimRectUV({bounds.x + q.x0, bounds.y + q.y0}, {bounds.x + q.x1, bounds.y + q.y1},
                   {q.uv.u0, q.uv.v0}, {q.uv.u1, q.uv.v1}, q.color);
  }
  if (own) dl->PopTextureID();
}

}  // namespace

void set_terminal_glyphs(GlyphCache* cache, GlyphTexture* texture) {
  glyphs() = {cache, texture};
}

CanvasGlyphs canvas_glyphs() {
  return {glyphs().cache, glyphs().texture};
}

std::unique_ptr<GlyphSource> toolkit_glyphs() {
  return std::make_unique<ToolkitGlyphs>();
}

std::optional<Point> toolkit_pointer() {
  return pointer();
}

void submit_quads(const DrawList& list, const Rect& bounds, void* texture) {
  submit(list, bounds, texture);
}

// Call this when a pane is gone; otherwise its entries stay, and a pane reusing the id would
// inherit its selection and pressed button.
void forget_terminal_canvas(std::uint64_t pane_id) {
  states().erase(pane_id);
  drawn_generations().erase(pane_id);
}

// Call once per frame with the pane's window current, since hovering, clicks and the draw list all
// refer to that window and frame.
std::vector<CanvasAction> run_terminal_canvas(const TerminalCanvas& canvas, const GridSource& grid,
                                              CanvasCache& cache, const Rect& bounds) {
  CanvasOutput out;
  // A pane under one pixel takes no input and asks for no resize, so a collapsed layout does not
  // shrink the program's grid.
  if (bounds.width < 1 || bounds.height < 1) return {};
  TerminalCanvasState& state = states()[canvas.pane_id];
  const ImGuiIO& io = ImGui::GetIO();
  const auto p = pointer();
  auto send = [&](CanvasInput in) {
    in.pointer = p;
    canvas_update(canvas, state, bounds, in, out);
  };

  Modifiers mods;
  mods.ctrl = io.KeyCtrl;
  mods.shift = io.KeyShift;
  mods.alt = io.KeyAlt;
  // Sent before the buttons, so a Ctrl+click within a single frame already finds Ctrl set.
  if (!(mods == state.modifiers)) {
    CanvasInput in{CanvasInput::Kind::ModifiersChanged};
    in.modifiers = mods;
    send(in);
  }
  send({CanvasInput::Kind::Redraw});
  const std::pair<int, PointerButton> buttons[] = {
      {ImGuiMouseButton_Left, PointerButton::Left},
      {ImGuiMouseButton_Right, PointerButton::Right},
      {ImGuiMouseButton_Middle, PointerButton::Middle},
  };
  // Presses and the wheel over a layer above the pane (a dialog's backdrop,
  // the palette) are that layer's; releases always come, so a drag ends.
  const bool reachable = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  // A press goes in where the button went down, before this frame's motion:
  // a quick drag starts its selection at the press, not where it got to.
  bool pressed_elsewhere = false;
  for (const auto& [b, which] : buttons) {
    if (reachable && ImGui::IsMouseClicked(b)) {
      CanvasInput in{CanvasInput::Kind::Pressed};
      in.button = which;
      in.clicks = static_cast<std::uint32_t>(std::max(1, ImGui::GetMouseClickedCount(b)));
      in.pointer = p;
      if (const auto at = button_press_position(b)) {
        in.pointer = Point{at->x, at->y};
        // The pointer has left the press point, so a move must follow even if this frame's delta
        // is zero; otherwise the selection would stay at its start.
        pressed_elsewhere = !p || p->x != at->x || p->y != at->y;
      }
      // Called directly because `send` would overwrite the press position with the current
      // pointer.
      canvas_update(canvas, state, bounds, in, out);
    }
  }
  if (io.MouseDelta.x != 0 || io.MouseDelta.y != 0 || pressed_elsewhere)
    send({CanvasInput::Kind::Moved});
  // Releases follow the motion, so a selection reaches its last cell before it ends.
  for (const auto& [b, which] : buttons) {
    if (ImGui::IsMouseReleased(b)) {
      CanvasInput in{CanvasInput::Kind::Released};
      in.button = which;
      send(in);
    }
  }
  if (reachable && io.MouseWheel != 0) {
    CanvasInput in{CanvasInput::Kind::Wheel};
    in.wheel_delta = io.MouseWheel;
    send(in);
  }

  // The key leaves out the grid's contents and the mark colours; a caller that changes those must
  // clear the cache to have them painted.
  const CanvasCache::Key key{bounds.width,     bounds.height,     canvas.focused,
                             canvas.font_size, canvas.cell_width, canvas.cell_height};
  Glyphs& g = glyphs();
  const bool own_glyphs = g.cache && g.texture;
  // A grown or cleared atlas moved every glyph: cached UVs are stale.
  bool stale = !cache.valid_for(key);
  if (own_glyphs) {
    auto drawn = drawn_generations().find(canvas.pane_id);
    // A pane without an entry has no recorded drawing from this atlas, so it is painted even if
    // the key matches.
    stale = stale || drawn == drawn_generations().end() ||
            drawn->second != g.cache->atlas().generation();
  }
  if (stale) {
    const PaintGrid painted = grid ? grid() : PaintGrid{};
    const CellMetrics metrics{canvas.font_size, canvas.cell_width, canvas.cell_height};
    if (own_glyphs) {
      // A pass that grows the atlas is drawn again; the second finds every
      // glyph cached.
      for (int pass = 0; pass < 2; ++pass) {
        const std::uint64_t before = g.cache->atlas().generation();
        cache.list.clear();
        GlyphCacheSource source(*g.cache);
        paint_terminal(cache.list, source, painted, metrics, bounds.width, bounds.height,
                       canvas.focused, canvas.mark_colors);
        // If the generation moves from 3 to 4 during a pass, quads painted before the change hold
        // coordinates of the old layout, so the list is built again.
        if (g.cache->atlas().generation() == before) break;
      }
      drawn_generations()[canvas.pane_id] = g.cache->atlas().generation();
    } else {
      cache.list.clear();
      ToolkitGlyphs source;
      paint_terminal(cache.list, source, painted, metrics, bounds.width, bounds.height,
                     canvas.focused, canvas.mark_colors);
    }
    cache.key = key;
  }
  // A null texture keeps the one already bound in the draw list, the font atlas by default, which
  // the toolkit glyphs' coordinates refer to.
  submit(cache.list, bounds, own_glyphs ? g.texture->id() : nullptr);
  if (auto underline = hovered_link_underline(canvas, state)) {
    ImGui::GetWindowDrawList()->AddRectFilled(
        {bounds.x + underline->x, bounds.y + underline->y},
        {bounds.x + underline->x + underline->width, bounds.y + underline->y + underline->height},
        pack_color(canvas.link_underline));
  }
  // Outside the pane the cursor is left alone, so other widgets keep theirs.
  if (p && bounds.contains(p->x, p->y)) {
    switch (canvas_cursor(canvas, state, bounds, p)) {
      case CursorIcon::Hand:
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        break;
      case CursorIcon::Text:
        ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
        break;
      case CursorIcon::Default:
        break;
    }
  }
  // `actions` is a member of a local, which a plain return would copy.
  return std::move(out.actions);
}

}  // namespace brisklane::ui
