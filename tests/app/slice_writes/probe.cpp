// A handler set of a slice that owns its record, offered a message the way
// the message visitor offers it. Built four ways by the tests beside it:
// as it stands it compiles; writing another slice's field, holding the
// whole state to change, or naming no record at all must not.

#include <utility>

#include "app/app.hpp"
#include "app/message.hpp"
#include "app/slices.hpp"

namespace brisklane::app {

#ifdef PROBE_NAMES_NO_RECORD
struct DockerProbe {
  App& app;
  Task operator()(const msg::Tick&) {
    app.docker.listings += 1;
    return Task::none();
  }
};
#else
struct DockerProbe {
  using Record = DockerSlice;
  DockerSlice& self;
#ifdef PROBE_HOLDS_THE_APP
  App& app;
#else
  const App& app;
#endif
  Task operator()(const msg::Tick&) {
    self.docker.listings += 1;
#ifdef PROBE_WRITES_ANOTHER_SLICE
    app.about_shown = true;  // the workspace's field
#endif
    return Task::none();
  }
};
#endif

Task offer_tick(App& app) {
  const msg::Tick tick;
  return SliceList<DockerProbe>::offer<true>(app, tick);
}

}  // namespace brisklane::app
