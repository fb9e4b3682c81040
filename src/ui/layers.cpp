/*
 * Builds layers, tooltips, scroll viewports, drag handles and shadows on Dear ImGui. Everything
 * works on the current window in immediate mode, so calls are repeated each frame and their order
 * decides which widget gets the pointer. Scroll offsets live in the window's state storage under a
 * hash of the id: a begin call reads the offset, applies requests, wheel and bar drag, stores it
 * clamped and narrows the clip until end_scroll. Each begin call needs its matching end in the
 * same window, as the saved clips form one shared stack.
 */
#include "ui/layers.hpp"

#include "ui/fonts.hpp"
#include "ui/paint.hpp"
#include "ui/text_wrap.hpp"
#include "ui/widget_ops.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisklane::ui::layers {

// Opens a child window as a layer. The name is copied because ImGui wants a terminated string,
// which a view does not promise. Layers with an empty id in the same parent share the name "layer"
// and so one child window.
void begin_layer(std::string_view id, const Rect& r) {
  ImGui::SetCursorScreenPos({r.x, r.y});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0);
  const std::string name(id.empty() ? std::string_view("layer") : id);
  // ImGui reads a child size of 0 as the remaining space and a negative one as a distance from the
  // far edge, so an empty rectangle is raised to 1 here.
  ImGui::BeginChild(name.c_str(), {std::max(1.0f, r.width), std::max(1.0f, r.height)}, false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                        ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoDecoration |
                        ImGuiWindowFlags_NoSavedSettings);
  // The child took its padding and border on opening; popping now keeps the two overrides away
  // from the widgets inside it.
  ImGui::PopStyleVar(2);
}

// Needed after every begin_layer, even when the child is clipped away, as ImGui requires EndChild
// whatever BeginChild returned.
void end_layer() {
  ImGui::EndChild();
}

namespace {

// One stack for nested viewports: push_scroll_clip adds the window's former clip and end_scroll
// takes the latest one back.
std::vector<ImRect>& scroll_clips() {
  static std::vector<ImRect> clips;
  return clips;
}

// True on the frame the button is released over an area it was pressed in. ImGui asserts on a
// button of zero size, hence the early return.
bool press_area(const char* id, const Rect& r) {
  if (r.width <= 0 || r.height <= 0) return false;
  ImGui::SetCursorScreenPos({r.x, r.y});
  return ImGui::InvisibleButton(id, {r.width, r.height});
}

}  // namespace

bool backdrop(const Rect& r) {
  return press_area("##backdrop", r);
}

// Call it after the widgets it lies behind, because HoveredId tells only of widgets already
// submitted this frame.
bool block_pointer(const Rect& r) {
  // Only where no widget drawn before it has the pointer: the widgets inside
  // keep their presses.
  ImGuiContext& g = *GImGui;
  // Resolved in the same id scope as the button below, so the block recognises itself as the
  // hovered or active item and is not put off by its own press.
  const ImGuiID id = ImGui::GetID("##block");
  if (g.HoveredId != 0 && g.HoveredId != id) return false;
  if (g.ActiveId != 0 && g.ActiveId != id) return false;
  press_area("##block", r);
  return ImGui::IsItemHovered();
}

// Tests the press itself, without submitting an item, so it takes nothing from the widgets there.
// The flag lets the press count even when a widget has just become active through it. The
// rectangle is also cut by the window's clip, so parts scrolled out of a viewport do not answer.
bool pressed_in(const Rect& r) {
  if (!ImGui::IsMouseClicked(ImGuiMouseButton_Left)) return false;
  if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return false;
  return ImGui::IsMouseHoveringRect({r.x, r.y}, {r.x + r.width, r.y + r.height});
}

bool pointer_moved() {
  const ImVec2 d = ImGui::GetIO().MouseDelta;
  return d.x != 0 || d.y != 0;
}

// Hover counts only on frames where the pointer moves, so content that slides under a resting
// pointer does not trigger it.
bool hovered_moved(const Rect& r) {
  if (!pointer_moved()) return false;
  if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return false;
  return ImGui::IsMouseHoveringRect({r.x, r.y}, {r.x + r.width, r.y + r.height});
}

