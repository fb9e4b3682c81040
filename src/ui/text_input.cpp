/*
 * Draws a one-line text field over the toolkit's input, and defines the echo record, callback and
 * style it shares with the multi-line editor. Each frame draw_text_input compares the
 * application's value with the edits already sent, lets the toolkit edit a copy and returns a
 * changed text or an Enter press. field_callback runs inside the toolkit's call and carries out
 * what was settled before it: a replaced text, a caret move or a select-all. What must last
 * between frames is kept per toolkit id and thread.
 */
#include "ui/text_input.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "ui/paint.hpp"
#include "ui/text_field_state.hpp"
#include "ui/widget_ops.hpp"

namespace brisklane::ui {
namespace {

// By toolkit id: what each input was last drawn with.
struct Remembered {
  FieldEchoes echoes;
  bool refocused = false;  // focus given back after Enter: no select-all
};
thread_local std::unordered_map<ImGuiID, Remembered> remembered;

}  // namespace

// Example: with "a", "ab" and "abc" sent, the value "ab" is an echo: "a" and "ab" are dropped and
// "abc" stays awaited. A value that is neither the last one nor in the list comes from the
// application and voids all pending edits.
bool FieldEchoes::changed_by_app(const std::string& now) {
  const auto echo = std::find(sent.begin(), sent.end(), now);
  const bool changed = value != now && echo == sent.end();
  if (changed) {
    sent.clear();
  } else if (echo != sent.end()) {
    sent.erase(sent.begin(), echo + 1);
  }
  value = now;
  return changed;
}

void FieldEchoes::sent_edit(const std::string& text) {
  // Bounds the list when edits never come back as the value; the ninth pushes out the oldest.
  constexpr std::size_t kSentKept = 8;
  sent.push_back(text);
  if (sent.size() > kSentKept) sent.pop_front();
}

int field_callback(ImGuiInputTextCallbackData* data) {
  auto* d = static_cast<FieldCallbackData*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    d->buffer->resize(static_cast<std::size_t>(data->BufTextLen));
    // Resizing may move the string's storage, so the toolkit must be given the new address.
    data->Buf = d->buffer->data();
    return 0;
  }
  if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
    if (d->replace &&
        std::string_view(data->Buf, static_cast<std::size_t>(data->BufTextLen)) != *d->replace) {
      // The toolkit's own edit calls keep its text length and caret in step. This comes before the
      // caret steps below, which need the new length.
      data->DeleteChars(0, data->BufTextLen);
      data->InsertChars(0, d->replace->data(), d->replace->data() + d->replace->size());
      d->replace = nullptr;
    }
    if (d->caret_to_end) {
      data->SelectionStart = data->SelectionEnd = data->CursorPos = data->BufTextLen;
      d->caret_to_end = false;
    }
    // Comes after the caret move, so a select-all wins when both are asked for.
    if (d->select_all) {
      data->SelectionStart = 0;
      data->SelectionEnd = data->CursorPos = data->BufTextLen;
      d->select_all = false;
    }
    d->cursor = data->CursorPos;
  }
  return 0;
}

FieldStyle::FieldStyle(Rect r, const TextInputLook& look, bool active, FontFace face, float size) {
  paint::fill(r, look.background, look.radius);
  paint::stroke(r, active ? look.focused_border : look.border, look.radius, look.border_width);
  ImFont* font = field_font(face, size);
  ImGui::PushFont(font);
  // The font may have been made at another size: 13 asked of a font made at 16 gives a scale of
  // 0.8125.
  ImGui::SetWindowFontScale(size / std::max(1.0f, font->FontSize));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  for (ImGuiCol col :
       {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive, ImGuiCol_ChildBg}) {
    ImGui::PushStyleColor(col, ImVec4(0, 0, 0, 0));
  }
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(look.text.r, look.text.g, look.text.b, look.text.a));
}

FieldStyle::~FieldStyle() {
  // The counts must match the constructor's pushes: four backgrounds and the text colour, then two
  // style variables.
  ImGui::PopStyleColor(5);
  ImGui::PopStyleVar(2);
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PopFont();
}

TextInputResult draw_text_input(std::string_view id, const Rect& r, const std::string& value,
                                const std::string& placeholder, FontFace face, float size,
                                Padding padding, const TextInputLook& look) {
  TextInputResult out;
  if (r.width <= 0 || r.height <= 0) return out;
  ImGui::PushID(id.data(), id.data() + id.size());
  const ImGuiID gid = ImGui::GetID("##input");
  const bool was_active = ImGui::GetActiveID() == gid;

  WidgetOps* ops = WidgetOps::current();
  WidgetOps::Pending pending;
  if (ops) pending = ops->visit(id, true, was_active);
  // Offset 0 means the next widget, so this has to come before the input is submitted.
  if (pending.take_focus && !was_active) ImGui::SetKeyboardFocusHere(0);

  auto& mem = remembered[gid];
  const bool app_changed = mem.echoes.changed_by_app(value);

  std::string buffer = value;
  buffer.reserve(value.size() + 64);
  FieldCallbackData cd{&buffer, (was_active && app_changed) ? &value : nullptr, pending.select_all};
  // Giving the focus back spans frames: the flag is kept until the input is active again, and then
  // the caret is sent to the end, which also clears any selection.
  if (mem.refocused && !was_active) {
    // The focus comes back this frame; keep the caret where typing goes on.
  } else if (mem.refocused && was_active) {
    cd.caret_to_end = true;
    mem.refocused = false;
  }

  // ImGui shows a typed character before the value holds it: a font made at
  // this size may lack it for that frame.
  std::optional<FieldStyle> style(std::in_place, r, look, was_active, face, size);
  const float inner_w = std::max(1.0f, r.width - padding.left - padding.right);
  const float line_h = size * 1.25f;
  // Centres a line of 1.25 × size: at size 16 in a box 30 high, the line is 20 and starts 5 down.
  // A box lower than the line starts it at the top.
  const float text_y = r.y + std::max(0.0f, (r.height - line_h) / 2);
  // The toolkit clips the text to a frame one font size high, which cuts
  // what reaches below it (an underscore): widen the frame by that much,
  // above and below, and the text stays where it was.
  const float below = std::max(0.0f, paint::measure_text(face, size, "_").height - size);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, below});
  ImGui::SetCursorScreenPos({r.x + padding.left, text_y - below});
  ImGui::SetNextItemWidth(inner_w);
  const bool edited = ImGui::InputText(
      "##input", buffer.data(), buffer.capacity() + 1,
      ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackAlways, field_callback, &cd);
  // Refers to the item submitted last, so it must be read before anything else is drawn.
  const bool now_active = ImGui::IsItemActive();
  // Popped ahead of the style, whose destructor pops exactly the two variables it pushed.
  ImGui::PopStyleVar();
  style.reset();

  buffer.resize(std::strlen(buffer.c_str()));
  if (edited && buffer != value) {
    out.changed = true;
    out.text = buffer;
    mem.echoes.sent_edit(buffer);
  }
  // Enter ends the toolkit's edit; the input keeps the focus all the same.
  if (was_active && !now_active &&
      (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)))) {
    out.submitted = true;
    // Offset -1 means the widget just submitted, that is, this input.
    ImGui::SetKeyboardFocusHere(-1);
    mem.refocused = true;
  }
  if (buffer.empty() && !placeholder.empty())
    paint::text(r.x + padding.left, text_y, face, size, look.placeholder, placeholder);
  ImGui::PopID();
  return out;
}

}  // namespace brisklane::ui
