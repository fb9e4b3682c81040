/*
 * Draws shapes and text into the draw list of ImGui's current window, and tests the pointer
 * against rectangles in the same screen coordinates. begin_root opens the window that takes the
 * drawing until another one is begun inside it, and end_root closes it. Clips and ids are stacks
 * shared with whatever else draws in the frame, so a push needs its pop.
 */
#include "ui/paint.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace brisklane::ui::paint {
namespace {

// ImGui also multiplies the alpha by its current style alpha, so a faded style fades what is drawn
// through here.
ImU32 u32(Color c) {
  return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a));
}

}  // namespace

Size measure_text(FontFace face, float size, std::string_view text) {
  const ImFont* font = face_font(face, size, text);
  const ImVec2 s = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  // Lines are `size` apart, but the last one's descenders (an underscore)
  // reach below that: the text's box holds them, or a clip at it cuts them.
  const float scale = size / std::max(1.0f, font->FontSize);
  // ImGui's Descent is negative, so the difference is the full glyph height. At size 16 with scale
  // 1, Ascent 15 and Descent -4 give 19 - 16 = 3 extra pixels, added once and not for each line.
  const float below = std::max(0.0f, (font->Ascent - font->Descent) * scale - size);
  return {s.x, s.y + std::ceil(below)};
}

void fill(const Rect& r, Color c, float radius) {
  if (c.a <= 0) return;
  ImGui::GetWindowDrawList()->AddRectFilled({r.x, r.y}, {r.x + r.width, r.y + r.height}, u32(c),
                                            radius);
}

void stroke(const Rect& r, Color c, float radius, float width) {
  if (c.a <= 0 || width <= 0) return;
  // The stroke lies inside the rectangle.
  const float h = width / 2;
  // ImGui centres a line on its path, so the path moves in by half the width and the corner radius
  // shrinks with it: x 10, width 100 and a stroke of 2 pass 11 and 109, and a radius of 4 becomes
  // 3.
  ImGui::GetWindowDrawList()->AddRect({r.x + h, r.y + h}, {r.x + r.width - h, r.y + r.height - h},
                                      u32(c), std::max(0.0f, radius - h), 0, width);
}

void text(float x, float y, FontFace face, float size, Color c, std::string_view s) {
  ImGui::GetWindowDrawList()->AddText(face_font(face, size, s), size, {x, y}, u32(c), s.data(),
                                      s.data() + s.size());
}

void fill_quads(const std::vector<std::array<Point, 4>>& quads, Color c) {
  if (c.a <= 0 || quads.empty()) return;
  ImDrawList* list = ImGui::GetWindowDrawList();
  // The draw list is shared with everything drawn later in the window, so its flags are put back
  // after the loop; otherwise later fills would lose their smooth edges.
  const ImDrawListFlags flags = list->Flags;
  list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
  const ImU32 col = u32(c);
  for (const auto& q : quads) {
    list->AddQuadFilled({q[0].x, q[0].y}, {q[1].x, q[1].y}, {q[2].x, q[2].y}, {q[3].x, q[3].y},
                        col);
  }
  list->Flags = flags;
}

// The line stays open: the last point is not joined to the first, and fewer than two points draw
// nothing.
void polyline(const std::vector<Point>& points, Color c, float width) {
  if (c.a <= 0 || width <= 0 || points.size() < 2) return;
  std::vector<ImVec2> v;
  v.reserve(points.size());
  for (Point p : points) v.push_back({p.x, p.y});
  ImGui::GetWindowDrawList()->AddPolyline(v.data(), static_cast<int>(v.size()), u32(c),
                                          ImDrawFlags_None, width);
}

void fill_circle(Point centre, float radius, Color c) {
  if (c.a <= 0 || radius <= 0) return;
  ImGui::GetWindowDrawList()->AddCircleFilled({centre.x, centre.y}, radius, u32(c));
}

std::optional<Point> pointer_over(const Rect& r) {
  if (r.width <= 0 || r.height <= 0) return std::nullopt;
  if (!ImGui::IsMouseHoveringRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, true)) {
    return std::nullopt;
  }
  const ImVec2 m = ImGui::GetIO().MousePos;
  // With `r` at 100,40 and the pointer at 130,45 the answer is 30,5.
  return Point{m.x - r.x, m.y - r.y};
}

void push_clip(const Rect& r) {
  // The final `true` intersects with the clip already in force, so a nested clip can only shrink
  // the visible area.
  ImGui::GetWindowDrawList()->PushClipRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, true);
}
void pop_clip() {
  ImGui::GetWindowDrawList()->PopClipRect();
}
Rect clip_rect() {
  const ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min = list->GetClipRectMin();
  const ImVec2 max = list->GetClipRectMax();
  return {min.x, min.y, std::max(0.0f, max.x - min.x), std::max(0.0f, max.y - min.y)};
}

void push_id(int n) {
  ImGui::PushID(n);
}
void push_id(std::string_view s) {
  ImGui::PushID(s.data(), s.data() + s.size());
}
void pop_id() {
  ImGui::PopID();
}

Interaction button(std::string_view id, const Rect& r, bool on_press) {
  Interaction out;
  // ImGui asserts on an invisible button without a size, so an empty area answers with everything
  // false.
  if (r.width <= 0 || r.height <= 0) return out;
  ImGui::SetCursorScreenPos({r.x, r.y});
  // The id goes in as a begin and end pair because a string_view need not be null-terminated,
  // which the button's own label must be.
  ImGui::PushID(id.data(), id.data() + id.size());
  out.clicked = ImGui::InvisibleButton("##b", {r.width, r.height},
                                       on_press ? ImGuiButtonFlags_PressedOnClick : 0);
  // ImGui reports a double click only in the frame of the second press, so it can coincide with
  // `clicked` only when clicking happens on the press.
  out.double_clicked =
      on_press && out.clicked && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  ImGui::PopID();
  // These ask about the last item submitted, so no other widget may come between the button and
  // them; popping the id does not matter.
  out.hovered = ImGui::IsItemHovered();
  out.held = ImGui::IsItemActive();
  return out;
}

}  // namespace brisklane::ui::paint

namespace brisklane::ui::paint {

void begin_root(Size display) {
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({display.width, display.height});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::Begin("##brisklane", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
  // Begin has already copied these values into the window, so popping them here keeps them from
  // windows begun inside it.
  ImGui::PopStyleVar(3);
}

void end_root() {
  ImGui::End();
}

}  // namespace brisklane::ui::paint
