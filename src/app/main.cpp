// Process entry: GPU defaults, logging, then the runtime with the application.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/boot.hpp"
#include "app/subscriptions.hpp"
#include "app/update.hpp"
#include "app/view.hpp"
#include "base/version.hpp"
#include "log/log.hpp"
#include "log/setup.hpp"
#include "pty/pseudo_console.hpp"
#include "system/run_process.hpp"
#include "ui/gpu.hpp"
#include "ui/runtime.hpp"

namespace {

constexpr const char* kVersion = brisklane::base::kVersion;

}  // namespace

int main() {
  using namespace brisklane;

  const bool backend_named = std::getenv(ui::kGpuBackendVariable) != nullptr;
  if (const base::Status gpu = ui::apply_gpu_defaults(); !gpu) {
    std::fprintf(stderr, "Error: %s\n", gpu.error().c_str());
    return 1;
  }
  log::install(log::config_from_environment());
  log::startup_event(kVersion);

  ui::WindowSettings window;
  window.title = "Brisklane";
  window.width = 1200;
  window.height = 760;
  window.min_width = 480;
  window.min_height = 300;
  // The interface sizes the workspace's first frame draws with (tab strip,
  // status bar, panels); building them with the default font saves a second
  // build of the whole atlas before anything is shown.
  window.ui_sizes_at_start = {9, 12, 13, 15};
  window.backend_named = backend_named;

  ui::Application<app::App, app::Message> application;
  application.boot = [] {
    auto booted = app::boot();
    booted.first.terminal_widgets = true;
    return booted;
  };
  application.update = [](app::App& a, app::Message m) { return app::update(a, std::move(m)); };
  application.view = [](const app::App& a) { return app::app_view(a); };
  application.subscription = [](const app::App& a) { return app::subscription(a); };
  application.title = [](const app::App& a) { return app::title(a); };
  application.on_window_event = [](const ui::WindowEvent& e) { return app::on_window_event(e); };
  application.theme = [](const app::App& a) { return app::app_theme(a); };

  const base::Status result = ui::run(window, std::move(application));
  // The panes' sessions are ending the programs their shells started; the
  // process must not exit before they are done.
  pty::wait_for_open_consoles(std::chrono::seconds(3));
  // A docker or git run still under way would live on under init.
  system::end_running_programs(std::chrono::seconds(2));
  if (!result) {
    log::error("brisklane", "{}", result.error());
    std::fprintf(stderr, "Error: %s\n", result.error().c_str());
  }
  // Job threads may still be reading or colouring files; static
  // destructors (log sinks, the syntax set) must not run under them. The
  // session was saved by the loop and every log event is already flushed.
  std::fflush(nullptr);
  ::_exit(result ? 0 : 1);
}
