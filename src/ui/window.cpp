#include "ui/window.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "log/log.hpp"
#include "ui/fonts.hpp"
#include "ui/frame_damage.hpp"
#include "ui/glyph_cache.hpp"
#include "ui/glyph_texture.hpp"
#include "ui/gpu.hpp"
#include "ui/icon.hpp"
#include "ui/keys.hpp"
#include "ui/paint.hpp"
#include "ui/platform.hpp"
#include "ui/pointer_press.hpp"
#include "ui/software_draw.hpp"
#include "ui/terminal_canvas_element.hpp"
#include "ui/x11_background.hpp"
#include "ui/x11_drag.hpp"

namespace brisklane::ui {
namespace {

constexpr std::string_view kWindowTarget = "brisklane::ui::window";
constexpr std::string_view kGpuTarget = "brisklane::ui::gpu";

// Shared with every waker handed out; outlives the shell.
struct WakeState {
  std::mutex mutex;
  bool closed = false;
  std::atomic<bool> pending{false};
  Uint32 type = 0;
};

void wake_loop(const std::shared_ptr<WakeState>& wake) {
  if (wake->pending.exchange(true)) return;
  std::lock_guard lock(wake->mutex);
  if (wake->closed) return;
  SDL_Event e{};
  e.type = wake->type;
  if (SDL_PushEvent(&e) != 1) wake->pending.store(false);
}

void sdl_log(void*, int, SDL_LogPriority priority, const char* message) {
  log::Level level = log::Level::info;
  switch (priority) {
    case SDL_LOG_PRIORITY_VERBOSE:
      level = log::Level::trace;
      break;
    case SDL_LOG_PRIORITY_DEBUG:
      level = log::Level::debug;
      break;
    case SDL_LOG_PRIORITY_INFO:
      level = log::Level::info;
      break;
    case SDL_LOG_PRIORITY_WARN:
      level = log::Level::warn;
      break;
    default:
      level = log::Level::error;
      break;
  }
  log::write(level, "sdl", message ? message : "");
}

// Routes SDL's own log into ours, letting through what our filter wants.
void bridge_sdl_log() {
  SDL_LogSetOutputFunction(sdl_log, nullptr);
  SDL_LogPriority p = SDL_LOG_PRIORITY_CRITICAL;
  if (log::enabled("sdl", log::Level::error)) p = SDL_LOG_PRIORITY_ERROR;
  if (log::enabled("sdl", log::Level::warn)) p = SDL_LOG_PRIORITY_WARN;
  if (log::enabled("sdl", log::Level::info)) p = SDL_LOG_PRIORITY_INFO;
  if (log::enabled("sdl", log::Level::debug)) p = SDL_LOG_PRIORITY_DEBUG;
  if (log::enabled("sdl", log::Level::trace)) p = SDL_LOG_PRIORITY_VERBOSE;
  SDL_LogSetAllPriority(p);
}

// Xlib converts window titles through the C library's character type; in
// the "C" locale a title with an em dash would never reach _NET_WM_NAME.
void use_utf8_ctype() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset && std::string_view(codeset) == "UTF-8") return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
    log::debug(kWindowTarget, "no UTF-8 character type available; titles may be garbled");
}

