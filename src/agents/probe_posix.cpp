#include <fmt/format.h>

#include "agents/tools.hpp"
#include "base/result.hpp"
#include "system/run_process.hpp"

namespace brisklane::agents {

base::Result<std::string> probe_agent_version(const std::filesystem::path& program,
                                              std::chrono::nanoseconds limit) {
  using R = base::Result<std::string>;
  system::RunRequest request;
  request.program = program;
  request.args = {"--version"};
  request.timeout = limit;
  // The limit bounds the whole probe, the wait for the exit included.
  request.exit_grace = std::chrono::nanoseconds(0);
  request.error_grace = std::chrono::seconds(1);
  // A version is one line; a tool that never stops printing is drained, not kept.
  request.output_limit = 64u << 10;
  request.error_limit = 4u << 10;
  base::Result<system::RunOutput> run = system::run_process(request);
  if (!run.ok()) {
    const std::string cause = run.fault().cause();
    return R::failure(fmt::format("could not run: {}", cause.empty() ? run.error() : cause));
  }
  const system::RunOutput& out = run.value();
  if (out.timed_out)
    return R::failure(fmt::format("no answer within {} s",
                                  std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
  // A death by signal reads as it does for panes.
  const int code = out.exit_code ? *out.exit_code : 128 + out.signal.value_or(0);
  return version_from_output(code, out.output);
}

}  // namespace brisklane::agents
