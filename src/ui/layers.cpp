#include "ui/layers.hpp"

#include "ui/widget_ops.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

std::vector<ImRect>& scroll_clips() {
  static std::vector<ImRect> clips;
  return clips;
}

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

void tooltip(const Rect& r, std::string_view text) {
  if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return;
  if (!ImGui::IsMouseHoveringRect({r.x, r.y}, {r.x + r.width, r.y + r.height})) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::EndTooltip();
}

void hand_cursor() {
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

void resize_cursor(bool horizontal) {
  ImGui::SetMouseCursor(horizontal ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
}

namespace {

// Keyed by the id text alone, so the offset survives other changes of the tree.
ImGuiID scroll_key(const std::string& name) {
  return ImHashStr(name.c_str(), 0, 0x5c011);
}

}  // namespace

float kept_scroll_offset(std::string_view id) {
  ImGuiWindow* root = ImGui::FindWindowByName("##brisklane");
  return root ? root->StateStorage.GetFloat(scroll_key(std::string(id)), 0.0f) : 0.0f;
}

float begin_scroll(std::string_view id, const Rect& viewport, float content_extent, bool horizontal,
                   float bar_width, const LocateInContent& locate) {
  const std::string name(id.empty() ? std::string_view("scroll") : id);
  const ImGuiID key = scroll_key(name);
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const float view = horizontal ? viewport.width : viewport.height;
  const float max_offset = std::max(0.0f, content_extent - view);
  float offset = storage->GetFloat(key, 0.0f);

  if (WidgetOps* ops = WidgetOps::current()) {
    const WidgetOps::Pending pending = ops->visit(name, false, false);
    if (pending.snap)
      offset = std::clamp(horizontal ? pending.snap->first : pending.snap->second, 0.0f, 1.0f) *
               max_offset;
    if (!pending.keep.empty() && locate) {
      if (const auto span = locate(pending.keep)) {
        if (span->second - offset > view) offset = span->second - view;
        if (span->first < offset) offset = span->first;
      }
    }
  }
  const ImGuiIO& io = ImGui::GetIO();
  const bool over =
      ImGui::IsWindowHovered() &&
      ImGui::IsMouseHoveringRect({viewport.x, viewport.y},
                                 {viewport.x + viewport.width, viewport.y + viewport.height});
  if (over && max_offset > 0) {
    // A vertical wheel moves a sideways strip too: most mice have no other.
    const float wheel =
        horizontal ? (io.MouseWheelH != 0 ? -io.MouseWheelH : io.MouseWheel) : io.MouseWheel;
    offset -= wheel * 48.0f;
  }

  if (!horizontal && bar_width > 0 && max_offset > 0 && view > 0) {
    const Rect track{viewport.x + viewport.width - bar_width, viewport.y, bar_width,
                     viewport.height};
    const float thumb_h = std::max(16.0f, view * view / content_extent);
    ImGui::PushID(static_cast<int>(key));
    ImGui::SetCursorScreenPos({track.x, track.y});
    ImGui::InvisibleButton("##bar", {track.width, std::max(1.0f, track.height)});
    const bool held = ImGui::IsItemActive();
    const bool hot = held || ImGui::IsItemHovered();
    ImGui::PopID();
    if (held && view > thumb_h)
      offset += io.MouseDelta.y * max_offset / std::max(1.0f, view - thumb_h);
    offset = std::clamp(offset, 0.0f, max_offset);
    const float thumb_y = track.y + (view - thumb_h) * (offset / max_offset);
    const ImGuiCol col = held  ? ImGuiCol_ScrollbarGrabActive
                         : hot ? ImGuiCol_ScrollbarGrabHovered
                               : ImGuiCol_ScrollbarGrab;
    ImGui::GetWindowDrawList()->AddRectFilled({track.x, thumb_y},
                                              {track.x + track.width, thumb_y + thumb_h},
                                              ImGui::GetColorU32(col), bar_width / 2);
  }
  offset = std::clamp(offset, 0.0f, max_offset);
  storage->SetFloat(key, offset);
  // Clip the window's rectangle too, so that items scrolled out of view take
  // no pointer input. The element layer clips only its draw list, so the
  // window's own rectangle is saved and put back as it was.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  scroll_clips().push_back(window->ClipRect);
  ImRect clip(viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height);
  clip.ClipWithFull(window->ClipRect);
  window->ClipRect = clip;
  window->DrawList->PushClipRect(clip.Min, clip.Max, false);
  return offset;
}

bool scroll_report_changed(std::string_view id, float offset, float view, float content) {
  std::string name(id.empty() ? std::string_view("scroll") : id);
  name += "#reported";
  const ImGuiID key = ImHashStr(name.c_str(), 0, 0x5c011);
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const float values[] = {offset, view, content};
  bool changed = storage->GetInt(key, 0) == 0;
  for (int i = 0; i < 3; ++i)
    changed = changed || storage->GetFloat(key + 1 + static_cast<ImGuiID>(i), -1.0f) != values[i];
  if (!changed) return false;
  storage->SetInt(key, 1);
  for (int i = 0; i < 3; ++i) storage->SetFloat(key + 1 + static_cast<ImGuiID>(i), values[i]);
  return true;
}

void end_scroll() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DrawList->PopClipRect();
  if (!scroll_clips().empty()) {
    window->ClipRect = scroll_clips().back();
    scroll_clips().pop_back();
  }
}

Drag drag_handle(std::string_view id, const Rect& grab) {
  Drag d;
  if (grab.width <= 0 || grab.height <= 0) return d;
  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::SetCursorScreenPos({grab.x, grab.y});
  ImGui::InvisibleButton("##grab", {grab.width, grab.height});
  d.hovered = ImGui::IsItemHovered();
  d.held = ImGui::IsItemActive();
  ImGui::PopID();
  const ImGuiIO& io = ImGui::GetIO();
  d.moved = d.held && (io.MouseDelta.x != 0 || io.MouseDelta.y != 0);
  d.x = io.MousePos.x;
  d.y = io.MousePos.y;
  return d;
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
