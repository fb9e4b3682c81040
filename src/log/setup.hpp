#pragma once
// Process-wide installation of the log filter and destination.

#include <cstdint>
#include <optional>
#include <string>

#include "log/filter.hpp"

namespace brisklane::log {

enum class Destination { Stdout, File };

struct Config {
  Filter filter = Filter::builtin();
  // File to append to; nullopt or an empty or unopenable path means stdout.
  std::optional<std::string> file;
  // Colour on stdout (only when it is a terminal).
  bool color = true;
  // Create the file's folder when missing.
  bool create_folder = false;
  // When the file would grow past this many bytes it becomes "<file>.1"
  // (replacing the older one) and a new file starts; 0: never.
  std::uint64_t rotate_bytes = 0;
};

// The size at which the log file of a desktop start is rotated.
inline constexpr std::uint64_t kStateLogLimit = 4u << 20;

// The log file of a start without a terminal: under the XDG state folder
// ($XDG_STATE_HOME when it is an absolute path, else ~/.local/state), in
// "Brisklane/brisklane.log"; none without either variable.
std::optional<std::string> state_log_file(const char* xdg_state_home, const char* home);

// Reads BRISKLANE_LOG, BRISKLANE_LOG_FILE and NO_COLOR. Without
// BRISKLANE_LOG_FILE, a start whose stdout is no terminal (from a desktop
// menu) logs to the state folder's file, rotated.
Config config_from_environment();
Config config_from_environment(bool stdout_is_terminal);

// Replaces the installed filter and writer. Opening the file is silent on
// failure: events then go to stdout. Returns where events now go.
Destination install(const Config& config);

// Replaces only the filter.
void set_filter(Filter filter);

// The start-up event, at info level under the target "brisklane".
void startup_event(std::string_view version);

}  // namespace brisklane::log
