#include "log/log.hpp"

#include <cstdio>

namespace brisklane::log {

// Until start-up installs the configured sink: information and above to stdout.
bool enabled(std::string_view, Level level) { return level >= Level::info && level != Level::off; }

void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields) {
  static constexpr const char* names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "OFF"};
  std::string line = fmt::format("{} {}: {}", names[static_cast<int>(level)], target, message);
  for (const auto& f : fields) line += fmt::format(" {}={}", f.name, f.value);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace brisklane::log
