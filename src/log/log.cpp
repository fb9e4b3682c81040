/*
 * Turns log events into single escaped lines and sends them to stdout or to an appended file with
 * an optional size limit. An event must pass the filter in enabled, is built into one line by
 * write, and then gets its UTC time and level from the spdlog formatter. One process-wide State
 * holds the filter and logger: install replaces both, set_filter only the filter. A write before
 * install works too, as it makes a stdout logger on demand.
 */
#include "log/log.hpp"

#include <fcntl.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <system_error>
#include <utility>

#include "log/filter.hpp"
#include "log/setup.hpp"

namespace brisklane::log {
namespace {

// The level name, padded like "  INFO", as its own pattern flag so the colour
// range can cover just the level.
class LevelFlag : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&,
              spdlog::memory_buf_t& dest) override {
    // Indexed by spdlog's level number, where critical follows err, so both print as ERROR. Five
    // characters each keep the columns aligned.
    static constexpr std::string_view names[] = {"TRACE", "DEBUG", " INFO", " WARN",
                                                 "ERROR", "ERROR", "  OFF"};
    const auto i = static_cast<std::size_t>(msg.level);
    const std::string_view name = i < std::size(names) ? names[i] : "  ???";
    dest.append(name.data(), name.data() + name.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<LevelFlag>();
  }
};

std::unique_ptr<spdlog::formatter> make_formatter() {
  auto f = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  // The Z is literal text, true only because the formatter is built with UTC time. The flag must
  // be added before set_pattern compiles the pattern.
  f->add_flag<LevelFlag>('*').set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%*%$ %v");
  return f;
}

std::FILE* open_append(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
  if (fd >= 0 && file == nullptr) ::close(fd);
  return file;
}

// Appends to a file we opened ourselves (spdlog's own file sink would create
// missing folders), flushing every event so nothing is lost on a crash. With
// a limit, a file that would grow past it is renamed to "<file>.1" and a new
// one started, so the log never takes more than twice the limit.
class AppendSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  AppendSink(std::FILE* file, std::string path, std::uint64_t limit)
      : file_(file), path_(std::move(path)), limit_(limit) {
    struct stat st {};
    // Text already in the file counts towards the limit, so a restart does not begin again from
    // zero.
    if (::fstat(::fileno(file_), &st) == 0) size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~AppendSink() override {
    if (file_) std::fclose(file_);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t buf;
    formatter_->format(msg, buf);
    // With a limit of 4194304 and 4194200 bytes written, a 120-byte event would reach 4194320, so
    // the file rotates first. An empty file is not rotated; an event larger than the limit is
    // simply written.
    if (limit_ > 0 && size_ > 0 && size_ + buf.size() > limit_) rotate();
    if (!file_) return;
    std::fwrite(buf.data(), 1, buf.size(), file_);
    std::fflush(file_);
    size_ += buf.size();
  }
  void flush_() override {
    if (file_) std::fflush(file_);
  }

 private:
  void rotate() {
    const std::string older = path_ + ".1";
    if (::rename(path_.c_str(), older.c_str()) != 0) return;  // keep appending
    // If this fails, file_ still refers to the renamed file and events go on there. The old stream
    // is closed only once a new one is open.
    std::FILE* fresh = open_append(path_);
    if (!fresh) return;
    std::fclose(file_);
    file_ = fresh;
    size_ = 0;
  }

  std::FILE* file_;
  std::string path_;
  std::uint64_t limit_;
  std::uint64_t size_ = 0;
};

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::trace:
      return spdlog::level::trace;
    case Level::debug:
      return spdlog::level::debug;
    case Level::info:
      return spdlog::level::info;
    case Level::warn:
      return spdlog::level::warn;
    case Level::error:
      return spdlog::level::err;
    case Level::off:
      break;
  }
  return spdlog::level::off;
}

std::shared_ptr<spdlog::logger> stdout_logger(bool color) {
  auto sink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(
      color ? spdlog::color_mode::automatic : spdlog::color_mode::never);
  sink->set_formatter(make_formatter());
  auto logger = std::make_shared<spdlog::logger>("brisklane", std::move(sink));
  // The Filter has decided before an event gets here, so the logger itself must let every level
  // through.
  logger->set_level(spdlog::level::trace);
  logger->flush_on(spdlog::level::trace);
  return logger;
}

// The mutex guards filter and logger. most_verbose mirrors the filter's own value so that enabled
// can refuse an event without locking; code that replaces the filter must update both.
struct State {
  std::shared_mutex mutex;
  Filter filter = Filter::builtin();
  std::shared_ptr<spdlog::logger> logger;
  std::atomic<int> most_verbose{static_cast<int>(Level::info)};
};

State& state() {
  static State* s = new State;  // never destroyed: threads may log during exit
  return *s;
}

