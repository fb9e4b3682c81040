#include "app/compare/actions.hpp"

namespace brisklane::app {

Task start_compare_job(App&) {
  return Task::none();
}

Task compare_swap(App&) {
  return Task::none();
}

Task open_test_terminals(App&) {
  return Task::none();
}

void insert_prompt_into_both(App&) {}

}  // namespace brisklane::app
