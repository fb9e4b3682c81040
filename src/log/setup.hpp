#pragma once
// Process-wide installation of the log filter and destination.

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
};

// Reads BRISKLANE_LOG, BRISKLANE_LOG_FILE and NO_COLOR.
Config config_from_environment();

// Replaces the installed filter and writer. Opening the file is silent on
// failure: events then go to stdout. Returns where events now go.
Destination install(const Config& config);

// Replaces only the filter.
void set_filter(Filter filter);

// The start-up event, at info level under the target "brisklane".
void startup_event(std::string_view version);

}  // namespace brisklane::log
