#include "ui/platform.hpp"

#include <cfloat>

namespace brisklane::ui {
namespace {

constexpr std::array<SDL_Scancode, ImGuiKey_COUNT> key_map() {
  std::array<SDL_Scancode, ImGuiKey_COUNT> m{};
  m[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
  m[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
  m[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
  m[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
  m[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
  m[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
  m[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
  m[ImGuiKey_Home] = SDL_SCANCODE_HOME;
  m[ImGuiKey_End] = SDL_SCANCODE_END;
  m[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
  m[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
  m[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
  m[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
  m[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
  m[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
  m[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
  m[ImGuiKey_A] = SDL_SCANCODE_A;
  m[ImGuiKey_C] = SDL_SCANCODE_C;
  m[ImGuiKey_V] = SDL_SCANCODE_V;
  m[ImGuiKey_X] = SDL_SCANCODE_X;
  m[ImGuiKey_Y] = SDL_SCANCODE_Y;
  m[ImGuiKey_Z] = SDL_SCANCODE_Z;
  return m;
}

// Keys whose order against typed text matters to a text input: the editing
// keys, and the letters of its shortcuts while Ctrl is held. Plain letters
// and Space type through their text only.
bool orders_with_text(int scancode, Uint16 mods) {
  static const auto mapped = [] {
    std::array<bool, SDL_NUM_SCANCODES> m{};
    for (const SDL_Scancode code : key_map()) m[static_cast<std::size_t>(code)] = true;
    m[SDL_SCANCODE_UNKNOWN] = false;
    return m;
  }();
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return false;
  if (!mapped[static_cast<std::size_t>(scancode)] || scancode == SDL_SCANCODE_SPACE) return false;
  const bool letter = scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z;
  return !letter || (mods & (KMOD_CTRL | KMOD_GUI)) != 0;
}

bool modifier_key(SDL_Scancode code) {
  return code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI;
}

Uint16 toolkit_mods(const ImGuiIO& io) {
  return static_cast<Uint16>((io.KeyShift ? KMOD_SHIFT : 0) | (io.KeyCtrl ? KMOD_CTRL : 0) |
                             (io.KeyAlt ? KMOD_ALT : 0) | (io.KeySuper ? KMOD_GUI : 0));
}

}  // namespace

std::optional<SDL_SystemCursor> system_cursor_for(ImGuiMouseCursor cursor) {
  switch (cursor) {
    case ImGuiMouseCursor_TextInput:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case ImGuiMouseCursor_ResizeAll:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case ImGuiMouseCursor_ResizeNS:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case ImGuiMouseCursor_ResizeEW:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case ImGuiMouseCursor_ResizeNESW:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case ImGuiMouseCursor_ResizeNWSE:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case ImGuiMouseCursor_Hand:
      return SDL_SYSTEM_CURSOR_HAND;
    case ImGuiMouseCursor_NotAllowed:
      return SDL_SYSTEM_CURSOR_NO;
    default:
      return std::nullopt;
  }
}

ToolkitPlatform::~ToolkitPlatform() {
  detach();
}

void ToolkitPlatform::attach(SDL_Window* window) {
  window_ = window;
  ImGuiIO& io = ImGui::GetIO();
  io.BackendPlatformName = "brisklane_sdl2";
  io.BackendPlatformUserData = this;
  io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_HasSetMousePos;
  // The toolkit reads keys by scancode through this map.
  constexpr auto map = key_map();
  for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = map[static_cast<std::size_t>(k)];
  io.SetClipboardTextFn = &ToolkitPlatform::set_clipboard;
  io.GetClipboardTextFn = &ToolkitPlatform::get_clipboard;
  io.ClipboardUserData = this;
}

void ToolkitPlatform::detach() {
  if (!window_) return;
  if (ImGui::GetCurrentContext()) {
    ImGuiIO& io = ImGui::GetIO();
    if (io.BackendPlatformUserData == this) {
      io.BackendPlatformName = nullptr;
      io.BackendPlatformUserData = nullptr;
      io.SetClipboardTextFn = nullptr;
      io.GetClipboardTextFn = nullptr;
      io.ClipboardUserData = nullptr;
    }
  }
  if (clipboard_) SDL_free(clipboard_);
  clipboard_ = nullptr;
  for (SDL_Cursor*& c : cursors_) {
    if (c) SDL_FreeCursor(c);
    c = nullptr;
  }
  cursor_tried_ = {};
  window_ = nullptr;
}

int ToolkitPlatform::cursors_made() const {
  int n = 0;
  for (const SDL_Cursor* c : cursors_) n += c != nullptr;
  return n;
}

const char* ToolkitPlatform::get_clipboard(void* self) {
  auto* p = static_cast<ToolkitPlatform*>(self);
  if (p->clipboard_) SDL_free(p->clipboard_);
  p->clipboard_ = SDL_GetClipboardText();
  return p->clipboard_;
}

void ToolkitPlatform::set_clipboard(void*, const char* text) {
  SDL_SetClipboardText(text);
}

void ToolkitPlatform::on_event(const SDL_Event& e, bool text_input) {
  ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_MOUSEWHEEL:
      // One step per event, whatever its size.
      if (e.wheel.x > 0) io.MouseWheelH += 1;
      if (e.wheel.x < 0) io.MouseWheelH -= 1;
      if (e.wheel.y > 0) io.MouseWheel += 1;
      if (e.wheel.y < 0) io.MouseWheel -= 1;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) pressed_[0] = true;
      if (e.button.button == SDL_BUTTON_RIGHT) pressed_[1] = true;
      if (e.button.button == SDL_BUTTON_MIDDLE) pressed_[2] = true;
      break;
    case SDL_TEXTINPUT:
      if (text_input) queued_.push_back({.text = std::string(e.text.text)});
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Modifiers always count: the pointer reads them (Ctrl over a link).
      if (text_input || e.type == SDL_KEYUP || modifier_key(e.key.keysym.scancode))
        queued_.push_back({e.key.keysym.scancode, e.type == SDL_KEYDOWN, e.key.keysym.mod, {}});
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        io.AddFocusEvent(true);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // The toolkit lets go of every key: what came before goes in first.
        for (const Queued& q : queued_) apply(q);
        fed_ += queued_.size();
        queued_.clear();
        io.AddFocusEvent(false);
      }
      break;
    default:
      break;
  }
}

void ToolkitPlatform::new_frame() {
  ImGuiIO& io = ImGui::GetIO();
  int w = 0, h = 0, pixels_w = 0, pixels_h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) w = h = 0;
  SDL_GL_GetDrawableSize(window_, &pixels_w, &pixels_h);
  io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  if (w > 0 && h > 0)
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(pixels_w) / static_cast<float>(w),
                                        static_cast<float>(pixels_h) / static_cast<float>(h));

  static const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 now = SDL_GetPerformanceCounter();
  float dt = 1.0f / 60.0f;
  if (last_time_ > 0)
    dt = static_cast<float>(static_cast<double>(now - last_time_) / static_cast<double>(frequency));
  // The toolkit wants time to move on between frames.
  io.DeltaTime = dt > 0.0f ? dt : FLT_MIN;
  last_time_ = now;

  feed_keys();
  update_mouse();
  update_cursor();
  // No game pads: their navigation is never turned on.
  for (float& n : io.NavInputs) n = 0.0f;
}

void ToolkitPlatform::apply(const Queued& q) {
  ImGuiIO& io = ImGui::GetIO();
  if (q.text) {
    io.AddInputCharactersUTF8(q.text->c_str());
    return;
  }
  if (q.scancode >= 0 && q.scancode < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[q.scancode] = q.down;
  io.KeyShift = (q.mods & KMOD_SHIFT) != 0;
  io.KeyCtrl = (q.mods & KMOD_CTRL) != 0;
  io.KeyAlt = (q.mods & KMOD_ALT) != 0;
  io.KeySuper = (q.mods & KMOD_GUI) != 0;
}

// The toolkit reads each key as held or not once a frame: a key that
// changes twice, modifiers that change after other input, and text on
// either side of an editing key wait for the next frame.
void ToolkitPlatform::feed_keys() {
  const ImGuiIO& io = ImGui::GetIO();
  std::array<bool, IM_ARRAYSIZE(io.KeysDown)> changed{};
  bool anything = false;     // some input went in this frame
  bool text = false;         // text went in this frame
  bool editing_key = false;  // a key whose order against text matters changed
  while (!queued_.empty() && !(hold_from_ && fed_ >= *hold_from_)) {
    const Queued& q = queued_.front();
    if (q.text) {
      if (editing_key) break;
      text = true;
    } else {
      const Uint16 wanted = q.mods & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI);
      if (wanted != toolkit_mods(io) && anything) break;
      const bool known = q.scancode >= 0 && q.scancode < IM_ARRAYSIZE(io.KeysDown);
      if (known && io.KeysDown[q.scancode] != q.down) {
        if (changed[static_cast<std::size_t>(q.scancode)]) break;
        const bool editing = orders_with_text(q.scancode, q.mods);
        if (editing && text) break;
        changed[static_cast<std::size_t>(q.scancode)] = true;
        editing_key = editing_key || editing;
      }
    }
    apply(q);
    anything = true;
    queued_.pop_front();
    ++fed_;
  }
}

void ToolkitPlatform::update_mouse() {
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 previous = io.MousePos;
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);

  int local_x = 0, local_y = 0;
  const Uint32 buttons = SDL_GetMouseState(&local_x, &local_y);
  io.MouseDown[0] = pressed_[0] || (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
  io.MouseDown[1] = pressed_[1] || (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
  io.MouseDown[2] = pressed_[2] || (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) != 0;
  pressed_ = {};

  // The pointer counts while it is over the window, and while a drag that
  // left it goes on (the window captures the pointer then). SDL's position
  // follows the window's motion events; X's global pointer state is only
  // read again after raw input events, which plain moves need not bring.
  SDL_Window* hovered = SDL_GetMouseFocus();
  const bool dragging = ImGui::IsAnyMouseDown();
  SDL_CaptureMouse(dragging ? SDL_TRUE : SDL_FALSE);
  const bool ours = hovered == window_ || (dragging && SDL_GetKeyboardFocus() == window_);
  if (!ours) return;

  if (io.WantSetMousePos)
    SDL_WarpMouseInWindow(window_, static_cast<int>(previous.x), static_cast<int>(previous.y));
  io.MousePos = ImVec2(static_cast<float>(local_x), static_cast<float>(local_y));
}

SDL_Cursor* ToolkitPlatform::cursor(ImGuiMouseCursor shape) {
  if (shape < 0 || shape >= ImGuiMouseCursor_COUNT) return nullptr;
  const auto i = static_cast<std::size_t>(shape);
  if (!cursor_tried_[i]) {
    cursor_tried_[i] = true;
    if (const auto system = system_cursor_for(shape)) cursors_[i] = SDL_CreateSystemCursor(*system);
  }
  return cursors_[i];
}

void ToolkitPlatform::update_cursor() {
  ImGuiIO& io = ImGui::GetIO();
  if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) return;
  const ImGuiMouseCursor shape = ImGui::GetMouseCursor();
  if (io.MouseDrawCursor || shape == ImGuiMouseCursor_None) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  // A shape the system lacks shows the arrow.
  SDL_Cursor* c = cursor(shape);
  SDL_SetCursor(c ? c : SDL_GetDefaultCursor());
  SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace brisklane::ui
