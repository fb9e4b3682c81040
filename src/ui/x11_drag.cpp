#include "ui/x11_drag.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "log/log.hpp"

namespace brisklane::ui {
namespace {

// X reports a request on a window that is gone as an error, and Xlib's
// default handler ends the program. A drag source may vanish at any time,
// between its enter message and the reads of its type list (ours, and SDL's
// own, which has no guard), so the handler stays for the program's life.
int note_x_error(Display*, XErrorEvent* e) {
  log::debug("brisklane::ui::x11", "X error {} on request {}.{} (ignored)", int(e->error_code),
             int(e->request_code), int(e->minor_code));
  return 0;
}

class X11DragWatch final : public DragWatch {
 public:
  // The atoms in one round trip, not one each.
  explicit X11DragWatch(Display* display) : display_(display) {
    char* names[] = {const_cast<char*>("XdndEnter"), const_cast<char*>("XdndLeave"),
                     const_cast<char*>("XdndDrop"), const_cast<char*>("XdndTypeList"),
                     const_cast<char*>("text/uri-list")};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(display, names, static_cast<int>(std::size(names)), False, atoms);
    enter_ = atoms[0];
    leave_ = atoms[1];
    drop_ = atoms[2];
    type_list_ = atoms[3];
    uri_list_ = atoms[4];
  }

  Change on_event(const SDL_SysWMmsg& msg) override {
    if (msg.subsystem != SDL_SYSWM_X11) return Change::Nothing;
    const XEvent& e = msg.msg.x11.event;
    if (e.type != ClientMessage) return Change::Nothing;
    const Atom type = e.xclient.message_type;
    if (type == enter_) {
      const bool files = offers_files(e.xclient);
      if (files == hovering_) return Change::Nothing;
      hovering_ = files;
      return files ? Change::FilesEntered : Change::FilesLeft;
    }
    if (type == leave_ && hovering_) {
      hovering_ = false;
      return Change::FilesLeft;
    }
    // The drop's own events follow; a later drag starts anew.
    if (type == drop_) hovering_ = false;
    return Change::Nothing;
  }

 private:
  // The types are in the message, or, when there are more than three, in a
  // property of the source window.
  bool offers_files(const XClientMessageEvent& m) {
    std::vector<Atom> types;
    if (m.data.l[1] & 1) {
      types = source_types(static_cast<Window>(m.data.l[0]));
    } else {
      for (int i = 2; i <= 4; ++i)
        if (m.data.l[i] != None) types.push_back(static_cast<Atom>(m.data.l[i]));
    }
    return std::find(types.begin(), types.end(), uri_list_) != types.end();
  }

  std::vector<Atom> source_types(Window source) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display_, source, type_list_, 0, 1024, False, XA_ATOM,
                                          &actual, &format, &count, &after, &data);
    std::vector<Atom> out;
    if (status == Success && data && actual == XA_ATOM && format == 32) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      out.assign(atoms, atoms + count);
    }
    if (data) XFree(data);
    return out;
  }

  Display* display_;
  Atom enter_, leave_, drop_, type_list_, uri_list_;
  bool hovering_ = false;
};

}  // namespace

std::optional<std::string> x11_display_name(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      !info.info.x11.display)
    return std::nullopt;
  const char* name = DisplayString(info.info.x11.display);
  return std::string(name ? name : "");
}

std::unique_ptr<DragWatch> DragWatch::attach(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      !info.info.x11.display)
    return nullptr;
  XSetErrorHandler(note_x_error);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return std::make_unique<X11DragWatch>(info.info.x11.display);
}

}  // namespace brisklane::ui