// dbus-launch where libdbus looks for it: its own folder, then the path.
bool have_dbus_launch() {
  if (::access("/usr/bin/dbus-launch", X_OK) == 0) return true;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    // As the launcher's own search reads it: an empty entry is the current folder.
    const std::string file = (dir.empty() ? std::string(".") : std::string(dir)) + "/dbus-launch";
    if (::access(file.c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Faults in the pages of the window's shared image ahead of its first frame,
// while the window is set up, so clearing the image in the first frame does
// not fault on each page. Each page is written from user space: on a virtual
// machine that shadows page tables, pages the kernel populates (madvise)
// still fault on first use, pages written once do not. Faults on one mapping
// run in parallel: the image is cut into chunks that helper threads, and at
// the end the frame that needs the image, claim in turn. Each page is written
// by one thread only, its contents left as they are; nothing else touches
// the image until `finish` returns.
class PagePopulator {
 public:
  ~PagePopulator() { finish(); }

  void start(void* image, std::size_t size) {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (!image || size == 0 || page <= 0) return;
    image_ = static_cast<unsigned char*>(image);
    size_ = size;
    page_ = static_cast<std::size_t>(page);
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned helpers = cores > 2 ? 2 : 1;
    try {
      for (unsigned i = 0; i < helpers; ++i) helpers_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
      // Fewer helpers, or the frame does it all.
    }
  }

  // Touches what is left, then waits for the helpers' last chunks.
  void finish() {
    if (!image_) return;
    run();
    for (std::thread& t : helpers_) t.join();
    helpers_.clear();
    image_ = nullptr;
  }

 private:
  static constexpr std::size_t kChunkPages = 64;

  void run() {
    const std::size_t chunk = kChunkPages * page_;
    for (;;) {
      const std::size_t from = next_.fetch_add(1) * chunk;
      if (from >= size_) return;
      const std::size_t to = std::min(size_, from + chunk);
      auto* bytes = static_cast<volatile unsigned char*>(image_);
      for (std::size_t at = from; at < to; at += page_) bytes[at] = bytes[at];
      bytes[to - 1] = bytes[to - 1];
    }
  }

  unsigned char* image_ = nullptr;
  std::size_t size_ = 0;
  std::size_t page_ = 0;
  std::atomic<std::size_t> next_{0};
  std::vector<std::thread> helpers_;
};

// GL entry points, loaded through SDL so we need not link libGL ourselves.
struct Gl {
  void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
  void(APIENTRY* ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
  void(APIENTRY* Clear)(GLbitfield) = nullptr;
  void(APIENTRY* ReadBuffer)(GLenum) = nullptr;
  void(APIENTRY* PixelStorei)(GLenum, GLint) = nullptr;
  void(APIENTRY* ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
  const GLubyte*(APIENTRY* GetString)(GLenum) = nullptr;

  bool load() {
    auto get = [](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
      return fn != nullptr;
    };
    return get(Viewport, "glViewport") && get(ClearColor, "glClearColor") &&
           get(Clear, "glClear") && get(ReadBuffer, "glReadBuffer") &&
           get(PixelStorei, "glPixelStorei") && get(ReadPixels, "glReadPixels") &&
           get(GetString, "glGetString");
  }

  // An offscreen frame that keeps its pixels between frames, so a frame
  // draws only what changed; without it every frame is drawn whole.
  void(APIENTRY* Enable)(GLenum) = nullptr;
  void(APIENTRY* Disable)(GLenum) = nullptr;
  void(APIENTRY* Scissor)(GLint, GLint, GLsizei, GLsizei) = nullptr;
  void(APIENTRY* GenFramebuffers)(GLsizei, GLuint*) = nullptr;
  void(APIENTRY* DeleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
  void(APIENTRY* BindFramebuffer)(GLenum, GLuint) = nullptr;
  GLenum(APIENTRY* CheckFramebufferStatus)(GLenum) = nullptr;
  void(APIENTRY* GenRenderbuffers)(GLsizei, GLuint*) = nullptr;
  void(APIENTRY* DeleteRenderbuffers)(GLsizei, const GLuint*) = nullptr;
  void(APIENTRY* BindRenderbuffer)(GLenum, GLuint) = nullptr;
  void(APIENTRY* RenderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei) = nullptr;
  void(APIENTRY* FramebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint) = nullptr;
  void(APIENTRY* BlitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                  GLbitfield, GLenum) = nullptr;

  bool load_offscreen() {
    auto get = [](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
      return fn != nullptr;
    };
    return get(Enable, "glEnable") && get(Disable, "glDisable") && get(Scissor, "glScissor") &&
           get(GenFramebuffers, "glGenFramebuffers") &&
           get(DeleteFramebuffers, "glDeleteFramebuffers") &&
           get(BindFramebuffer, "glBindFramebuffer") &&
           get(CheckFramebufferStatus, "glCheckFramebufferStatus") &&
           get(GenRenderbuffers, "glGenRenderbuffers") &&
           get(DeleteRenderbuffers, "glDeleteRenderbuffers") &&
           get(BindRenderbuffer, "glBindRenderbuffer") &&
           get(RenderbufferStorage, "glRenderbufferStorage") &&
           get(FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
           get(BlitFramebuffer, "glBlitFramebuffer");
  }
};

// What a frame shows beyond its draw lists.
std::uint64_t frame_key(const Theme& theme, std::uint64_t textures) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(&theme.background, sizeof theme.background);
  mix(&textures, sizeof textures);
  return h;
}

// Draws `data` within `area` (display coordinates) only: each command's clip
// is narrowed to it, and commands outside it are skipped by the back ends.
template <class Draw>
void draw_within(ImDrawData* data, const Rect& area, Draw&& draw) {
  const ImVec4 a{data->DisplayPos.x + area.x, data->DisplayPos.y + area.y,
                 data->DisplayPos.x + area.x + area.width,
                 data->DisplayPos.y + area.y + area.height};
  std::vector<ImVec4> saved;
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (ImDrawCmd& c : data->CmdLists[i]->CmdBuffer) {
      saved.push_back(c.ClipRect);
      ImVec4& r = c.ClipRect;
      r = {std::max(r.x, a.x), std::max(r.y, a.y), std::min(r.z, a.z), std::min(r.w, a.w)};
      if (r.z < r.x) r.z = r.x;
      if (r.w < r.y) r.w = r.y;
    }
  draw();
  std::size_t k = 0;
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (ImDrawCmd& c : data->CmdLists[i]->CmdBuffer) c.ClipRect = saved[k++];
}

// Whether a window of the frame just built is hidden while it is measured.
bool measuring_window() {
  for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && (w->HiddenFramesCannotSkipItems > 0 || w->HiddenFramesCanSkipItems > 0))
      return true;
  return false;
}

// The kind of text input that takes the keys of the next frame: the one
// active and drawn in the frame just built, or the one a focus request of
// that frame makes active (only text inputs ask for the keyboard). The
// toolkit's own flag for it runs a frame behind: it still names an input
// in the frame that closed it.
keys::TextFocus text_focus_now() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool editing =
      g.ActiveId != 0 && g.ActiveIdIsAlive == g.ActiveId && g.InputTextState.ID == g.ActiveId;
  if (editing)
    return (g.InputTextState.Flags & ImGuiInputTextFlags_Multiline) != 0
               ? keys::TextFocus::MultiLine
               : keys::TextFocus::SingleLine;
  if (g.NavMoveSubmitted && (g.NavMoveFlags & ImGuiNavMoveFlags_FocusApi) != 0)
    return keys::TextFocus::SingleLine;
  return keys::TextFocus::None;
}

bool whole_number(float v) {
  return v == std::floor(v);
}

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext gl_context = nullptr;
  SDL_Renderer* renderer = nullptr;
  Backend backend = Backend::Software;
  Gl gl;
  const char* glsl_version = "#version 150";
  ImGuiContext* imgui = nullptr;
  bool sdl_up = false;
  ToolkitPlatform platform;
  bool renderer_up = false;
  std::shared_ptr<WakeState> wake = std::make_shared<WakeState>();
  std::string title;
  Theme theme;
  WidgetOps ops;
  bool focused = true;
  keys::TextFocus text_focus = keys::TextFocus::None;  // as of the last frame drawn
  std::optional<KeyEvent> pending_key;
  std::uint64_t pending_key_after = 0;  // its text-input changes queued before it
  // A key other than typing may close or open a text input: whether one
  // takes the input after it is known only once a frame has drawn what the
  // key did. That input waits here, in order, until then. Set while it
  // waits: the key's place among the toolkit's input (the application has
  // it once the toolkit has been fed that far).
  std::optional<std::uint64_t> deferring_after;
  std::deque<SDL_Event> deferred;
  bool key_frame = false;  // the frame being built shows what that key did
  bool drop_had_files = false;
  // Drags entering and leaving, on X11; watched from the first frame on, as
  // asking the server for its atoms would hold that frame back.
  std::unique_ptr<DragWatch> drag_watch;
  bool drag_watched = false;
  // What the window shows, to skip presenting a frame identical to it and to
  // draw only the parts of a frame that changed.
  FrameDamage damage;
  bool must_present = true;
  bool map_with_first_frame = false;  // the window is hidden until its first frame is sent
  bool presented = false;             // by the last end_frame
  PagePopulator populate;             // faults in the window's image while the window is set up
  bool discarded = false;             // the last frame drew with fonts not built yet
  // Drawing the icon takes longer than a frame: it is drawn on a thread of
  // its own once the first frame is shown, and set when done.
  bool icon_wanted = false;
  std::future<Screenshot> icon;
  std::uint64_t fonts_generation = 0;
  GLuint fbo = 0, fbo_color = 0;
  int fbo_width = 0, fbo_height = 0;
  bool offscreen_failed = false;
  // The last screenshot and the frame it shows: an unchanged window is not
  // read back again.
  std::optional<Screenshot> last_shot;
  std::uint64_t last_shot_hash = 0;
  // The terminal panes' glyphs; the texture needs the back end's context.
  std::unique_ptr<GlyphCache> glyph_cache;
  std::unique_ptr<GlyphTexture> glyph_texture;
  std::uint64_t frame_atlas_generation = 0;
  int glyph_redraws = 0;  // frames in a row drawn again for a moved atlas
  ImGuiMouseCursor asked_cursor = ImGuiMouseCursor_Arrow;  // by the last frame
  int measure_redraws = 0;  // frames in a row drawn again for a window being measured

  ~Impl() {
    populate.finish();
    for (SDL_Event& e : deferred)
      if ((e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) && e.drop.file) SDL_free(e.drop.file);
    {
      std::lock_guard lock(wake->mutex);
      wake->closed = true;
    }
    if (glyph_cache) set_terminal_glyphs(nullptr, nullptr);
    drop_offscreen();
    glyph_texture.reset();
    glyph_cache.reset();
    if (renderer_up) {
      if (backend == Backend::Gl)
        ImGui_ImplOpenGL3_Shutdown();
      else
        ImGui_ImplSDLRenderer_Shutdown();
    }
    platform.detach();
    if (imgui) ImGui::DestroyContext(imgui);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (gl_context) SDL_GL_DeleteContext(gl_context);
    if (window) SDL_DestroyWindow(window);
    if (sdl_up) SDL_Quit();
  }

  SDL_Window* make_window(const WindowSettings& s, Uint32 extra) {
    SDL_Window* w =
        SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, s.width,
                         s.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | extra);
    if (w) SDL_SetWindowMinimumSize(w, s.min_width, s.min_height);
    return w;
  }

  // Returns an empty text on success, else why GL cannot be used.
  // Tries a 3.2 core context, then a 3.0 one for older drivers. Returns an
  // empty text on success, else why GL cannot be used.
  std::string try_gl(const WindowSettings& s) {
    std::string why;
    for (const bool core : {true, false}) {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, core ? SDL_GL_CONTEXT_PROFILE_CORE : 0);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, core ? 2 : 0);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
      SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
      // Hidden until it is known that OpenGL is kept.
      window = make_window(s, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      if (!window) return std::string("no OpenGL window: ") + SDL_GetError();
      gl_context = SDL_GL_CreateContext(window);
      if (!gl_context) {
        why = std::string("no OpenGL 3 context: ") + SDL_GetError();
        drop_gl();
        continue;
      }
      SDL_GL_MakeCurrent(window, gl_context);
      SDL_GL_SetSwapInterval(1);
      if (!gl.load()) return "the OpenGL driver lacks basic entry points";
      glsl_version = core ? "#version 150" : "#version 130";
      return {};
    }
    return why;
  }

  // The offscreen frame at the drawable's size; false when there is none,
  // and `fresh` when its pixels are new.
  bool offscreen(int w, int h, bool& fresh) {
    fresh = false;
    if (offscreen_failed || backend != Backend::Gl) return false;
    if (fbo && fbo_width == w && fbo_height == h) return true;
    drop_offscreen();
    fresh = true;
    if (!gl.load_offscreen()) {
      offscreen_failed = true;
      log::debug(kGpuTarget, "no offscreen frame buffers; every frame is drawn whole");
      return false;
    }
    gl.GenFramebuffers(1, &fbo);
    gl.GenRenderbuffers(1, &fbo_color);
    gl.BindRenderbuffer(GL_RENDERBUFFER, fbo_color);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fbo_color);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      drop_offscreen();
      offscreen_failed = true;
      log::debug(kGpuTarget, "offscreen frame buffer incomplete; every frame is drawn whole");
      return false;
    }
    fbo_width = w;
    fbo_height = h;
    return true;
  }

  void drop_offscreen() {
    if (gl_context && gl.DeleteFramebuffers) {
      if (fbo) gl.DeleteFramebuffers(1, &fbo);
      if (fbo_color) gl.DeleteRenderbuffers(1, &fbo_color);
    }
    fbo = fbo_color = 0;
    fbo_width = fbo_height = 0;
  }

  void drop_gl() {
    if (gl_context) SDL_GL_DeleteContext(gl_context);
    gl_context = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
  }

  base::Status open(const WindowSettings& s) {
    use_utf8_ctype();
    bridge_sdl_log();
    // The interface fonts are built while SDL starts: neither needs the
    // other, and nothing touches the toolkit's context until they are done.
    // Leaving early waits for them (the future's end joins its thread).
    IMGUI_CHECKVERSION();
    imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGuiStyle& style = ImGui::GetStyle();
    style.AntiAliasedFill = true;
    style.AntiAliasedLines = true;
    auto build_fonts = [&s] { return load_fonts(s.text_size, true, s.ui_sizes_at_start); };
    std::future<bool> fonts;
    try {
      fonts = std::async(std::launch::async, build_fonts);
    } catch (const std::system_error&) {
      fonts = std::async(std::launch::deferred, build_fonts);
    }
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SDL asks for the session bus while it starts; with none to be had,
    // libdbus would fork this whole process to fail to run dbus-launch. An
    // address no transport takes fails at once; it is not passed on to the
    // shells.
    const bool no_bus = !session_bus_reachable(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                               std::getenv("XDG_RUNTIME_DIR"), have_dbus_launch());
    if (no_bus) ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    const int sdl = SDL_Init(SDL_INIT_VIDEO);
    if (no_bus) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (sdl != 0)
      return base::Status::failure(std::string("Could not start the window system: ") +
                                   SDL_GetError());
    sdl_up = true;
    wake->type = SDL_RegisterEvents(1);
    if (wake->type == static_cast<Uint32>(-1))
      return base::Status::failure("Could not register the wake-up event");

    apply_power_preference(std::getenv(kGpuPowerVariable));
    BackendChoice choice = choose_backend(std::getenv(kGpuBackendVariable));
    if (!choice.fallback_reason.empty())
      log::warn(kGpuTarget, "{}; using the software renderer", choice.fallback_reason);
    backend = choice.backend;
    if (backend == Backend::Gl && !s.backend_named && !has_gpu_device()) {
      log::info(kGpuTarget,
                "no GPU device, so OpenGL would be a software rasteriser; using the software "
                "renderer, which starts sooner, holds less memory and shows typing sooner ({}=gl "
                "keeps OpenGL)",
                kGpuBackendVariable);
      backend = Backend::Software;
    }
    if (backend == Backend::Gl) {
      // Mesa's software rasteriser starts a thread per core by default; a
      // terminal's frame is small, and those threads would take the cores from
      // the programs whose output it is drawing. One is enough. The variable
      // is read when the context is made and is not passed on to the shells.
      const bool own_raster_threads = !std::getenv("LP_NUM_THREADS");
      if (own_raster_threads) ::setenv("LP_NUM_THREADS", "1", 0);
      const std::string why = try_gl(s);
      if (own_raster_threads) ::unsetenv("LP_NUM_THREADS");
      if (!why.empty()) {
        log::warn(kGpuTarget, "OpenGL back end unavailable ({}); using the software renderer", why);
        drop_gl();
        backend = Backend::Software;
      } else if (const auto* device = gl.GetString(GL_RENDERER);
                 !s.backend_named && device &&
                 is_software_rasteriser(reinterpret_cast<const char*>(device))) {
        log::info(kGpuTarget,
                  "OpenGL here is a software rasteriser ({}); using the software renderer, which "
                  "starts sooner, holds less memory and shows typing sooner ({}=gl keeps OpenGL)",
                  reinterpret_cast<const char*>(device), kGpuBackendVariable);
        drop_gl();
        SDL_GL_UnloadLibrary();
        backend = Backend::Software;
      } else {
        SDL_ShowWindow(window);
      }
    }
    if (backend == Backend::Software) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
      // Mapped with its first picture: an empty window shown while the
      // first frame is made would only be drawn over.
      window = make_window(s, SDL_WINDOW_HIDDEN);
      if (!window)
        return base::Status::failure(std::string("Could not create the window: ") + SDL_GetError());
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer)
        return base::Status::failure(std::string("Could not create the software renderer: ") +
                                     SDL_GetError());
      map_with_first_frame = draws_while_hidden();
      if (!map_with_first_frame) SDL_ShowWindow(window);
      if (SDL_Surface* image = SDL_GetWindowSurface(window)) {
        void* pixels = image->pixels;
        const auto size =
            static_cast<std::size_t>(image->pitch) * static_cast<std::size_t>(image->h);
        populate.start(pixels, size);
      }
    }
    title = s.title;

    icon_wanted = s.icon;

    if (!fonts.get()) return base::Status::failure("Could not build the font atlas");
    if (backend == Backend::Gl) {
      renderer_up = ImGui_ImplOpenGL3_Init(glsl_version);
      const auto* version = gl.GetString(GL_VERSION);
      const auto* device = gl.GetString(GL_RENDERER);
      log::info(kGpuTarget, "OpenGL back end: {} ({})",
                device ? reinterpret_cast<const char*>(device) : "?",
                version ? reinterpret_cast<const char*>(version) : "?");
    } else {
      renderer_up = ImGui_ImplSDLRenderer_Init(renderer);
      log::info(kGpuTarget, "software back end");
    }
    if (!renderer_up)
      return base::Status::failure("Could not start the interface toolkit's back ends");
    platform.attach(window);
    start_glyphs();
    focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return base::Status::success();
  }

  // SDL's renderer skips drawing while its window is hidden, as it last
  // heard from the window's events; told that it is shown, it draws the first
  // frame before the window is mapped. Checked on a pixel: a renderer that
  // still skips has the window shown at once.
  bool draws_while_hidden() {
    SDL_Event shown{};
    shown.type = SDL_WINDOWEVENT;
    shown.window.event = SDL_WINDOWEVENT_SHOWN;
    shown.window.windowID = SDL_GetWindowID(window);
    if (SDL_PushEvent(&shown) != 1) return false;
    const SDL_Rect probe{0, 0, 1, 1};
    SDL_SetRenderDrawColor(renderer, 0x12, 0x34, 0x56, 0xff);
    if (SDL_RenderFillRect(renderer, &probe) != 0) return false;
    Uint8 rgba[4] = {};
    if (SDL_RenderReadPixels(renderer, &probe, SDL_PIXELFORMAT_RGBA32, rgba, 4) != 0) return false;
    return rgba[0] == 0x12 && rgba[1] == 0x34 && rgba[2] == 0x56;
  }

  // Called once a frame has been shown.
  void set_icon_when_drawn() {
    if (icon_wanted) {
      icon_wanted = false;
      try {
        icon = std::async(std::launch::async, [wake = this->wake] {
          Screenshot drawn = render_icon(kIconSize);
          wake_loop(wake);  // a frame sets it
          return drawn;
        });
      } catch (const std::system_error&) {
        icon = std::async(std::launch::deferred, [] { return render_icon(kIconSize); });
      }
    }
    if (!icon.valid() || icon.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
      return;
    Screenshot drawn = icon.get();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        drawn.rgba.data(), drawn.width, drawn.height, 32, drawn.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
      SDL_SetWindowIcon(window, surface);
      SDL_FreeSurface(surface);
    }
  }

  // Without a glyph cache the panes draw through the toolkit's font, so a
  // failure here costs looks, not the window.
  void start_glyphs() {
    // A quarter of the default atlas holds a shell's first screens; it grows
    // when more glyphs are drawn, and its pages cost start-up their faults.
    GlyphCache::Options options;
    options.atlas_initial = 256;
    GlyphCache::Created created = GlyphCache::create(options);
    if (!created.cache) {
      log::warn(kGpuTarget, "terminal glyph cache unavailable ({}); using the interface font",
                created.error);
      return;
    }
    glyph_texture =
        backend == Backend::Gl ? make_gl_glyph_texture() : make_sdl_glyph_texture(renderer);
    if (!glyph_texture) {
      log::warn(kGpuTarget, "no texture for terminal glyphs; using the interface font");
      return;
    }
    glyph_cache = std::move(created.cache);
    glyph_cache->upload(*glyph_texture);  // the texture exists before the first frame
    set_terminal_glyphs(glyph_cache.get(), glyph_texture.get());
  }

  // The toolkit's draw lists into the window's surface, solid and glyph
  // quads by the direct path.
  void draw_software(ImDrawData* data) {
    auto pixels = [this](ImTextureID id) -> TexturePixels {
      const ImFontAtlas* fonts = ImGui::GetIO().Fonts;
      if (id == fonts->TexID && fonts->TexPixelsRGBA32)
        return {reinterpret_cast<const std::uint8_t*>(fonts->TexPixelsRGBA32), fonts->TexWidth,
                fonts->TexHeight};
      if (glyph_cache && glyph_texture && id == glyph_texture->id()) {
        const GlyphAtlas& atlas = glyph_cache->atlas();
        return {atlas.pixels().data(), atlas.width(), atlas.height()};
      }
      return {};
    };
    if (!ui::draw_software(renderer, SDL_GetWindowSurface(window), data, pixels))
      ImGui_ImplSDLRenderer_RenderDrawData(data);
  }

  void flush_key(Input& in) {
    if (pending_key) {
      if (!keys::only_types(*pending_key)) deferring_after = pending_key_after;
      in.events.emplace_back(std::move(*pending_key));
      in.events_after.push_back(pending_key_after);
    }
    pending_key.reset();
  }

  // Takes `e` in; false when it must wait for the frame of a key before it.
  bool handle(const SDL_Event& e, Input& in) {
    if (e.type == wake->type) {
      wake->pending.store(false);
      in.woken = true;
      return true;
    }
    if (e.type == SDL_QUIT) {
      in.quit = true;
      return true;
    }
    // A window event waits for what the toolkit has queued before it. With
    // no text input focused that is only key releases and modifiers, which
    // the application's keys need not wait a frame for.
    const std::uint64_t after =
        text_focus == keys::TextFocus::None ? platform.fed_total() : platform.queued_total();
    auto emit = [&](WindowEvent ev) {
      in.events.push_back(std::move(ev));
      in.events_after.push_back(after);
    };
    // X events come between a key and its text (dead keys, Compose): they
    // must not send the key on without it. They tell of drags only, which
    // need not wait behind keys.
    if (e.type == SDL_SYSWMEVENT) {
      if (drag_watch && e.syswm.msg) {
        switch (drag_watch->on_event(*e.syswm.msg)) {
          case DragWatch::Change::FilesEntered:
            emit(FileHovered{});
            in.redraw = true;
            break;
          case DragWatch::Change::FilesLeft:
            emit(FilesHoveredLeft{});
            in.redraw = true;
            break;
          case DragWatch::Change::Nothing:
            break;
        }
      }
      return true;
    }
    // A key goes on with its text, or when anything else comes.
    if (e.type != SDL_TEXTINPUT) flush_key(in);
    if (deferring_after) return false;
    const bool escape =
        (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_ESCAPE;
    // Escape would revert a text input's edits; the application decides what it means.
    if (!escape) platform.on_event(e, text_focus != keys::TextFocus::None);

    if (e.type == SDL_TEXTINPUT) {
      if (pending_key && !pending_key->text) pending_key->text = std::string(e.text.text);
      flush_key(in);
      in.redraw = true;
      return true;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN) {
      // The toolkit's numbers: 0 left, 1 right, 2 middle.
      const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                         : e.button.button == SDL_BUTTON_RIGHT  ? 1
                         : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : -1;
      note_button_press(button, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    }
    switch (e.type) {
      case SDL_KEYDOWN:
        pending_key = keys::from_sdl(e, text_focus);
        pending_key_after = after;
        in.redraw = true;
        break;
      case SDL_KEYUP:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEWHEEL:
      case SDL_TEXTEDITING:
        in.redraw = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused = true;
            emit(FocusChanged{true});
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused = false;
            emit(FocusChanged{false});
            break;
          case SDL_WINDOWEVENT_CLOSE:
            emit(CloseRequested{});
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            must_present = true;
            break;
          default:
            break;
        }
        in.redraw = true;
        break;
      case SDL_DROPBEGIN:
        drop_had_files = false;
        emit(FileHovered{});
        break;
      case SDL_DROPFILE:
        if (e.drop.file) {
          drop_had_files = true;
          emit(FileDropped{std::string(e.drop.file)});
          SDL_free(e.drop.file);
        }
        break;
      case SDL_DROPTEXT:
        if (e.drop.file) SDL_free(e.drop.file);
        break;
      case SDL_DROPCOMPLETE:
        if (!drop_had_files) emit(FilesHoveredLeft{});
        drop_had_files = false;
        in.redraw = true;
        break;
      default:
        break;
    }
    return true;
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() = default;

base::Status Window::open(const WindowSettings& settings) {
  return impl_->open(settings);
}

std::function<void()> Window::waker() const {
  return [wake = impl_->wake] { wake_loop(wake); };
}

Window::Input Window::wait(std::optional<std::chrono::milliseconds> timeout) {
  Input in;
  Impl& s = *impl_;
  // Input that waited for a key's frame goes first, once that frame is drawn.
  bool replayed = false;
  while (!s.deferring_after && !s.deferred.empty() && s.handle(s.deferred.front(), in)) {
    s.deferred.pop_front();
    replayed = true;
  }
  if (replayed) timeout = std::chrono::milliseconds(0);
  auto take = [&](const SDL_Event& ev) {
    if (!s.handle(ev, in)) s.deferred.push_back(ev);
  };
  SDL_Event e;
  int got = 0;
  if (!timeout)
    got = SDL_WaitEvent(&e);
  else if (timeout->count() <= 0)
    got = SDL_PollEvent(&e);
  else
    got =
        SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(timeout->count(), 1 << 30)));
  if (got) {
    take(e);
    while (SDL_PollEvent(&e)) take(e);
  }
  s.flush_key(in);
  return in;
}

