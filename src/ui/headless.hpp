#pragma once
// The toolkit without a window, for tests: a context with the real fonts
// into which a test feeds mouse and key input, draws a view and reads back
// the messages it emitted and where its elements went.

#include <cstddef>
#include <string_view>
#include <vector>

#include "ui/element.hpp"
#include "ui/events.hpp"
#include "ui/geometry.hpp"
#include "ui/widget_ops.hpp"

struct ImGuiContext;

namespace brisklane::ui {

class Headless {
 public:
  explicit Headless(Size display = {1200, 760});
  ~Headless();
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  Size display() const { return display_; }
  WidgetOps& ops() { return ops_; }

  void mouse_move(float x, float y);
  void mouse_button(int button, bool down);  // 0 left, 1 right, 2 middle
  // Wheel steps for the next frame: `dy` up (negative: down), `dx` sideways.
  void wheel(float dx, float dy);
  void type_text(std::string_view utf8);
  // A named key going down or up, with the modifiers held.
  void key(NamedKey key, bool down, Modifiers modifiers = {});
  // Whether the toolkit sees the key held, as its widgets would.
  bool key_down(NamedKey key) const;

  // One frame of `root`: returns the messages it emitted.
  template <class M>
  std::vector<M> frame(const Element<M>& root, typename Element<M>::Layout* layout = nullptr) {
    begin_frame();
    auto l = root.layout({0, 0, display_.width, display_.height});
    std::vector<M> out;
    root.draw(l, out, text_color_);
    end_frame();
    if (layout) *layout = std::move(l);
    return out;
  }

  // Moves the mouse to the point, presses and releases the left button, one
  // frame each; returns everything emitted on the way.
  template <class M>
  std::vector<M> click(const Element<M>& root, float x, float y) {
    std::vector<M> out;
    auto take = [&](std::vector<M> v) {
      for (auto& m : v) out.push_back(std::move(m));
    };
    mouse_move(x, y);
    take(frame(root));
    mouse_button(0, true);
    take(frame(root));
    mouse_button(0, false);
    take(frame(root));
    return out;
  }

  // The offset a scrollable of the base keeps, as the last frame left it.
  float scroll_offset(std::string_view id) const;
  // The same for a scrollable inside a layer.
  float layer_scroll_offset(std::string_view id) const;

  // Whether a text input had the keyboard in the last frame.
  bool text_input_active() const;

  // How many vertices of the last frame carry exactly this colour: what a
  // test reads to tell which look something was drawn in.
  std::size_t vertices_colored(Color c) const;

 private:
  void begin_frame();
  void end_frame();

  ImGuiContext* context_ = nullptr;
  ImGuiContext* previous_ = nullptr;
  Size display_;
  Color text_color_ = Theme{}.text;
  WidgetOps ops_;
};

}  // namespace brisklane::ui
