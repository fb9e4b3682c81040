/*
 * Turns the bar's messages into changes of the slice and into searches. An edit starts a wait that
 * comes back as FindDebounced with the generation it was started for; stepping goes straight to
 * the search.
 */
#include "app/find/handlers.hpp"

#include <chrono>
#include <thread>
#include <utility>

#include "app/find/find.hpp"

namespace brisklane::app {

Task FindHandlers::operator()(msg::FindQueryChanged& m) {
  if (!self.find_bar) return Task::none();
  FindBar& bar = *self.find_bar;
  bar.query = std::move(m.query);
  bar.generation += 1;
  bar.searched = false;
  bar.found = false;
  bar.outcome = FindOutcome::NoSearch;
  // A plain copy for the job, which runs later, when the bar may be edited again or closed.
  std::uint64_t generation = bar.generation;
  // Typing quickly searches once: only the last edit's wait finds its
  // generation still current.
  return Task::job(
      [generation]() -> Message {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return msg::FindDebounced{generation};
      },
      [](const std::string&) -> Message { return msg::TaskFailed{kFindWaitJob}; });
}

Task FindHandlers::operator()(msg::FindDebounced& m) {
  return handle_find_debounced(self, app, m.generation);
}

Task FindHandlers::operator()(msg::FindNext& m) {
  return handle_find_next(self, app, m.backwards);
}

Task FindHandlers::operator()(msg::CloseFind&) {
  self.find_bar.reset();
  return Task::none();
}

}  // namespace brisklane::app
