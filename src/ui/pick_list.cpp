/*
 * Shows an ImGui combo whose popup rows are unlabelled selectables with the entry text painted
 * over them. One font and scale serve both the closed box and the popup, and the styles pushed
 * around the combo are popped before returning, whether or not the list is open.
 */
#include "ui/pick_list.hpp"

#include <imgui.h>

#include <algorithm>

#include "ui/fonts.hpp"

namespace brisklane::ui {
namespace {

ImVec4 v4(Color c) {
  return ImVec4(c.r, c.g, c.b, c.a);
}

}  // namespace

// Only the position and width of `r` are used: the height of the closed box follows from the text
// size and twice `padding.top`.
std::optional<std::size_t> draw_pick_list(std::string_view id, const Rect& r,
                                          std::string_view placeholder,
                                          const std::vector<std::string>& entries, float size,
                                          Padding padding, const PickListLook& look) {
  // Entries are outside text (shell names, ssh aliases): one font that has
  // all of them, and drawn as text, never as ImGui labels ("##" there would
  // cut them).
  std::string all(placeholder);
  for (const std::string& e : entries) all += e;
  ImFont* font = face_font(FontFace::Ui, size, all);
  // A font built at 20 and asked for at 15 gives 0.75; the lower bound of 1 keeps the division
  // from a zero font size.
  const float scale = size / std::max(1.0f, font->FontSize);

  ImGui::PushID(id.data(), id.data() + id.size());
  ImGui::PushFont(font);
  ImGui::SetWindowFontScale(scale);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {padding.left, padding.top});
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, look.radius);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, look.radius);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, v4(look.background));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, v4(look.hover));
  ImGui::PushStyleColor(ImGuiCol_Button, v4(look.background));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, v4(look.hover));
  ImGui::PushStyleColor(ImGuiCol_Border, v4(look.border));
  // This colours the preview and the arrow; the rows are painted with `look.text` instead.
  ImGui::PushStyleColor(ImGuiCol_Text, v4(look.placeholder));
  ImGui::PushStyleColor(ImGuiCol_PopupBg, v4(look.background));
  ImGui::PushStyleColor(ImGuiCol_Header, v4(look.hover));
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, v4(look.hover));
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, v4(look.hover));

  std::optional<std::size_t> chosen;
  ImGui::SetCursorScreenPos({r.x, r.y});
  ImGui::SetNextItemWidth(r.width);
  const std::string preview(placeholder);
  if (ImGui::BeginCombo("##pick", preview.c_str(), ImGuiComboFlags_HeightLarge)) {
    // Font scale belongs to a window and the popup is a window of its own, so it is set again
    // here.
    ImGui::SetWindowFontScale(scale);
    // Size 14 with 6 above and 6 below gives rows of 26.
    const float row_h = size + padding.top + padding.bottom;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The rows share one label, so the index keeps them apart, even when two entries have the
      // same text.
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable("##entry", false, 0, {0, row_h})) chosen = i;
      const ImVec2 at = ImGui::GetItemRectMin();
      ImGui::GetWindowDrawList()->AddText(font, size, {at.x + padding.left, at.y + padding.top},
                                          ImGui::GetColorU32(v4(look.text)), entries[i].data(),
                                          entries[i].data() + entries[i].size());
      ImGui::PopID();
    }
    // EndCombo may only be called when BeginCombo returned true.
    ImGui::EndCombo();
  }

  // These counts must match the pushes above: ten colours and four variables.
  ImGui::PopStyleColor(10);
  ImGui::PopStyleVar(4);
  // The scale returns to 1, not to an earlier value, so a caller using its own must set it again.
  ImGui::SetWindowFontScale(1);
  ImGui::PopFont();
  ImGui::PopID();
  return chosen;
}

}  // namespace brisklane::ui
