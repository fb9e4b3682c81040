#include "app/workspace/commands.hpp"

#include "app/desktop.hpp"

namespace brisklane::app::run {

Task about(App& app, const Command&) {
  app.about_shown = true;
  return Task::none();
}

Task website(App& app, const Command&) {
  if (auto failure = open_link(kWebsiteUrl)) app.notice = std::move(*failure);
  return Task::none();
}

}  // namespace brisklane::app::run
