/*
 * Runs one frame of the code canvas, input first and picture second. Toolkit input becomes canvas
 * events, fed one by one through code_view_update with the state remembered for this id, and the
 * actions they yield are collected in order. The view itself is const here, so an action shows
 * only once the caller has applied it. The quads come from the cache, repainted when stale.
 */
#include "ui/code_view_element.hpp"

#include <imgui.h>

#include <unordered_map>

#include "ui/canvas_glyphs.hpp"

namespace brisklane::ui {
namespace {

// Widget id to its input state; main thread only.
std::unordered_map<std::string, CodeViewState>& states() {
  static std::unordered_map<std::string, CodeViewState> s;
  return s;
}

}  // namespace

std::vector<CodeViewAction> run_code_view(const std::string& id, const CodeView& view,
                                          CodeViewCache& cache, const Rect& bounds) {
  std::vector<CodeViewAction> actions;
  if (bounds.width < 1 || bounds.height < 1) return actions;
  // Canvases with the same id share this state, so a drag carries over from frame to frame.
  CodeViewState& state = states()[id];
  const ImGuiIO& io = ImGui::GetIO();
  const std::optional<Point> p = toolkit_pointer();
  auto send = [&](CanvasInput in) {
    in.pointer = p;
    CodeViewOutput out;
    code_view_update(view, state, bounds, in, out);
    if (out.action) actions.push_back(*out.action);
  };
  // Goes ahead of the press below, so a shift-click within one frame is handled with shift already
  // down.
  if (io.KeyShift != state.shift) {
    CanvasInput in{CanvasInput::Kind::ModifiersChanged};
    in.modifiers.shift = io.KeyShift;
    send(in);
  }
  send({CanvasInput::Kind::Redraw});
  if (io.MouseDelta.x != 0 || io.MouseDelta.y != 0) send({CanvasInput::Kind::Moved});
  // Presses and the wheel over a layer above the canvas are that layer's;
  // releases always come, so a drag ends.
  const bool reachable = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  if (reachable && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) send({CanvasInput::Kind::Pressed});
  if (ImGui::IsMouseReleased(ImGuiMouseButton_Left)) send({CanvasInput::Kind::Released});
  if (reachable && io.MouseWheel != 0) {
    CanvasInput in{CanvasInput::Kind::Wheel};
    in.wheel_delta = io.MouseWheel;
    send(in);
  }

  // Position is left out: the list is relative to the widget's corner, so a move alone repaints
  // nothing.
  const CodeViewCache::Key key{bounds.width, bounds.height, view.font_size};
  const CanvasGlyphs g = canvas_glyphs();
  const bool own = g.cache && g.texture;
  // A grown or cleared atlas moved every glyph: cached UVs are stale.
  const bool stale =
      !cache.valid_for(key) || (own && cache.atlas_generation != g.cache->atlas().generation());
  if (stale) {
    if (own) {
      // Painting can itself add glyphs and change the atlas, spoiling quads already listed. If the
      // generation goes from 4 to 5, the second pass repaints with 5.
      for (int pass = 0; pass < 2; ++pass) {
        const std::uint64_t before = g.cache->atlas().generation();
        cache.list.clear();
        GlyphCacheSource source(*g.cache);
        paint_code_view(cache.list, source, view, bounds.width, bounds.height);
        if (g.cache->atlas().generation() == before) break;
      }
      cache.atlas_generation = g.cache->atlas().generation();
    } else {
      cache.list.clear();
      auto source = toolkit_glyphs();
      paint_code_view(cache.list, *source, view, bounds.width, bounds.height);
    }
    cache.key = key;
  }
  submit_quads(cache.list, bounds, own ? g.texture->id() : nullptr);
  if (p && bounds.contains(p->x, p->y)) {
    ImGui::SetMouseCursor(code_view_cursor(bounds, p) == CursorIcon::Hand
                              ? ImGuiMouseCursor_Hand
                              : ImGuiMouseCursor_TextInput);
  }
  return actions;
}

}  // namespace brisklane::ui
