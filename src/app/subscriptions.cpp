/*
 * Derives what the runtime needs from the current state: which timers run, what the window is
 * called and which message a window event becomes. The timer list is built afresh on each call, so
 * a timer stops simply by being left out of the next list.
 */
#include "app/subscriptions.hpp"

#include <chrono>
#include <cstdlib>
#include <type_traits>
#include <variant>

namespace brisklane::app {

using namespace std::chrono_literals;

ui::Subscriptions<Message> subscription(const App& app) {
  return subscription(app, std::getenv(kScreenshotEnv) != nullptr);
}

ui::Subscriptions<Message> subscription(const App& app, bool screenshot_requested) {
  ui::Subscriptions<Message> subs;
  // These two timers stop while the window is in the background.
  if (app.window_focused) {
    subs.push_back({2000ms, msg::Tick{}});
    subs.push_back({4000ms, msg::GitTick{}});
  }
  // Independent of focus, so a screenshot can be taken of a window in the background.
  if (screenshot_requested) subs.push_back({4000ms, msg::ScreenshotTick{}});
  // The explorer keeps polling while the window is in the background, so it
  // is current when the user comes back.
  if (app.side_panel == SidePanel::Explorer) subs.push_back({2000ms, msg::ExplorerPollTick{}});
  if (app.screen.shows(Page::MissionControl)) subs.push_back({1000ms, msg::MissionTick{}});
  // One timer serves both needs, so they never add two; pending test commands keep it running
  // after the compare page is closed.
  if (app.screen.shows(Page::Compare) || !app.pending_test_commands.empty())
    subs.push_back({500ms, msg::FastTick{}});
  return subs;
}

std::string title(const App& app) {
  const TerminalPane* pane = focused_terminal(app);
  if (!pane) return std::string(kProductName);
  return pane_title(*pane) + " \u2014 " + std::string(kProductName);
}

std::optional<Message> on_window_event(const ui::WindowEvent& event) {
  return std::visit(
      [](const auto& e) -> std::optional<Message> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ui::KeyEvent>) {
          return msg::KeyEvent{e};
        } else if constexpr (std::is_same_v<E, ui::FocusChanged>) {
          return msg::WindowFocused{e.focused};
        } else if constexpr (std::is_same_v<E, ui::FileHovered>) {
          return msg::FileHovered{};
        } else if constexpr (std::is_same_v<E, ui::FileDropped>) {
          return msg::FileDropped{std::filesystem::path(e.path)};
        } else if constexpr (std::is_same_v<E, ui::FilesHoveredLeft>) {
          return msg::FilesHoveredLeft{};
        } else if constexpr (std::is_same_v<E, ui::CloseRequested>) {
          return msg::CloseRequested{};
        } else {
          // The generic lambda accepts every event type, so one without a branch above still
          // compiles and is dropped here.
          return std::nullopt;
        }
      },
      event);
}

}  // namespace brisklane::app
