#pragma once
// The `docker` command line for the workspace's container actions: finding
// the program, listing containers, starting and stopping one, the argument
// lists of a shell and a log tab, and one line of text for a failure. Keeps
// nothing between calls; every call that runs docker blocks, so it belongs
// on a job thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace brisklane::docker {

// One container as `docker ps` prints it; every field is docker's text,
// untrimmed. `id` always passes `check_container_id`.
struct Container {
  std::string id;
  std::string name;
  std::string image;
  std::string state;  // exactly "running" for a running container
  std::string status;
  std::string ports;  // empty when docker printed none
  friend bool operator==(const Container&, const Container&) = default;
};

// What one finished docker run gave.
struct DockerOutput {
  std::string stdout_bytes;
  std::string stderr_text;  // valid UTF-8
  std::optional<int> exit_code;

  bool succeeded() const { return exit_code == 0; }
};

inline constexpr std::uint64_t kListTimeoutSeconds = 10;
inline constexpr std::uint64_t kStartStopTimeoutSeconds = 40;
inline constexpr std::chrono::seconds kErrorGrace{5};
inline constexpr std::string_view kListFormat =
    "{{.ID}}\t{{.Names}}\t{{.Image}}\t{{.State}}\t{{.Status}}\t{{.Ports}}";
inline constexpr std::string_view kEngineDown =
    "Docker is installed, but its engine is not running (start Docker Desktop or the docker "
    "service)";

// The first executable file named "docker" in an absolute folder of `PATH`;
// relative and empty entries are skipped.
std::optional<std::filesystem::path> find_docker();
std::optional<std::filesystem::path> find_docker(const std::optional<std::string>& path_var);

// Runs docker with `args`. Fails with "could not run docker: ..." when it
// cannot start, and with "docker ARG gave no answer within N s" when it
// does not finish in time (it is then killed with everything it started).
base::Result<DockerOutput> run_docker(const std::filesystem::path& program,
                                      const std::vector<std::string>& args,
                                      std::uint64_t timeout_seconds);

// Every container, running ones first, each group by name in byte order.
base::Result<std::vector<Container>> list_containers(const std::filesystem::path& program);

// `verb` is "start" or "stop"; a bad id is refused before anything runs.
base::Status start_stop_container(const std::filesystem::path& program, std::string_view verb,
                                  std::string_view id);

// One line for the user from a failed run's standard error.
std::string docker_error_message(std::string_view stderr_text);

// The containers of a listing's output, in output order; lines that do not
// hold one are skipped.
std::vector<Container> parse_container_lines(std::string_view text);

// The lines of a listing, one container at a time.
class ContainerLines {
 public:
  explicit ContainerLines(std::string_view text) : rest_(text) {}

 private:
  friend std::optional<Container> next_container(ContainerLines& lines);
  std::string_view rest_;
};
std::optional<Container> next_container(ContainerLines& lines);

// Running ones first, then by name in byte order; equal keys keep their order.
void sort_containers(std::vector<Container>& containers);

// What follows the docker program in a tab with a shell in the container
// (bash when it has one, else sh), and in a tab following its log.
base::Result<std::vector<std::string>> container_shell_command(std::string_view id);
base::Result<std::vector<std::string>> container_logs_command(std::string_view id);

// 1 to 64 hexadecimal digits, else "not a container id: ID".
base::Status check_container_id(std::string_view id);

// The jobs behind the container commands.
base::Result<std::vector<Container>> list_containers_job(std::filesystem::path program);
base::Status docker_job(std::filesystem::path program, std::string id, bool start);

}  // namespace brisklane::docker
