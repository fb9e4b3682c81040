/*
 * Turns a close request straight into its task: a quit target gives the task that closes the
 * window, and other targets give an empty task and leave the state as it was.
 */
#include "app/close.hpp"

#include <utility>
#include <variant>

namespace brisklane::app {

Task request_close(App& app, CloseTarget target) { return perform_close(app, std::move(target)); }
Task perform_close(App&, CloseTarget target) {
  if (std::holds_alternative<CloseTarget::Quit>(target.target)) return Task::close_window();
  return Task::none();
}
std::vector<std::uint64_t> remove_tab(App&, std::size_t) { return {}; }
Task handle_close_check_done(App&, CloseTarget, std::vector<std::string>) { return Task::none(); }
Task handle_confirm_close(App&) { return Task::none(); }

}  // namespace brisklane::app
