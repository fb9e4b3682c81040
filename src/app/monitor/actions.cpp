#include "app/monitor/actions.hpp"

namespace brisklane::app {

Task start_sample_job(App&) {
  return Task::none();
}

}  // namespace brisklane::app
