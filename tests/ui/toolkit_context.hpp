#pragma once
// A toolkit context of a test's own, current while it lives, with no
// settings file and its font atlas built (a frame cannot start without).

#include <imgui.h>

namespace brisklane::ui::testing {

class ToolkitContext {
 public:
  ToolkitContext() : context_(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~ToolkitContext() { ImGui::DestroyContext(context_); }
  ToolkitContext(const ToolkitContext&) = delete;
  ToolkitContext& operator=(const ToolkitContext&) = delete;

 private:
  ImGuiContext* context_;
};

}  // namespace brisklane::ui::testing
