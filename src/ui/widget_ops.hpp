#pragma once
// Focus, select-all and scroll requests addressed to widgets by id. The
// runtime records a request when a task asks for it; the widget with that id
// picks it up the next time it is drawn. Focus moves (next, previous) follow
// the order in which focusable widgets were drawn in the last frame.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::ui {

class WidgetOps {
 public:
  void focus(std::string id);
  void focus_next() { move_ = 1; }
  void focus_previous() { move_ = -1; }
  void unfocus_all();
  void select_all(std::string id);
  // A relative offset, then the least scroll that shows the element `keep`
  // whole, when named.
  void snap_to(std::string id, float x, float y, std::string keep = {});
  // Only that least scroll.
  void reveal(std::string id, std::string keep);

  // Called by the runtime at the start of each frame: resolves focus moves
  // against the last frame's order. Also makes this the set that widgets
  // drawn in the frame report to (`current()`).
  void begin_frame();
  static WidgetOps* current();

  // What a widget drawn in this frame must do. A focusable widget reports
  // whether it holds the focus, which keeps the order and the focus current.
  struct Pending {
    bool take_focus = false;
    bool select_all = false;
    std::optional<std::pair<float, float>> snap;
    std::string keep;  // an element to show whole after the snap
  };
  Pending visit(std::string_view id, bool focusable, bool has_focus);

  // True once after unfocus_all(): the runtime then clears the toolkit's focus.
  bool take_unfocus_all();

  // Requests still waiting for their widget.
  bool idle() const { return !focus_ && !select_ && snaps_.empty() && move_ == 0 && !unfocus_; }
  const std::optional<std::string>& focused() const { return focused_; }

 private:
  struct Snap {
    std::string id;
    std::optional<std::pair<float, float>> to;
    std::string keep;
  };
  std::optional<std::string> focus_;
  std::optional<std::string> select_;
  std::vector<Snap> snaps_;
  int move_ = 0;
  bool unfocus_ = false;
  std::vector<std::string> order_;       // focusable widgets of the frame being drawn
  std::vector<std::string> last_order_;  // ... of the last complete frame
  std::optional<std::string> focused_;
  bool focus_taken_ = false;
};

}  // namespace brisklane::ui
