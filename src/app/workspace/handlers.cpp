#include "app/workspace/handlers.hpp"

#include <cstdlib>

#include "app/panes/operations.hpp"
#include "app/subscriptions.hpp"
#include "log/log.hpp"
#include "ui/png.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kHandleTarget = "brisklane::app::handle";
constexpr std::string_view kTasksTarget = "brisklane::app::tasks";

}  // namespace

Task WorkspaceHandlers::operator()(msg::WindowFocused& m) {
  bool regained = m.focused && !app.window_focused;
  app.window_focused = m.focused;
  // The 2 s timer only ticks one period after it restarts; the work it does
  // is due now, and so is the git panel's refresh.
  if (!regained) return Task::none();
  return Task::batch({Task::message(msg::Tick{}), Task::message(msg::GitTick{})});
}

Task WorkspaceHandlers::operator()(msg::FileHovered&) {
  app.file_hover = true;
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::FilesHoveredLeft&) {
  app.file_hover = false;
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::FileDropped& m) {
  app.file_hover = false;
  insert_quoted_path(app, m.path);
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::ScreenshotTick&) {
  return Task::screenshot(
      [](ui::Screenshot shot) -> Message { return msg::ScreenshotTaken{std::move(shot)}; });
}

Task WorkspaceHandlers::operator()(msg::ScreenshotTaken& m) {
  if (const char* path = std::getenv(kScreenshotEnv)) save_screenshot(m.screenshot, path);
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::DismissNotice&) {
  app.notice.reset();
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::OpenerDone& m) {
  if (m.failure) app.notice = std::move(*m.failure);
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::ShowNotice& m) {
  app.notice = std::move(m.text);
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::ShowSidePanel& m) {
  app.side_panel = m.panel;
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::CloseAbout&) {
  app.about_shown = false;
  return Task::none();
}

Task WorkspaceHandlers::operator()(const msg::TaskFailed& m) {
  log::error(kHandleTarget, "a background task failed: {}", m.job.empty() ? "unnamed" : m.job);
  app.notice = std::string(kTaskFailedNotice);
  return Task::none();
}

void save_screenshot(const ui::Screenshot& shot, const std::filesystem::path& path) {
  // The encoder takes the row stride as an int: wider frames cannot be encoded.
  constexpr int kMaxWidth = 536870911;
  bool well_formed = shot.width > 0 && shot.height > 0 && shot.width <= kMaxWidth &&
                     shot.rgba.size() == static_cast<std::size_t>(shot.width) *
                                             static_cast<std::size_t>(shot.height) * 4;
  if (!well_formed) {
    log::warn(kTasksTarget, "screenshot not saved: could not encode the frame");
    return;
  }
  auto status = ui::save_png(path, shot);
  if (!status) {
    log::warn(kTasksTarget, "screenshot not saved: {}", status.error());
    return;
  }
  log::info(kTasksTarget, "screenshot saved to {}", path.string());
}

}  // namespace brisklane::app