// Control characters would let logged text forge lines or drive a terminal:
// C0, DEL and C1, the last as UTF-8 too (a terminal reads U+009B as CSI).
// Inside a quoted value a quote or backslash is escaped so the value cannot
// end early and forge fields.
void append_escaped(std::string& out, std::string_view text, bool quoted = false) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      out += fmt::format("\\x{:02x}", u);
    } else if (const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
               u == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += fmt::format("\\u{:04x}", next);
      ++i;
    } else if (quoted && (c == '"' || c == '\\')) {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
}

}  // namespace

bool enabled(std::string_view target, Level level) {
  State& s = state();
  // Lower numbers are more verbose: with most_verbose at info (2), a debug event (1) stops here.
  // The filter may still refuse the target afterwards.
  if (level == Level::off ||
      static_cast<int>(level) < s.most_verbose.load(std::memory_order_relaxed))
    return false;
  std::shared_lock lock(s.mutex);
  return s.filter.enabled(target, level);
}

void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields) {
  if (!enabled(target, level)) return;
  std::string line;
  line.reserve(target.size() + message.size() + 16);
  append_escaped(line, target);
  line += ": ";
  append_escaped(line, message);
  for (const auto& f : fields) {
    line += ' ';
    append_escaped(line, f.name);
    line += '=';
    // An empty value is written as "" and one with a space or quote is wrapped, so the end of a
    // field stays visible: a b becomes name="a b".
    const bool quote = f.value.empty() || f.value.find_first_of(" \"") != std::string::npos;
    if (quote) line += '"';
    append_escaped(line, f.value, quote);
    if (quote) line += '"';
  }
  std::shared_ptr<spdlog::logger> logger;
  {
    State& s = state();
    std::shared_lock lock(s.mutex);
    // The copy keeps the logger alive if install replaces it meanwhile, and lets the output happen
    // outside the lock.
    logger = s.logger;
  }
  if (!logger) {
    std::unique_lock lock(state().mutex);
    // Another thread may have set a logger between the two locks, so it is looked for again.
    if (!state().logger) state().logger = stdout_logger(true);
    logger = state().logger;
  }
  // The line is passed as a plain string view, so braces in logged text are not read as format
  // fields.
  logger->log(to_spdlog(level), spdlog::string_view_t(line.data(), line.size()));
}

std::optional<std::string> state_log_file(const char* xdg_state_home, const char* home) {
  // Turns /state/ into /state and / into an empty string, so a home of / gives /.local/state
  // without a doubled slash.
  const auto without_end_slashes = [](std::string p) {
    while (!p.empty() && p.back() == '/') p.pop_back();
    return p;
  };
  std::string folder;
  if (xdg_state_home && xdg_state_home[0] == '/') {
    folder = without_end_slashes(xdg_state_home);
  } else if (home && home[0] == '/') {
    folder = without_end_slashes(home) + "/.local/state";
  } else {
    return std::nullopt;
  }
  return folder + "/Brisklane/brisklane.log";
}

Config config_from_environment() {
  return config_from_environment(::isatty(STDOUT_FILENO) == 1);
}

Config config_from_environment(bool stdout_is_terminal) {
  Config c;
  c.filter = Filter::from_variable(std::getenv("BRISKLANE_LOG"));
  // A variable that is set but empty still counts: the path is then empty, which install treats as
  // stdout, and the state folder is not used.
  if (const char* file = std::getenv("BRISKLANE_LOG_FILE")) {
    c.file = file;
  } else if (!stdout_is_terminal) {
    c.file = state_log_file(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    c.create_folder = true;
    c.rotate_bytes = kStateLogLimit;
  }
  const char* no_color = std::getenv("NO_COLOR");
  c.color = no_color == nullptr || *no_color == '\0';
  return c;
}

Destination install(const Config& config) {
  std::shared_ptr<spdlog::logger> logger;
  Destination where = Destination::Stdout;
  if (config.file && !config.file->empty()) {
    if (config.create_folder) {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(*config.file).parent_path(), ec);
    }
    if (std::FILE* file = open_append(*config.file)) {
      auto sink = std::make_shared<AppendSink>(file, *config.file, config.rotate_bytes);
      sink->set_formatter(make_formatter());
      logger = std::make_shared<spdlog::logger>("brisklane", std::move(sink));
      logger->set_level(spdlog::level::trace);
      where = Destination::File;
    }
  }
  if (!logger) logger = stdout_logger(config.color);
  State& s = state();
  // Taken only after the file has been opened, so threads that log do not wait for that work.
  std::unique_lock lock(s.mutex);
  s.filter = config.filter;
  s.most_verbose.store(static_cast<int>(config.filter.most_verbose()));
  s.logger = std::move(logger);
  return where;
}

void set_filter(Filter filter) {
  State& s = state();
  std::unique_lock lock(s.mutex);
  // Must come before the move, after which the content of filter can no longer be relied on.
  s.most_verbose.store(static_cast<int>(filter.most_verbose()));
  s.filter = std::move(filter);
}

// Passes through the filter like other events; called before install, it would go to the default
// stdout logger.
void startup_event(std::string_view version) {
  write(Level::info, "brisklane", "Brisklane starting — made by the Brisklane developers",
        {{"version", std::string(version)}});
}

}  // namespace brisklane::log
