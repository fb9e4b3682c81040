#include "ui/headless.hpp"

#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/paint.hpp"

namespace brisklane::ui {

Headless::Headless(Size display) : display_(display) {
  previous_ = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = {display.width, display.height};
  io.DeltaTime = 1.0f / 60.0f;
  load_fonts();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
}

Headless::~Headless() {
  ImGui::DestroyContext(context_);
  ImGui::SetCurrentContext(previous_);
}

void Headless::mouse_move(float x, float y) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().MousePos = {x, y};
}

void Headless::mouse_button(int button, bool down) {
  ImGui::SetCurrentContext(context_);
  if (button >= 0 && button < 5) ImGui::GetIO().MouseDown[button] = down;
}

void Headless::type_text(std::string_view utf8) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().AddInputCharactersUTF8(std::string(utf8).c_str());
}

bool Headless::text_input_active() const {
  return ImGui::GetIO().WantTextInput;
}

void Headless::begin_frame() {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().DisplaySize = {display_.width, display_.height};
  ImGui::NewFrame();
  ops_.begin_frame();
  paint::begin_root(display_);
}

void Headless::end_frame() {
  paint::end_root();
  ImGui::Render();
}

}  // namespace brisklane::ui
