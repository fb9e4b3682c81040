/*
 * Runs the docker command-line program and turns its answers into containers, statuses or short
 * error texts. run_docker starts the process; listing, starting and stopping go through it and
 * then judge the exit code themselves, because a docker command that ran and failed still comes
 * back from it as a value. Listed output is repaired to valid UTF-8, parsed line by line and then
 * sorted. Ids are checked both when parsed and before they enter an argument list. The shell and
 * logs functions only build arguments and start nothing.
 */
#include "docker/docker.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "fs/find_on_path.hpp"
#include "system/run_process.hpp"

namespace brisklane::docker {
namespace {

constexpr std::size_t kErrorLines = 3;

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Lines split at line feeds, a carriage return before each dropped, no empty
// line after a final line feed.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace

std::optional<std::filesystem::path> find_docker(const std::optional<std::string>& path_var) {
  return fs::find_on_path("docker", path_var);
}

std::optional<std::filesystem::path> find_docker() {
  return fs::find_on_path("docker");
}

base::Result<DockerOutput> run_docker(const std::filesystem::path& program,
                                      const std::vector<std::string>& args,
                                      std::uint64_t timeout_seconds) {
  // The timeout message below reads args.front(), which needs at least one argument.
  if (args.empty())
    return base::Result<DockerOutput>::failure("could not run docker: no arguments");
  system::RunRequest request;
  request.program = program;
  request.args = args;
  // Waits are capped at one day: 100000 seconds becomes 86400.
  request.timeout = std::chrono::seconds(std::min<std::uint64_t>(timeout_seconds, 24 * 3600));
  request.error_grace = kErrorGrace;
  request.exit_grace = kErrorGrace;
  auto run = system::run_process(request);
  if (!run.ok()) {
    // A system error code is kept in the result beside its text, so callers can still test it;
    // other failures carry only the runner's message.
    if (run.os_error() != 0)
      return base::Result<DockerOutput>::failure(
          "could not run docker: " + base::os_error_text(run.os_error()), run.os_error());
    return base::Result<DockerOutput>::failure("could not run docker: " + run.error());
  }
  system::RunOutput& out = run.value();
  if (out.timed_out)
    return base::Result<DockerOutput>::failure(
        fmt::format("docker {} gave no answer within {} s", args.front(), timeout_seconds));
  // Only the error text is repaired here; standard output stays as raw bytes, and list_containers
  // repairs it before parsing.
  return DockerOutput{std::move(out.output), base::to_valid_utf8(out.error), out.exit_code};
}

base::Result<std::vector<Container>> list_containers(const std::filesystem::path& program) {
  auto run = run_docker(program, {"ps", "-a", "--no-trunc", "--format", std::string(kListFormat)},
                        kListTimeoutSeconds);
  if (!run.ok()) return run.fault();
  if (!run.value().succeeded())
    return base::Result<std::vector<Container>>::failure(
        docker_error_message(run.value().stderr_text));
  std::vector<Container> list =
      parse_container_lines(base::to_valid_utf8(run.value().stdout_bytes));
  sort_containers(list);
  return list;
}

base::Status start_stop_container(const std::filesystem::path& program, std::string_view verb,
                                  std::string_view id) {
  if (auto ok = check_container_id(id); !ok.ok()) return ok;
  // Only these two ever reach the command line.
  if (verb != "start" && verb != "stop")
    return base::Status::failure(fmt::format("not a container action: {}", verb));
  auto run = run_docker(program, {std::string(verb), std::string(id)}, kStartStopTimeoutSeconds);
  if (!run.ok()) return run.fault();
  if (run.value().succeeded()) return base::Status::success();
  return base::Status::failure(docker_error_message(run.value().stderr_text));
}

std::string docker_error_message(std::string_view stderr_text) {
  // The lower-cased copy serves only for matching the phrases; the message built below keeps
  // docker's own capitals.
  const std::string lower = base::ascii_lower(stderr_text);
  for (std::string_view phrase :
       {"cannot connect to the docker daemon", "failed to connect to the docker api",
        "is the docker daemon running", "dockerdesktoplinuxengine"})
    if (lower.find(phrase) != std::string::npos) return std::string(kEngineDown);
  std::string out;
  std::size_t kept = 0;
  for (std::string_view line : split_lines(stderr_text)) {
    line = base::trim_unicode_space(line);
    if (line.empty()) continue;
    // The old count is tested, so no space precedes the first kept line. Blank lines are not
    // counted: "a", "", "b" gives "a b".
    if (kept++) out += ' ';
    out += line;
    if (kept == kErrorLines) break;
  }
  return out.empty() ? "docker failed" : out;
}

// Takes lines off the front of `lines` until one parses, so repeated calls walk the text once;
// nullopt means the text is used up. Lines that do not parse are dropped silently.
std::optional<Container> next_container(ContainerLines& lines) {
  std::string_view& rest = lines.rest_;
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view fields[6];
    std::size_t count = 0;
    while (true) {
      const auto tab = line.find('\t');
      // Fields past the sixth are counted but not stored, which keeps the writes inside the array.
      if (count < 6) fields[count] = line.substr(0, tab);
      ++count;
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
    // Five fields are enough and a missing sixth becomes an empty string. A line such as
    // "abc1<tab>web" has only two and is skipped.
    if (count < 5 || !check_container_id(fields[0]).ok()) continue;
    return Container{std::string(fields[0]), std::string(fields[1]),
                     std::string(fields[2]), std::string(fields[3]),
                     std::string(fields[4]), count >= 6 ? std::string(fields[5]) : std::string()};
  }
  return std::nullopt;
}

std::vector<Container> parse_container_lines(std::string_view text) {
  std::vector<Container> out;
  ContainerLines lines(text);
  while (auto c = next_container(lines)) out.push_back(std::move(*c));
  return out;
}

void sort_containers(std::vector<Container>& containers) {
  // Running containers come first, then names in order: running "b", exited "a", running "A"
  // becomes "A", "b", "a". Equal names within a group keep docker's order.
  std::stable_sort(containers.begin(), containers.end(),
                   [](const Container& a, const Container& b) {
                     const bool ra = a.state == "running", rb = b.state == "running";
                     if (ra != rb) return ra;
                     return a.name < b.name;  // byte order
                   });
}

base::Status check_container_id(std::string_view id) {
  // Hex digits alone also rule out a leading dash, so an accepted id cannot be taken for an option
  // on docker's command line.
  if (id.empty() || id.size() > 64 || !std::all_of(id.begin(), id.end(), is_hex))
    return base::Status::failure(fmt::format("not a container id: {}", id));
  return base::Status::success();
}

base::Result<std::vector<std::string>> container_shell_command(std::string_view id) {
  if (auto ok = check_container_id(id); !ok.ok()) return ok.fault();
  // These are the arguments after the program name. Inside the container `exec` replaces the
  // probing sh with bash, or with a new sh when bash is not found.
  return std::vector<std::string>{
      "exec", "-it", std::string(id),
      "sh",   "-c",  "if command -v bash >/dev/null 2>&1; then exec bash; else exec sh; fi"};
}

base::Result<std::vector<std::string>> container_logs_command(std::string_view id) {
  if (auto ok = check_container_id(id); !ok.ok()) return ok.fault();
  return std::vector<std::string>{"logs", "--follow", "--tail", "500", std::string(id)};
}

base::Result<std::vector<Container>> list_containers_job(std::filesystem::path program) {
  return list_containers(program);
}

// Path and id are taken by value, so the call owns them and does not depend on the caller's
// strings staying alive.
base::Status docker_job(std::filesystem::path program, std::string id, bool start) {
  return start_stop_container(program, start ? "start" : "stop", id);
}

}  // namespace brisklane::docker
