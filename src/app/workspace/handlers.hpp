#pragma once
// The window: focus, dropped files, screenshots, notices and the about box.

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

inline constexpr std::string_view kTaskFailedNotice =
    "A background task failed unexpectedly; it will be retried.";

struct WorkspaceHandlers {
  using Record = WorkspaceSlice;
  WorkspaceSlice& self;
  const App& app;
  Task operator()(msg::WindowFocused& m);
  Task operator()(msg::FileHovered&);
  Task operator()(msg::FilesHoveredLeft&);
  Task operator()(msg::FileDropped& m);
  Task operator()(msg::ScreenshotTick&);
  Task operator()(msg::ScreenshotTaken& m);
  Task operator()(msg::DismissNotice&);
  Task operator()(msg::CloseAbout&);
  Task operator()(msg::OpenerDone& m);
  Task operator()(msg::ShowNotice& m);
  Task operator()(msg::ShowSidePanel& m);
  Task operator()(msg::ShowPage& m);
  Task operator()(msg::ShowWorkspaceMessage& m);
  Task operator()(msg::MoveKeys& m);
  Task operator()(const msg::TaskFailed& m);
};

// Writes the image as PNG to `path`; the outcome is only logged.
void save_screenshot(const ui::Screenshot& shot, const std::filesystem::path& path);

}  // namespace brisklane::app
