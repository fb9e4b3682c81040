/*
 * Runs two commands: one sets the flag that shows the about box, the other returns a link-opening
 * task.
 */
#include "app/workspace/commands.hpp"

#include "app/opener.hpp"

namespace brisklane::app::run {

Task about(App& app, const Command&) {
  app.about_shown = true;
  return Task::none();
}

Task website(App&, const Command&) {
  return open_link_task(std::string(kWebsiteUrl));
}

}  // namespace brisklane::app::run
