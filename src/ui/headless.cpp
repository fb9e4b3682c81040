/*
 * Drives an ImGui context by hand: input calls write into its IO state, the next frame consumes
 * it, and results are read back from the toolkit afterwards. ImGui works on one global current
 * context, so input calls and `begin_frame` select this object's own first. Keys and buttons stay
 * as set until changed, while wheel steps and typed text last for one frame. `begin_frame` and
 * `end_frame` must enclose layout and drawing as a pair.
 */
#include "ui/headless.hpp"

#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/layers.hpp"
#include "ui/paint.hpp"
#include "ui/pointer_press.hpp"

namespace brisklane::ui {
namespace {

// The toolkit's key for a named key; -1 for keys it has no name for.
int toolkit_key(NamedKey k) {
  switch (k) {
    case NamedKey::Tab:
      return ImGuiKey_Tab;
    case NamedKey::Left:
      return ImGuiKey_LeftArrow;
    case NamedKey::Right:
      return ImGuiKey_RightArrow;
    case NamedKey::Up:
      return ImGuiKey_UpArrow;
    case NamedKey::Down:
      return ImGuiKey_DownArrow;
    case NamedKey::PageUp:
      return ImGuiKey_PageUp;
    case NamedKey::PageDown:
      return ImGuiKey_PageDown;
    case NamedKey::Home:
      return ImGuiKey_Home;
    case NamedKey::End:
      return ImGuiKey_End;
    case NamedKey::Insert:
      return ImGuiKey_Insert;
    case NamedKey::Delete:
      return ImGuiKey_Delete;
    case NamedKey::Backspace:
      return ImGuiKey_Backspace;
    case NamedKey::Space:
      return ImGuiKey_Space;
    case NamedKey::Enter:
      return ImGuiKey_Enter;
    case NamedKey::Escape:
      return ImGuiKey_Escape;
    // For these keys `key` still applies the modifiers but presses nothing, and `key_down` answers
    // false.
    default:
      return -1;
  }
}

}  // namespace

Headless::Headless(Size display) : display_(display) {
  // Kept so that the destructor can make it current again; nested objects must therefore be
  // destroyed in reverse order of creation.
  previous_ = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Null names stop the toolkit from keeping settings and log files in the working directory, so
  // one run cannot influence the next.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = {display.width, display.height};
  // Time advances by frames, not by a clock: 30 frames are half a second to the toolkit, however
  // fast they run.
  io.DeltaTime = 1.0f / 60.0f;
  // Keys are addressed by the toolkit's own key numbers.
  for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
  load_fonts();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Called for its side effect of building the font atlas, which no renderer back end does here;
  // the pixels go unused.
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
  if (button < 0 || button >= 5) return;
  ImGuiIO& io = ImGui::GetIO();
  // Only the change from up to down is noted, at the position last set, so `mouse_move` has to
  // come first. Repeating a press adds nothing.
  if (down && !io.MouseDown[button]) note_button_press(button, io.MousePos.x, io.MousePos.y);
  io.MouseDown[button] = down;
}

void Headless::wheel(float dx, float dy) {
  ImGui::SetCurrentContext(context_);
  // Steps add up until a frame takes them: two calls with 1 scroll by 2.
  ImGui::GetIO().MouseWheelH += dx;
  ImGui::GetIO().MouseWheel += dy;
}

void Headless::type_text(std::string_view utf8) {
  ImGui::SetCurrentContext(context_);
  // The copy supplies the terminator a view need not have; text after an embedded NUL is dropped.
  ImGui::GetIO().AddInputCharactersUTF8(std::string(utf8).c_str());
}

void Headless::key(NamedKey key, bool down, Modifiers modifiers) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Modifiers are replaced, not merged, so releasing a key with the default argument also lets go
  // of a held Ctrl.
  io.KeyCtrl = modifiers.ctrl;
  io.KeyShift = modifiers.shift;
  io.KeyAlt = modifiers.alt;
  io.KeySuper = modifiers.logo;
  if (const int k = toolkit_key(key); k >= 0) io.KeysDown[k] = down;
}

bool Headless::key_down(NamedKey key) const {
  const int k = toolkit_key(key);
  return k >= 0 && ImGui::IsKeyDown(k);
}

float Headless::scroll_offset(std::string_view id) const {
  ImGui::SetCurrentContext(context_);
  return layers::kept_scroll_offset(id);
}

float Headless::layer_scroll_offset(std::string_view id) const {
  ImGui::SetCurrentContext(context_);
  return layers::kept_scroll_offset_in_layers(id);
}

bool Headless::text_input_active() const {
  return ImGui::GetIO().WantTextInput;
}

std::size_t Headless::vertices_colored(Color c) const {
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return 0;
  // Vertices store 8 bits per channel, so the colour is packed the same way before comparing.
  // Alpha counts too: the same colour drawn faded does not match.
  const ImU32 want = ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a});
  std::size_t n = 0;
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
      if (v.col == want) ++n;
  return n;
}

void Headless::begin_frame() {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().DisplaySize = {display_.width, display_.height};
  // Takes in the input gathered so far and opens the frame; windows can be begun only after it, so
  // the root comes last.
  ImGui::NewFrame();
  ops_.begin_frame();
  paint::begin_root(display_);
}

void Headless::end_frame() {
  // The root must be closed before `Render`, which ends the frame and builds the draw data that
  // `vertices_colored` reads.
  paint::end_root();
  ImGui::Render();
}

}  // namespace brisklane::ui