namespace {

// The last tooltip drawn, stamped with its context and frame. The stamp makes it stale as soon as
// the next frame starts, so nothing has to clear it; comparing the context as well keeps an equal
// frame count in another context from matching.
struct Shown {
  ImGuiContext* context = nullptr;
  int frame = -1;
  ShownTooltip tooltip;
  bool now() const {
    return context == ImGui::GetCurrentContext() && frame == ImGui::GetFrameCount();
  }
};
Shown& shown() {
  static Shown s;
  return s;
}

// GetColorU32 also multiplies in the style's global alpha.
ImU32 u32(Color c) {
  return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a));
}

}  // namespace

// Draws at most one tooltip per frame: the first call whose rectangle holds the pointer records
// itself in shown(), and later calls return early. Text is wrapped, measured, placed and then
// painted.
void tooltip(const Rect& r, std::string_view text, const TooltipStyle& style) {
  if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return;
  if (!ImGui::IsMouseHoveringRect({r.x, r.y}, {r.x + r.width, r.y + r.height})) return;
  // Elements draw inside out: the innermost one under the pointer has it.
  if (shown().now()) return;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const Padding& pad = style.padding;
  // Padding comes off this width before wrapping: a display of 800 with margin 8 allows 784, a
  // max_width of 300 lowers that to 300, and paddings of 6 leave 288 for the text.
  float widest_box = display.x - 2 * style.margin;
  if (style.max_width) widest_box = std::min(widest_box, *style.max_width);
  auto measure = [&](std::string_view s) {
    return paint::measure_text(style.font, style.text_size, s);
  };
  const auto lines = wrap_lines(text, std::max(1.0f, widest_box - pad.left - pad.right),
                                [&](std::string_view s) { return measure(s).width; });
  ShownTooltip t;
  float widest = 0;
  for (const TextLine& l : lines) {
    t.lines.emplace_back(text.substr(l.begin, l.size));
    widest = std::max(widest, measure(t.lines.back()).width);
  }
  // The height is measured on the wrapped lines joined together, so that it covers all of them at
  // once.
  std::string joined;
  for (std::size_t i = 0; i < t.lines.size(); ++i) joined += (i ? "\n" : "") + t.lines[i];
  const Size box{widest + pad.left + pad.right, measure(joined).height + pad.top + pad.bottom};
  t.box = place_tooltip(r, box, style, {display.x, display.y});

  // Above every window and layer of the frame.
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const Rect& b = t.box;
  if (style.background.a > 0)
    dl->AddRectFilled({b.x, b.y}, {b.x + b.width, b.y + b.height}, u32(style.background),
                      style.radius);
  if (style.border.a > 0 && style.border_width > 0) {
    // A stroke straddles its path, so the path is drawn in by half the width to keep the border
    // inside the box. The radius shrinks by the same amount.
    const float h = style.border_width / 2;
    dl->AddRect({b.x + h, b.y + h}, {b.x + b.width - h, b.y + b.height - h}, u32(style.border),
                std::max(0.0f, style.radius - h), 0, style.border_width);
  }
  float y = b.y + pad.top;
  for (const std::string& l : t.lines) {
    dl->AddText(face_font(style.font, style.text_size, l), style.text_size, {b.x + pad.left, y},
                u32(style.text), l.data(), l.data() + l.size());
    y += style.text_size;  // the toolkit's line step
  }
  // Recorded last, since `b` refers into `t` until the drawing is done.
  shown() = {ImGui::GetCurrentContext(), ImGui::GetFrameCount(), std::move(t)};
}

// Gives a copy, and only for a tooltip drawn earlier in the current frame.
std::optional<ShownTooltip> shown_tooltip() {
  if (!shown().now()) return std::nullopt;
  return shown().tooltip;
}