bool Window::user_input_waiting() {
  if (!impl_->deferred.empty()) return true;
  SDL_PumpEvents();
  return SDL_HasEvents(SDL_KEYDOWN, SDL_TEXTINPUT) ||
         SDL_HasEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL);
}

void Window::set_title(const std::string& title) {
  if (title == impl_->title) return;
  impl_->title = title;
  SDL_SetWindowTitle(impl_->window, title.c_str());
}

void Window::set_theme(const Theme& theme) {
  impl_->theme = theme;
  ImGuiStyle& style = ImGui::GetStyle();
  const Color t = theme.text;
  style.Colors[ImGuiCol_Text] = ImVec4(t.r, t.g, t.b, t.a);
  const Color p = theme.primary;
  style.Colors[ImGuiCol_NavHighlight] = ImVec4(p.r, p.g, p.b, p.a);
  style.Colors[ImGuiCol_TextSelectedBg] = ImVec4(p.r, p.g, p.b, 0.35f);
}

const Theme& Window::theme() const {
  return impl_->theme;
}

Size Window::display_size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

std::chrono::milliseconds Window::frame_interval() const {
  // Asked each frame: the window may move to a display with another rate.
  SDL_DisplayMode mode{};
  int hz = 60;  // what a display that reports no rate (Xvfb) gets
  const int display = SDL_GetWindowDisplayIndex(impl_->window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    hz = mode.refresh_rate;
  return std::chrono::milliseconds(std::clamp(1000 / hz, 4, 50));
}

bool Window::input_pending() const {
  return impl_->platform.input_pending();
}

std::uint64_t Window::input_fed() const {
  return impl_->platform.fed_total();
}

void Window::hold_input_from(std::optional<std::uint64_t> position) {
  impl_->platform.hold_from(position);
}

void Window::begin_frame() {
  if (fonts_wanted() && build_wanted_fonts()) {
    if (impl_->backend == Backend::Gl) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    } else {
      ImGui_ImplSDLRenderer_DestroyFontsTexture();
      ImGui_ImplSDLRenderer_CreateFontsTexture();
    }
    ++impl_->fonts_generation;
  }
  if (impl_->icon.valid()) impl_->set_icon_when_drawn();
  // Held messages are released before the frame is built, and feeding
  // comes after: the key's message has been handled.
  impl_->key_frame =
      impl_->deferring_after && impl_->platform.fed_total() >= *impl_->deferring_after;
  if (impl_->backend == Backend::Gl)
    ImGui_ImplOpenGL3_NewFrame();
  else
    ImGui_ImplSDLRenderer_NewFrame();
  impl_->platform.new_frame();
  ImGui::NewFrame();
  impl_->ops.begin_frame();
  if (impl_->glyph_cache) {
    impl_->glyph_cache->begin_frame();
    impl_->frame_atlas_generation = impl_->glyph_cache->atlas().generation();
  }
  if (impl_->ops.take_unfocus_all()) {
    ImGui::ClearActiveID();
    ImGui::FocusWindow(nullptr);
  }
  paint::begin_root(display_size());
}

