/*
 * Asks the owner of an X selection for its text and waits for the answer on a private connection.
 * read_x11_selection opens the display and lets a Reader do the exchange: read requests one target
 * after another, wait_for pumps events until a match or a deadline, and take collects the
 * property, whole or chunk by chunk. One window and one property carry the data, so requests must
 * run one at a time. Failures come back as a message, while an absent or empty selection is a
 * success holding none.
 */
#include "ui/x11_selection.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

#include <memory>
#include <string_view>

namespace brisklane::ui {
namespace {

using Clock = std::chrono::steady_clock;
using Read = base::Result<std::optional<std::string>>;

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// Latin-1 bytes equal their code points, so two UTF-8 bytes are enough: 0xE9 becomes 0xC3 0xA9.
std::string latin1_to_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char ch : in) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

class Reader {
 public:
  Reader(Display* d, const SelectionLimits& limits)
      : d_(d),
        limits_(limits),
        start_(Clock::now()),
        utf8_(XInternAtom(d, "UTF8_STRING", False)),
        incr_(XInternAtom(d, "INCR", False)),
        property_(XInternAtom(d, "BRISKLANE_SELECTION", False)) {
    // Without this mask no PropertyNotify would arrive, and an incremental transfer would wait
    // until it timed out.
    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWEventMask, &attrs);
  }
  ~Reader() { XDestroyWindow(d_, window_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  Read read(Atom selection) {
    if (XGetSelectionOwner(d_, selection) == None) return std::optional<std::string>{};
    // UTF-8 first; an owner that refuses it may still offer Latin-1.
    for (Atom target : {utf8_, Atom{XA_STRING}}) {
      XConvertSelection(d_, selection, target, property_, window_, CurrentTime);
      XFlush(d_);
      XEvent e{};
      if (!wait_for(e, [&](const XEvent& ev) {
            return ev.type == SelectionNotify && ev.xselection.requestor == window_;
          }))
        return timed_out();
      if (e.xselection.property == None) continue;  // refused this target
      Read got = take(target);
      // Text or a failure ends the search; an empty answer moves on to the next target.
      if (!got || got.value()) return got;
    }
    return std::optional<std::string>{};
  }

 private:
  // Events that do not match are dropped. That also discards the notice for the INCR marker
  // itself, which precedes SelectionNotify and must not be taken for a first chunk.
  template <class Match>
  bool wait_for(XEvent& out, Match match) {
    for (;;) {
      // Xlib may already have queued events, which poll on the socket would not see.
      while (XPending(d_) > 0) {
        XNextEvent(d_, &out);
        if (match(out)) return true;
      }
      const auto now = Clock::now();
      const auto total_left = start_ + limits_.total - now;
      // The idle limit starts afresh on each pass, while the total does not: with the defaults, 29
      // s in, min(3 s, 1 s) leaves 1 s.
      const auto left = std::min<Clock::duration>(limits_.idle, total_left);
      if (left <= Clock::duration::zero()) return false;
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      // Rounded up, since 0.4 ms cut to 0 would make poll return at once.
      const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
      const int n = ::poll(&p, 1, ms);
      if (n == 0) return false;
      if (n < 0 && errno != EINTR) return false;
      if (p.revents & (POLLERR | POLLHUP)) return false;
    }
  }

  static Read timed_out() {
    return Read::failure("the program that holds it did not hand it over in time");
  }

  Read too_large() const {
    return Read::failure("it is larger than " + std::to_string(limits_.max_bytes >> 20) + " MiB");
  }

  // Reads and deletes the property; a chunk's bytes are appended to `out`.
  // Returns the property's type, or None when it could not be read.
  Atom read_property(std::string& out, bool& overflow) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asked for in one piece: the server hands over at most what it holds.
    const long words = static_cast<long>(limits_.max_bytes / 4 + 1);
    // The length is in 4-byte units: 64 MiB gives 16777217, one past the limit. True deletes the
    // property once it is read to its end, which tells an incremental owner to send the next
    // chunk.
    const int status = XGetWindowProperty(d_, window_, property_, 0, words, True, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    if (status != Success) {
      if (data) XFree(data);
      return None;
    }
    // Xlib stores format 32 items as C longs, which are 8 bytes on 64-bit Linux.
    const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    const std::size_t bytes = unit * count;
    if (after > 0 || out.size() + bytes > limits_.max_bytes) {
      overflow = true;
    } else if (data && type != incr_) {
      out.append(reinterpret_cast<const char*>(data), bytes);
    }
    if (data) XFree(data);
    return type;
  }

  Read take(Atom target) {
    std::string text;
    bool overflow = false;
    const Atom type = read_property(text, overflow);
    if (type == None) return std::optional<std::string>{};
    if (type == incr_) {
      text.clear();
      overflow = false;
      // The owner now writes chunks into the property, each after we delete
      // the last; an empty chunk ends the transfer.
      for (;;) {
        XEvent e{};
        if (!wait_for(e, [&](const XEvent& ev) {
              return ev.type == PropertyNotify && ev.xproperty.window == window_ &&
                     ev.xproperty.atom == property_ && ev.xproperty.state == PropertyNewValue;
            }))
          return timed_out();
        const std::size_t before = text.size();
        if (read_property(text, overflow) == None) return timed_out();
        // Checked before the size comparison: an oversized chunk is not appended either, and would
        // pass for the empty one that ends the transfer.
        if (overflow) {
          // Leave the owner's side to its own time-out; we stop listening.
          return too_large();
        }
        if (text.size() == before) break;
      }
    } else if (overflow) {
      return too_large();
    }
    if (text.empty()) return std::optional<std::string>{};
    if (target == XA_STRING) text = latin1_to_utf8(text);
    return std::optional<std::string>{std::move(text)};
  }

  Display* d_;
  SelectionLimits limits_;
  // Set once, so both targets and all chunks draw on the same total time.
  Clock::time_point start_;
  Atom utf8_, incr_, property_;
  Window window_ = None;
};

}  // namespace

Read read_x11_selection(Selection which, const SelectionLimits& limits,
                        const std::string& display) {
  std::unique_ptr<Display, DisplayCloser> d(
      XOpenDisplay(display.empty() ? nullptr : display.c_str()));
  if (!d) return Read::failure("there is no X display to read it from");
  const Atom selection =
      which == Selection::Clipboard ? XInternAtom(d.get(), "CLIPBOARD", False) : XA_PRIMARY;
  // Declared after the connection, so its window is destroyed before the display closes.
  Reader reader(d.get(), limits);
  return reader.read(selection);
}

}  // namespace brisklane::ui
