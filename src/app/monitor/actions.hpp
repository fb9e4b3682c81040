#pragma once
// The monitor's sampling job and the rows naming each terminal's shell.

#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Every pane whose shell runs, in tab order and each tab's grid order.
std::vector<ProcessRow> pane_process_rows(const App& app);

// The job's inputs as they stand now (the job is not started).
system::MonitorJobInput sample_job_input(const App& app);

// Starts a sample when the monitor panel or Mission Control shows one and
// none runs. With the panel closed the GPU library is let go first, on a
// thread of its own; a job busy in its GPU step keeps it until a later call.
Task start_sample_job(MonitorSlice& self, const App& app);

}  // namespace brisklane::app
