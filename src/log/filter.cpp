/*
 * Turns a comma-separated text into level directives and answers which level applies to a log
 * target. Parsing is all or nothing, so a filter made from a variable uses either the whole value
 * or the built-in list. Levels are compared by value, so trace must stay the lowest and off the
 * highest.
 */
#include "log/filter.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace brisklane::log {
namespace {

bool valid_target(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t) {
    // isalnum is undefined for negative values other than EOF, so the char is made unsigned first.
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_' || c == ':' || c == '-' || c == '.')) return false;
  }
  return true;
}

// True when `target` is `prefix` or lies below it.
bool covers(std::string_view prefix, std::string_view target) {
  if (prefix.empty()) return true;
  if (target.size() < prefix.size() || target.substr(0, prefix.size()) != prefix) return false;
  return target.size() == prefix.size() || target.substr(prefix.size()).starts_with("::");
}

}  // namespace

std::optional<Level> parse_level(std::string_view text) {
  const std::string lower = base::ascii_lower(text);
  if (lower == "trace") return Level::trace;
  if (lower == "debug") return Level::debug;
  if (lower == "info") return Level::info;
  if (lower == "warn" || lower == "warning") return Level::warn;
  if (lower == "error") return Level::error;
  if (lower == "off") return Level::off;
  return std::nullopt;
}

std::string_view level_name(Level level) {
  // Indexed by the level's number, so this order must match the enum, counted from 0.
  static constexpr std::string_view names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "OFF"};
  return names[static_cast<int>(level)];
}

std::optional<std::vector<Directive>> parse_directives(std::string_view text) {
  std::vector<Directive> out;
  while (true) {
    const auto comma = text.find(',');
    const std::string_view item = base::trim_ascii_space(text.substr(0, comma));
    if (!item.empty()) {
      const auto eq = item.find('=');
      Directive d;
      if (eq == std::string_view::npos) {
        // A bare word is tried as a level first: "debug" sets the default, while "net" becomes a
        // target at trace.
        if (auto level = parse_level(item)) {
          d.level = *level;
        } else if (valid_target(item)) {
          d.target = std::string(item);
          d.level = Level::trace;
        } else {
          return std::nullopt;
        }
      } else {
        const std::string_view target = base::trim_ascii_space(item.substr(0, eq));
        auto level = parse_level(base::trim_ascii_space(item.substr(eq + 1)));
        // One bad item rejects the whole list: "info,net=loud" gives none.
        if (!valid_target(target) || !level) return std::nullopt;
        d.target = std::string(target);
        d.level = *level;
      }
      out.push_back(std::move(d));
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

Filter::Filter(std::vector<Directive> directives) : directives_(std::move(directives)) {
  // Reads the member, as the parameter has been moved from. The minimum starts at off, so an empty
  // list stays off.
  for (const auto& d : directives_) most_verbose_ = std::min(most_verbose_, d.level);
}

Filter Filter::builtin() {
  // The result is used directly, so the built-in text must stay a valid directive list.
  return Filter(*parse_directives(kBuiltinDirectives));
}

Filter Filter::from_variable(const char* value) {
  if (value == nullptr || !base::is_valid_utf8(value)) return builtin();
  auto parsed = parse_directives(value);
  return parsed ? Filter(std::move(*parsed)) : builtin();
}

Level Filter::level_for(std::string_view target) const {
  const Directive* best = nullptr;
  // With "net=warn,net::http=debug", the target "net::http::get" gets debug and "net::tcp" gets
  // warn. A bare level has an empty target, which covers everything but loses to any longer match.
  for (const auto& d : directives_) {
    // Later directives for the same target replace earlier ones.
    if (covers(d.target, target) && (!best || d.target.size() >= best->target.size())) best = &d;
  }
  return best ? best->level : Level::off;
}

}  // namespace brisklane::log