std::optional<Screenshot> Window::end_frame(bool screenshot) {
  paint::end_root();
  ImGui::Render();
  Impl& s = *impl_;
  // Glyphs first drawn this frame reach the texture before it is drawn.
  if (s.glyph_cache && s.glyph_texture) {
    s.glyph_cache->upload(*s.glyph_texture);
    // Panes drawn before the atlas moved this frame show stale glyphs until
    // they are drawn again; bounded, in case every frame overflows it.
    if (s.glyph_cache->atlas().generation() == s.frame_atlas_generation) {
      s.glyph_redraws = 0;
    } else if (s.glyph_redraws < 3) {
      ++s.glyph_redraws;
      waker()();
    }
  }
  // The back end sets the pointer shape a frame asked for only when the next
  // frame starts: without that frame, a hand over a link would wait for the
  // next event.
  if (ImGui::GetMouseCursor() != s.asked_cursor) {
    s.asked_cursor = ImGui::GetMouseCursor();
    waker()();
  }
  // A popup, menu list or tooltip the toolkit sizes to its contents is hidden
  // in its first frame, while it is measured: the frame that shows it must
  // follow without waiting for another event. Bounded, in case one is
  // hidden every frame.
  if (measuring_window() && s.measure_redraws < 3) {
    ++s.measure_redraws;
    waker()();
  } else {
    s.measure_redraws = 0;
  }
  s.text_focus = text_focus_now();
  if (s.key_frame) s.deferring_after.reset();
  const Color bg = s.theme.background;
  std::optional<Screenshot> shot;
  s.presented = false;
  s.discarded = false;
  // Sizes the interface draws at are built on first use: a frame that asked
  // for one was drawn with another standing in, so it is not shown but drawn
  // again at once. They are built when the next frame begins, after the
  // messages this one emitted: the shell starts as soon as its pane's size is
  // known.
  if (fonts_wanted()) {
    s.discarded = true;
    return shot;
  }
  ImDrawData* data = ImGui::GetDrawData();
  const std::uint64_t atlas = s.glyph_cache ? s.glyph_cache->atlas().generation() : 0;
  FrameDamage::Result damage =
      s.damage.compare(*data, frame_key(s.theme, atlas ^ (s.fonts_generation << 32)));
  // Presenting costs far more than building a frame: skip frames that would
  // show exactly what the window already shows.
  const bool unchanged = !s.must_present && damage.unchanged();
  if (screenshot && unchanged && s.last_shot && s.last_shot_hash == damage.hash) return s.last_shot;
  if (!screenshot && unchanged) return shot;
  if (s.must_present || unchanged || !whole_number(data->FramebufferScale.x) ||
      !whole_number(data->FramebufferScale.y))
    damage.whole = true;
  const ImVec2 scale = data->FramebufferScale;
  s.must_present = false;
  s.populate.finish();
  int w = 0, h = 0;
  if (s.backend == Backend::Gl) {
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    bool fresh = false;
    const bool offscreen = s.offscreen(w, h, fresh);
    if (!offscreen || fresh) damage.whole = true;
    if (offscreen) s.gl.BindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    s.gl.Viewport(0, 0, w, h);
    s.gl.ClearColor(bg.r, bg.g, bg.b, 1.0f);
    if (damage.whole) {
      s.gl.Clear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(data);
    } else {
      for (const Rect& r : damage.rects) {
        const auto y1 = static_cast<GLint>((r.y + r.height) * scale.y);
        s.gl.Enable(GL_SCISSOR_TEST);
        s.gl.Scissor(static_cast<GLint>(r.x * scale.x), h - y1,
                     static_cast<GLsizei>(r.width * scale.x),
                     static_cast<GLsizei>(r.height * scale.y));
        s.gl.Clear(GL_COLOR_BUFFER_BIT);
        s.gl.Disable(GL_SCISSOR_TEST);
        draw_within(data, r, [&] { ImGui_ImplOpenGL3_RenderDrawData(data); });
      }
    }
    if (offscreen) {
      s.gl.BindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
      s.gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      s.gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      s.gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (screenshot && w > 0 && h > 0) {
      Screenshot img;
      img.width = w;
      img.height = h;
      img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
      s.gl.ReadBuffer(GL_BACK);
      s.gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
      s.gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
      const std::size_t row = static_cast<std::size_t>(w) * 4;
      for (int y = 0; y < h / 2; ++y)  // GL rows run bottom to top
        std::swap_ranges(&img.rgba[y * row], &img.rgba[(y + 1) * row],
                         &img.rgba[static_cast<std::size_t>(h - 1 - y) * row]);
      shot = std::move(img);
    }
    SDL_GL_SwapWindow(s.window);
  } else {
    SDL_GetRendererOutputSize(s.renderer, &w, &h);
    const SDL_Color background{static_cast<Uint8>(std::lround(bg.r * 255)),
                               static_cast<Uint8>(std::lround(bg.g * 255)),
                               static_cast<Uint8>(std::lround(bg.b * 255)), 255};
    SDL_SetRenderDrawColor(s.renderer, background.r, background.g, background.b, background.a);
    // The software renderer draws into the window's own surface, which keeps
    // its pixels from one frame to the next.
    std::vector<SDL_Rect> areas;
    if (damage.whole) {
      SDL_RenderClear(s.renderer);
      s.draw_software(data);
    } else {
      SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
      for (const Rect& r : damage.rects) {
        const SDL_Rect area{static_cast<int>(r.x * scale.x), static_cast<int>(r.y * scale.y),
                            static_cast<int>(r.width * scale.x),
                            static_cast<int>(r.height * scale.y)};
        SDL_RenderFillRect(s.renderer, &area);
        draw_within(data, r, [&] { s.draw_software(data); });
        areas.push_back(area);
      }
    }
    if (screenshot && w > 0 && h > 0) {
      Screenshot img;
      img.width = w;
      img.height = h;
      img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
      if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(),
                               w * 4) == 0)
        shot = std::move(img);
      else
        log::warn(kWindowTarget, "could not read the window back: {}", SDL_GetError());
    }
    // Presenting sends the whole window to the display server; send only
    // the bands drawn again (a typed character is one band, not 4 MB), and
    // of a whole frame only the rows that are not all background.
    bool sent = false;
    if (!areas.empty()) {
      sent =
          SDL_RenderFlush(s.renderer) == 0 &&
          SDL_UpdateWindowSurfaceRects(s.window, areas.data(), static_cast<int>(areas.size())) == 0;
    } else if (damage.whole) {
      const bool map = std::exchange(s.map_with_first_frame, false);
      sent = SDL_RenderFlush(s.renderer) == 0 && present_with_background(s.window, background, map);
      // SDL then finds the window mapped and does the rest of showing it
      // (without a window manager, it takes the keyboard focus).
      if (map) SDL_ShowWindow(s.window);
    }
    if (!sent) SDL_RenderPresent(s.renderer);
  }
  s.damage.shown();
  s.presented = true;
  s.set_icon_when_drawn();
  if (!std::exchange(s.drag_watched, true)) s.drag_watch = DragWatch::attach(s.window);
  if (shot) {
    for (std::size_t i = 3; i < shot->rgba.size(); i += 4)
      shot->rgba[i] = 255;  // a window is opaque
    int lw = 0, lh = 0;
    SDL_GetWindowSize(s.window, &lw, &lh);
    shot->scale = lw > 0 ? static_cast<float>(w) / static_cast<float>(lw) : 1.0f;
    s.last_shot = shot;
    s.last_shot_hash = damage.hash;
  }
  return shot;
}

