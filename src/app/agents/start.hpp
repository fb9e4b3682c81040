#pragma once
// What the agents slice sets up when the program starts.

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Both tools not yet probed, and the job that looks for them.
Task start_agents(AgentsSlice& self);

}  // namespace brisklane::app
