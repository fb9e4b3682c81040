#pragma once
// Effects that the application's update function hands to the runtime.
// A Task is a plain list of operations; the runtime carries them out after
// the update returns, so update itself stays free of I/O and testable.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ui/x11_selection.hpp"

namespace brisklane::ui {

// An RGBA image read back from the window. Rows run top to bottom.
struct Screenshot {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  float scale = 1.0f;
};

// What a clipboard read gives: the text, none, or why it failed.
struct ClipboardText {
  std::optional<std::string> text;
  std::optional<std::string> error;  // one line for the user
};

template <class M>
class Task {
 public:
  // Deliver a message on the next turn of the loop.
  struct Send {
    M message;
  };
  // Handle a message within the update that returned it, before the loop
  // sees the task: how one part of the application asks another to change
  // its own state. The application takes these out (`take_now`); one that
  // reaches the loop all the same is delivered like Send.
  struct Now {
    M message;
  };
  // Run `run` on a detached thread of its own; it yields exactly one message.
  // An exception escaping `run` (or a job that otherwise ends without a
  // value) yields `on_failure(what)` instead.
  struct Job {
    std::function<M()> run;
    std::function<M(const std::string& what)> on_failure;
  };
  struct Focus {
    std::string id;
  };
  struct FocusNext {};
  struct FocusPrevious {};
  struct UnfocusAll {};
  struct SelectAll {
    std::string id;
  };
  // Scroll a scrollable to a relative offset, each axis 0..1 (unless not
  // `relative`: the offset stays); then, when `keep` names an element in it
  // that does not show whole, the least further scroll that shows it (its
  // start when it is longer than the view).
  struct SnapTo {
    std::string id;
    float x = 0;
    float y = 0;
    std::string keep;
    bool relative = true;
  };
  // Reads the clipboard or the primary selection off the main thread; `then`
  // gets the text (none when there is none) or why it could not be read.
  struct ReadClipboard {
    std::function<M(ClipboardText)> then;
    Selection which = Selection::Clipboard;
  };
  struct WriteClipboard {
    std::string text;
    Selection which = Selection::Clipboard;
  };
  // Flash the window for the user's attention; ignored while it has focus.
  struct RequestAttention {};
  struct TakeScreenshot {
    std::function<M(Screenshot)> then;
  };
  struct CloseWindow {};

  using Op =
      std::variant<Send, Now, Job, Focus, FocusNext, FocusPrevious, UnfocusAll, SelectAll, SnapTo,
                   ReadClipboard, WriteClipboard, RequestAttention, TakeScreenshot, CloseWindow>;

  Task() = default;

  static Task none() { return {}; }
  static Task message(M m) { return of(Send{std::move(m)}); }
  static Task now(M m) { return of(Now{std::move(m)}); }
  static Task job(std::function<M()> run, std::function<M(const std::string&)> on_failure) {
    return of(Job{std::move(run), std::move(on_failure)});
  }
  static Task focus(std::string id) { return of(Focus{std::move(id)}); }
  static Task focus_next() { return of(FocusNext{}); }
  static Task focus_previous() { return of(FocusPrevious{}); }
  static Task unfocus_all() { return of(UnfocusAll{}); }
  static Task select_all(std::string id) { return of(SelectAll{std::move(id)}); }
  static Task snap_to(std::string id, float x, float y, std::string keep = {}) {
    return of(SnapTo{std::move(id), x, y, std::move(keep)});
  }
  // Scrolls no more than it takes to show the element `keep` whole.
  static Task reveal(std::string id, std::string keep) {
    return of(SnapTo{std::move(id), 0, 0, std::move(keep), false});
  }
  static Task read_clipboard(std::function<M(ClipboardText)> then,
                             Selection which = Selection::Clipboard) {
    return of(ReadClipboard{std::move(then), which});
  }
  static Task write_clipboard(std::string text, Selection which = Selection::Clipboard) {
    return of(WriteClipboard{std::move(text), which});
  }
  static Task request_attention() { return of(RequestAttention{}); }
  static Task screenshot(std::function<M(Screenshot)> then) {
    return of(TakeScreenshot{std::move(then)});
  }
  static Task close_window() { return of(CloseWindow{}); }

  static Task batch(std::vector<Task> tasks) {
    Task out;
    for (auto& t : tasks) out.append(std::move(t));
    return out;
  }

  Task& append(Task other) {
    for (auto& op : other.ops_) ops_.push_back(std::move(op));
    return *this;
  }

  bool empty() const { return ops_.empty(); }

  // Removes the Now operations, in order, leaving the rest in theirs.
  std::vector<M> take_now() {
    std::vector<M> out;
    std::vector<Op> rest;
    for (auto& op : ops_) {
      if (Now* n = std::get_if<Now>(&op))
        out.push_back(std::move(n->message));
      else
        rest.push_back(std::move(op));
    }
    ops_ = std::move(rest);
    return out;
  }
  const std::vector<Op>& ops() const { return ops_; }
  std::vector<Op>& ops() { return ops_; }

  // Operations of one kind, for tests.
  template <class T>
  std::vector<const T*> all() const {
    std::vector<const T*> out;
    for (const auto& op : ops_)
      if (const T* p = std::get_if<T>(&op)) out.push_back(p);
    return out;
  }

 private:
  static Task of(Op op) {
    Task t;
    t.ops_.push_back(std::move(op));
    return t;
  }
  std::vector<Op> ops_;
};

}  // namespace brisklane::ui
