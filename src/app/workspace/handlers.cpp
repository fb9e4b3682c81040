/*
 * Applies window and workspace messages to the workspace slice, mostly by storing one value and
 * returning no further work. Some handlers start a follow-up instead: regained focus sends ticks
 * at once, a dropped file becomes a request to insert its path, and a screenshot tick asks for a
 * frame that comes back as ScreenshotTaken and is then saved.
 */
#include "app/workspace/handlers.hpp"

#include <cstdlib>
#include <utility>

#include "app/subscriptions.hpp"
#include "log/log.hpp"
#include "ui/png.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kHandleTarget = "brisklane::app::handle";
constexpr std::string_view kTasksTarget = "brisklane::app::tasks";

}  // namespace

Task WorkspaceHandlers::operator()(msg::WindowFocused& m) {
  // Must be read before window_focused is overwritten. A repeated focus message while already
  // focused doesn't count, so it sends no extra ticks.
  bool regained = m.focused && !self.window_focused;
  self.window_focused = m.focused;
  // The 2 s timer only ticks one period after it restarts; the work it does
  // is due now, and so is the git panel's refresh.
  if (!regained) return Task::none();
  return Task::batch({Task::message(msg::Tick{}), Task::message(msg::GitTick{})});
}

Task WorkspaceHandlers::operator()(msg::FileHovered&) {
  self.file_hover = true;
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::FilesHoveredLeft&) {
  self.file_hover = false;
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::FileDropped& m) {
  // The drop ends the hover, so the flag is cleared here as well as when files leave the window.
  self.file_hover = false;
  return Task::now(msg::InsertQuotedPath{std::move(m.path)});
}

Task WorkspaceHandlers::operator()(msg::ScreenshotTick&) {
  return Task::screenshot(
      [](ui::Screenshot shot) -> Message { return msg::ScreenshotTaken{std::move(shot)}; });
}

Task WorkspaceHandlers::operator()(msg::ScreenshotTaken& m) {
  // Without the environment variable there is no target path, and the frame is dropped.
  if (const char* path = std::getenv(kScreenshotEnv)) save_screenshot(m.screenshot, path);
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::DismissNotice&) {
  self.notice.reset();
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::OpenerDone& m) {
  // A success leaves an earlier notice standing.
  if (m.failure) self.notice = std::move(*m.failure);
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::ShowNotice& m) {
  self.notice = std::move(m.text);
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::ShowSidePanel& m) {
  self.side_panel = m.panel;
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::ShowPage& m) {
  self.screen.page = m.page;
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::ShowWorkspaceMessage& m) {
  self.workspace_message = std::move(m.text);
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::MoveKeys& m) {
  self.screen.focus.apply(m.move);
  return Task::none();
}

Task WorkspaceHandlers::operator()(msg::CloseAbout&) {
  self.about_shown = false;
  return Task::none();
}

Task WorkspaceHandlers::operator()(const msg::TaskFailed& m) {
  // The log names the job, while the user sees only the general notice. Other slices clear their
  // own job flags on the same message.
  log::error(kHandleTarget, "a background task failed: {}", m.job.empty() ? "unnamed" : m.job);
  self.notice = std::string(kTaskFailedNotice);
  return Task::none();
}

void save_screenshot(const ui::Screenshot& shot, const std::filesystem::path& path) {
  // The encoder takes the row stride as an int: wider frames cannot be encoded.
  constexpr int kMaxWidth = 536870911;
  // Width and height are checked to be positive first, so the casts to size_t can't turn a
  // negative number into a huge one. The buffer must hold exactly four bytes per pixel: 100 × 50
  // needs 20000. At the widest frame allowed the stride is 536870911 × 4 = 2147483644, which still
  // fits a 32-bit int.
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
