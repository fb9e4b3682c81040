/*
 * Gives callers one function per level, which go through log; that checks enabled before it
 * formats, then hands the finished text to write. Structured fields can be passed only by calling
 * write directly.
 */
#pragma once
// Structured logging with per-target level filters. A target is a module
// path such as "brisklane::app::settings"; filter directives match targets
// by "::"-separated prefix.

#include <fmt/format.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace brisklane::log {

// The order matters: filtering compares the numbers, and a lower one is more verbose.
enum class Level { trace, debug, info, warn, error, off };

// The name is only a view, so its text must live until write returns; the value is owned.
struct Field {
  std::string_view name;
  std::string value;
};

bool enabled(std::string_view target, Level level);
void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields = {});

// A refused event skips the formatting, but its arguments have already been evaluated by the
// caller.
template <class... A>
void log(Level level, std::string_view target, fmt::format_string<A...> f, A&&... args) {
  if (enabled(target, level)) write(level, target, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void trace(std::string_view t, fmt::format_string<A...> f, A&&... a) {
  log(Level::trace, t, f, std::forward<A>(a)...);
}
template <class... A>
void debug(std::string_view t, fmt::format_string<A...> f, A&&... a) {
  log(Level::debug, t, f, std::forward<A>(a)...);
}
template <class... A>
void info(std::string_view t, fmt::format_string<A...> f, A&&... a) {
  log(Level::info, t, f, std::forward<A>(a)...);
}
template <class... A>
void warn(std::string_view t, fmt::format_string<A...> f, A&&... a) {
  log(Level::warn, t, f, std::forward<A>(a)...);
}
template <class... A>
void error(std::string_view t, fmt::format_string<A...> f, A&&... a) {
  log(Level::error, t, f, std::forward<A>(a)...);
}

}  // namespace brisklane::log
