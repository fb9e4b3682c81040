#include "app/find/commands.hpp"

namespace brisklane::app::run {

Task open_find(App& app, const Command&) {
  if (!app.find_bar) app.find_bar = FindBar{};
  return Task::focus("brisklane-terminal-find");
}

}  // namespace brisklane::app::run
