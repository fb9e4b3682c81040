// Draws every screen of the screen table in a real window and writes one PNG
// per screen, named after the screen and the GPU back end:
//
//   screen-shots OUT_DIR [WIDTHxHEIGHT] [SCREEN...]
//
// Each screen starts from a freshly booted window with one shell and is
// reached through the program's own messages. The back end is the one the
// program would pick (BRISKLANE_GPU_BACKEND chooses). Exits 1 when a
// picture could not be taken or is blank (one colour), 2 on bad arguments.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "app/subscriptions.hpp"
#include "app/update.hpp"
#include "app/view.hpp"
#include "log/setup.hpp"
#include "screen_table.hpp"
#include "ui/gpu.hpp"
#include "ui/png.hpp"
#include "ui/runtime.hpp"

namespace {

using namespace brisklane;
using app::Message;
namespace msg = app::msg;

struct Shots {
  std::shared_ptr<screens::ScreenFiles> files;
  std::vector<const screens::Screen*> rows;
  std::size_t index = 0;
  app::App app;
  std::filesystem::path out;
  std::string backend;
  int failures = 0;
};

// A few frames' time for the shell to print its prompt and the toolkit to
// settle hover and fonts; the state itself is already reached.
app::Task settle_then_shoot() {
  return app::Task::job(
      [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return Message{msg::ScreenshotTick{}};
      },
      [](const std::string&) { return Message{msg::ScreenshotTick{}}; });
}

bool blank(const ui::Screenshot& shot) {
  if (shot.rgba.size() < 4) return true;
  for (std::size_t i = 4; i + 3 < shot.rgba.size(); i += 4)
    for (std::size_t k = 0; k < 3; ++k)
      if (shot.rgba[i + k] != shot.rgba[k]) return false;
  return true;
}

app::Task taken(Shots& s, const ui::Screenshot& shot) {
  const std::string& name = s.rows[s.index]->name;
  const auto path = s.out / (name + "-" + s.backend + ".png");
  if (shot.width <= 0 || shot.height <= 0) {
    std::fprintf(stderr, "%s: no picture was taken\n", name.c_str());
    ++s.failures;
  } else if (blank(shot)) {
    std::fprintf(stderr, "%s: the picture is blank\n", name.c_str());
    ++s.failures;
  }
  if (shot.width > 0) {
    if (auto saved = ui::save_png(path, shot); !saved) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), saved.error().c_str());
      ++s.failures;
    } else {
      std::printf("%s\n", path.c_str());
    }
  }
  if (++s.index == s.rows.size()) return app::Task::close_window();
  s.app = screens::reach_screen(*s.rows[s.index], *s.files, true);
  return settle_then_shoot();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: screen-shots OUT_DIR [WIDTHxHEIGHT] [SCREEN...]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  int width = 1200, height = 760;
  int first_name = 2;
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) == 2) first_name = 3;
  if (width < 480 || height < 300) {
    std::fprintf(stderr, "the window is at least 480x300\n");
    return 2;
  }

  std::vector<const screens::Screen*> rows;
  for (const auto& s : screens::screen_table()) {
    bool wanted = first_name >= argc;
    for (int i = first_name; i < argc; ++i) wanted = wanted || s.name == argv[i];
    if (wanted) rows.push_back(&s);
  }
  if (rows.empty()) {
    std::fprintf(stderr, "no such screen\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);

  const bool backend_named = std::getenv(ui::kGpuBackendVariable) != nullptr;
  if (const auto gpu = ui::apply_gpu_defaults(); !gpu) {
    std::fprintf(stderr, "%s\n", gpu.error().c_str());
    return 1;
  }
  log::install(log::config_from_environment());
  const char* named = std::getenv(ui::kGpuBackendVariable);
  const std::string backend = named && std::string(named) == "software" ? "software" : "gl";

  auto files = std::make_shared<screens::ScreenFiles>();
  if (!files->error().empty()) {
    std::fprintf(stderr, "%s\n", files->error().c_str());
    return 1;
  }

  ui::WindowSettings window;
  window.title = "Brisklane screens";
  window.width = width;
  window.height = height;
  window.min_width = 480;
  window.min_height = 300;
  window.backend_named = backend_named;

  int failures = 0;
  std::size_t shot = 0;
  ui::Application<Shots, Message> application;
  application.boot = [&] {
    Shots s;
    s.files = files;
    s.rows = rows;
    s.out = out;
    s.backend = backend;
    s.app = screens::reach_screen(*rows.front(), *files, true);
    return std::pair<Shots, app::Task>(std::move(s), settle_then_shoot());
  };
  application.update = [&](Shots& s, Message m) -> app::Task {
    if (std::holds_alternative<msg::ScreenshotTick>(m))
      return app::Task::screenshot(
          [](ui::Screenshot p) -> Message { return msg::ScreenshotTaken{std::move(p)}; });
    if (auto* t = std::get_if<msg::ScreenshotTaken>(&m)) {
      auto next = taken(s, t->screenshot);
      failures = s.failures;
      shot = s.index;
      return next;
    }
    return app::update(s.app, std::move(m));
  };
  application.view = [](const Shots& s) { return app::app_view(s.app); };
  application.subscription = [](const Shots& s) { return app::subscription(s.app, false); };
  application.title = [](const Shots& s) { return app::title(s.app); };
  application.on_window_event = [](const ui::WindowEvent& e) { return app::on_window_event(e); };
  application.theme = [](const Shots& s) { return app::app_theme(s.app); };

  const auto result = ui::run(window, std::move(application));
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().c_str());
    return 1;
  }
  if (shot < rows.size()) {
    std::fprintf(stderr, "the window closed after %zu of %zu screens\n", shot, rows.size());
    return 1;
  }
  std::fflush(nullptr);
  // Job threads may still be reading files; static destructors must not run
  // under them.
  ::_exit(failures == 0 ? 0 : 1);
}