bool Window::presented() const {
  return impl_->presented;
}

bool Window::discarded() const {
  return impl_->discarded;
}

WidgetOps& Window::ops() {
  return impl_->ops;
}
bool Window::focused() const {
  return impl_->focused;
}

std::optional<std::string> Window::read_clipboard(Selection which) {
  const bool primary = which == Selection::Primary;
  if (!(primary ? SDL_HasPrimarySelectionText() : SDL_HasClipboardText())) return std::nullopt;
  char* text = primary ? SDL_GetPrimarySelectionText() : SDL_GetClipboardText();
  if (!text) return std::nullopt;
  std::string out(text);
  SDL_free(text);
  return out;
}

void Window::write_clipboard(const std::string& text, Selection which) {
  const bool primary = which == Selection::Primary;
  if ((primary ? SDL_SetPrimarySelectionText(text.c_str()) : SDL_SetClipboardText(text.c_str())) !=
      0)
    log::warn(kWindowTarget, "could not set the {}: {}",
              primary ? "primary selection" : "clipboard", SDL_GetError());
}

std::optional<std::string> Window::x11_display() const {
  return x11_display_name(impl_->window);
}

void Window::request_attention() {
  if (!impl_->focused) SDL_FlashWindow(impl_->window, SDL_FLASH_UNTIL_FOCUSED);
}

}  // namespace brisklane::ui