// ImGui resets the cursor at each new frame, so this has to be called on every frame that wants
// the hand.
void hand_cursor() {
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

void resize_cursor(bool horizontal) {
  ImGui::SetMouseCursor(horizontal ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
}

namespace {

ImGuiID scroll_key(std::string_view name) {
  // Keyed by the id text alone, so the offset survives other changes of the tree.
  const std::string s(name);
  // The fixed seed replaces the window's id stack. The storage is still per window, so equal ids
  // share an offset only within one window.
  return ImHashStr(s.c_str(), 0, 0x5c011);
}

// Without the flag used by pressed_in, an active item blocks this test, so the wheel does not
// scroll while something is held.
bool pointer_over(const Rect& r) {
  return ImGui::IsWindowHovered() &&
         ImGui::IsMouseHoveringRect({r.x, r.y}, {r.x + r.width, r.y + r.height});
}

// One axis of a viewport: the offset kept under `key` (0 … extent − view)
// moved by `wheel` steps and by a drag of the bar along `track` (none when
// `bar_width` is 0 or nothing overflows).
float scroll_axis(ImGuiID key, float offset, float view, float extent, float wheel, bool horizontal,
                  const Rect& track, float bar_width) {
  const float max_offset = std::max(0.0f, extent - view);
  // A positive wheel value moves towards the start, 48 units a step.
  if (max_offset > 0) offset -= wheel * 48.0f;
  if (bar_width > 0 && max_offset > 0 && view > 0) {
    // The thumb is to the view as the view is to the content: a view of 200 over 1000 gives 40,
    // and never less than 16.
    const float thumb = std::max(16.0f, view * view / extent);
    // Both axes name their button "##bar"; the key keeps the two ids apart.
    ImGui::PushID(static_cast<int>(key));
    ImGui::SetCursorScreenPos({track.x, track.y});
    ImGui::InvisibleButton("##bar", {std::max(1.0f, track.width), std::max(1.0f, track.height)});
    const bool held = ImGui::IsItemActive();
    const bool hot = held || ImGui::IsItemHovered();
    ImGui::PopID();
    const ImGuiIO& io = ImGui::GetIO();
    // The thumb's free travel stands for the whole offset range: with a view of 200, a thumb of 40
    // and a maximum of 800, one pixel of drag scrolls 5.
    if (held && view > thumb)
      offset += (horizontal ? io.MouseDelta.x : io.MouseDelta.y) * max_offset /
                std::max(1.0f, view - thumb);
    // Clamped before drawing so that the thumb stays within its travel; the division below relies
    // on max_offset being above 0.
    offset = std::clamp(offset, 0.0f, max_offset);
    const float at = (view - thumb) * (offset / max_offset);
    const ImVec2 a = horizontal ? ImVec2{track.x + at, track.y} : ImVec2{track.x, track.y + at};
    const ImVec2 b = horizontal ? ImVec2{a.x + thumb, track.y + track.height}
                                : ImVec2{track.x + track.width, a.y + thumb};
    const ImGuiCol col = held  ? ImGuiCol_ScrollbarGrabActive
                         : hot ? ImGuiCol_ScrollbarGrabHovered
                               : ImGuiCol_ScrollbarGrab;
    ImGui::GetWindowDrawList()->AddRectFilled(a, b, ImGui::GetColorU32(col), bar_width / 2);
  }
  // Stored even without a bar, so an offset left over from longer content is pulled back, to 0
  // when everything fits.
  ImGui::GetStateStorage()->SetFloat(key, std::clamp(offset, 0.0f, max_offset));
  return std::clamp(offset, 0.0f, max_offset);
}

// Clips drawing and pointer input to `clip_to` until end_scroll. The element
// layer clips only its draw list, so the window's own rectangle is saved and
// put back as it was: items scrolled out of view then take no pointer input.
void push_scroll_clip(const Rect& clip_to) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  scroll_clips().push_back(window->ClipRect);
  ImRect clip(clip_to.x, clip_to.y, clip_to.x + clip_to.width, clip_to.y + clip_to.height);
  // A nested viewport cannot reach beyond the outer one. ClipWithFull limits both corners, so a
  // viewport wholly outside ends up empty, not inverted.
  clip.ClipWithFull(window->ClipRect);
  window->ClipRect = clip;
  // The rectangle is already intersected, so the draw list is told to take it as it is.
  window->DrawList->PushClipRect(clip.Min, clip.Max, false);
}

WidgetOps::Pending pending_ops(std::string_view name) {
  if (WidgetOps* ops = WidgetOps::current()) return ops->visit(std::string(name), false, false);
  return {};
}

std::optional<std::pair<float, float>> snap_request(std::string_view name) {
  return pending_ops(name).snap;
}

}  // namespace

// Reads the offset without being inside the window, and gives 0 before that window exists. Regions
// inside a layer store theirs in the child window, which kept_scroll_offset_in_layers searches
// instead.
float kept_scroll_offset(std::string_view id) {
  ImGuiWindow* root = ImGui::FindWindowByName("##brisklane");
  return root ? root->StateStorage.GetFloat(scroll_key(id), 0.0f) : 0.0f;
}

float kept_scroll_offset_in_layers(std::string_view id) {
  const ImGuiID key = scroll_key(id);
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    if (!(w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
    // NaN as the default tells a missing entry from a stored offset of 0; the first child window
    // that has the key wins.
    const float offset = w->StateStorage.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
    if (!std::isnan(offset)) return offset;
  }
  return 0;
}

// Returns the offset by which the caller shifts its content. A snap request replaces the stored
// offset, a keep request then adjusts it, and wheel and drag act on the result before scroll_axis
// clamps it.
float begin_scroll(std::string_view id, const Rect& viewport, float content_extent, bool horizontal,
                   float bar_width, const LocateInContent& locate) {
  const std::string_view name = id.empty() ? std::string_view("scroll") : id;
  const ImGuiID key = scroll_key(name);
  const float view = horizontal ? viewport.width : viewport.height;
  float offset = ImGui::GetStateStorage()->GetFloat(key, 0.0f);
  const WidgetOps::Pending pending = pending_ops(name);
  // Snap is a fraction of the scrollable range: 0.5 with content 1000 and view 200 gives 400.
  if (pending.snap)
    offset = std::clamp(horizontal ? pending.snap->first : pending.snap->second, 0.0f, 1.0f) *
             std::max(0.0f, content_extent - view);
  if (!pending.keep.empty() && locate) {
    if (const auto span = locate(pending.keep)) {
      // Moves only as far as needed: with view 200 and offset 0, a span of 250 to 280 gives 80.
      // The start is tested last, so it wins when the span is longer than the view.
      if (span->second - offset > view) offset = span->second - view;
      if (span->first < offset) offset = span->first;
    }
  }
  float wheel = 0;
  if (pointer_over(viewport)) {
    // A vertical wheel moves a sideways strip too: most mice have no other.
    const ImGuiIO& io = ImGui::GetIO();
    // The sideways wheel is negated because scroll_axis subtracts it, so a positive value
    // increases the offset.
    wheel = horizontal ? (io.MouseWheelH != 0 ? -io.MouseWheelH : io.MouseWheel) : io.MouseWheel;
  }
  // Only a vertical viewport draws its bar.
  const Rect track{viewport.x + viewport.width - bar_width, viewport.y, bar_width, viewport.height};
  offset = scroll_axis(key, offset, view, content_extent, wheel, horizontal, track,
                       horizontal ? 0.0f : bar_width);
  // Clipped only after the bar is handled, so this viewport's clip covers just what the caller
  // draws next.
  push_scroll_clip(viewport);
  return offset;
}

Point begin_scroll_both(std::string_view id, const Rect& viewport, Size content, float bar_width) {
  const std::string_view name = id.empty() ? std::string_view("scroll") : id;
  // The vertical offset uses the plain id, as in begin_scroll, so only the sideways one needs a
  // name of its own.
  const std::string across = std::string(name) + "#x";
  const ImGuiID key_y = scroll_key(name);
  const ImGuiID key_x = scroll_key(across);
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ScrollBars bars = scroll_bars(viewport.width, viewport.height, content, bar_width);
  // The bars take their room from the viewport, and snapping, limits and clipping all use what is
  // left.
  const Rect view{viewport.x, viewport.y, std::max(0.0f, viewport.width - bars.vertical),
                  std::max(0.0f, viewport.height - bars.horizontal)};
  Point offset{storage->GetFloat(key_x, 0.0f), storage->GetFloat(key_y, 0.0f)};
  if (const auto snap = snap_request(name)) {
    offset.x = std::clamp(snap->first, 0.0f, 1.0f) * std::max(0.0f, content.width - view.width);
    offset.y = std::clamp(snap->second, 0.0f, 1.0f) * std::max(0.0f, content.height - view.height);
  }
  float wheel_x = 0, wheel_y = 0;
  if (pointer_over(viewport)) {
    // A sideways wheel, or Shift with the wheel, moves across.
    const ImGuiIO& io = ImGui::GetIO();
    wheel_x = io.MouseWheelH != 0 ? -io.MouseWheelH : (io.KeyShift ? io.MouseWheel : 0.0f);
    wheel_y = io.KeyShift ? 0.0f : io.MouseWheel;
  }
  offset.y = scroll_axis(key_y, offset.y, view.height, content.height, wheel_y, false,
                         {view.x + view.width, view.y, bars.vertical, view.height}, bars.vertical);
  offset.x =
      scroll_axis(key_x, offset.x, view.width, content.width, wheel_x, true,
                  {view.x, view.y + view.height, view.width, bars.horizontal}, bars.horizontal);
  // The clip is the reduced view, so content cannot be drawn over the bars.
  push_scroll_clip(view);
  return offset;
}

// True when offset, view or content differs from what was last reported in this window, and then
// stores the new values. Repeating a call with equal values gives false.
bool scroll_report_changed(std::string_view id, float offset, float view, float content) {
  std::string name(id.empty() ? std::string_view("scroll") : id);
  name += "#reported";
  const ImGuiID key = ImHashStr(name.c_str(), 0, 0x5c011);
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const float values[] = {offset, view, content};
  // The flag at `key` marks that a report was made, so the first call is true whatever the values
  // are. The three floats sit in the keys right after it.
  bool changed = storage->GetInt(key, 0) == 0;
  for (int i = 0; i < 3; ++i)
    changed = changed || storage->GetFloat(key + 1 + static_cast<ImGuiID>(i), -1.0f) != values[i];
  if (!changed) return false;
  storage->SetInt(key, 1);
  for (int i = 0; i < 3; ++i) storage->SetFloat(key + 1 + static_cast<ImGuiID>(i), values[i]);
  return true;
}

// Undoes push_scroll_clip for the innermost viewport; it must run in the window that began it,
// because the saved rectangle is put back on the current window.
void end_scroll() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DrawList->PopClipRect();
  if (!scroll_clips().empty()) {
    window->ClipRect = scroll_clips().back();
    scroll_clips().pop_back();
  }
}

// Once pressed, the handle stays held until release, even with the pointer outside `grab`. `moved`
// is set only on frames with motion, and x and y are the pointer's screen position, not a
// distance.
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

// Call it before drawing the card, since it paints filled rectangles on the same window's draw
// list.
void shadow(const Rect& r, Color c, float dx, float dy, float blur, float radius) {
  if (c.a <= 0 || blur < 0) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Rings from the outside in, each adding a little alpha: their sum
  // approaches the shadow colour near the card and fades over `blur`.
  const int steps = std::clamp(static_cast<int>(blur / 3), 1, 10);
  // Every ring covers the middle, where the alphas add up to at most 0.6 of the colour's own.
  const float per = c.a / static_cast<float>(steps) * 0.6f;
  for (int i = 0; i < steps; ++i) {
    const float grow = blur / 2 * (1.0f - static_cast<float>(i) / static_cast<float>(steps));
    const ImVec2 a{r.x + dx - grow, r.y + dy - grow};
    const ImVec2 b{r.x + r.width + dx + grow, r.y + r.height + dy + grow};
    dl->AddRectFilled(a, b, ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, per)), radius + grow);
  }
}

}  // namespace brisklane::ui::layers
