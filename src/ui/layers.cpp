#include "ui/layers.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace brisklane::ui::layers {

void begin_layer(std::string_view id, const Rect& r) {
  ImGui::SetCursorScreenPos({r.x, r.y});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0);
  const std::string name(id.empty() ? std::string_view("layer") : id);
  ImGui::BeginChild(name.c_str(), {std::max(1.0f, r.width), std::max(1.0f, r.height)}, false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                        ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoDecoration |
                        ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleVar(2);
}

void end_layer() {
  ImGui::EndChild();
}

namespace {

bool press_area(const char* id, const Rect& r) {
  if (r.width <= 0 || r.height <= 0) return false;
  ImGui::SetCursorScreenPos({r.x, r.y});
  return ImGui::InvisibleButton(id, {r.width, r.height});
}

}  // namespace

bool backdrop(const Rect& r) {
  return press_area("##backdrop", r);
}

bool block_pointer(const Rect& r) {
  // Only where no widget drawn before it has the pointer: the widgets inside
  // keep their presses.
  ImGuiContext& g = *GImGui;
  const ImGuiID id = ImGui::GetID("##block");
  if (g.HoveredId != 0 && g.HoveredId != id) return false;
  if (g.ActiveId != 0 && g.ActiveId != id) return false;
  press_area("##block", r);
  return ImGui::IsItemHovered();
}

bool pressed_in(const Rect& r) {
  if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left)) return false;
  if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return false;
  return ImGui::IsMouseHoveringRect({r.x, r.y}, {r.x + r.width, r.y + r.height});
}

bool pointer_moved() {
  const ImVec2 d = ImGui::GetIO().MouseDelta;
  return d.x != 0 || d.y != 0;
}

bool hovered_moved(const Rect& r) {
  if (!pointer_moved()) return false;
  if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return false;
  return ImGui::IsMouseHoveringRect({r.x, r.y}, {r.x + r.width, r.y + r.height});
}

void shadow(const Rect& r, Color c, float dx, float dy, float blur, float radius) {
  if (c.a <= 0 || blur < 0) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Rings from the outside in, each adding a little alpha: their sum
  // approaches the shadow colour near the card and fades over `blur`.
  const int steps = std::clamp(static_cast<int>(blur / 3), 1, 10);
  const float per = c.a / static_cast<float>(steps) * 0.6f;
  for (int i = 0; i < steps; ++i) {
    const float grow = blur / 2 * (1.0f - static_cast<float>(i) / static_cast<float>(steps));
    const ImVec2 a{r.x + dx - grow, r.y + dy - grow};
    const ImVec2 b{r.x + r.width + dx + grow, r.y + r.height + dy + grow};
    dl->AddRectFilled(a, b, ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, per)), radius + grow);
  }
}

}  // namespace brisklane::ui::layers
