#pragma once
// Level filters over log targets. A directive is `level`, `target` or
// `target=level`, comma-separated: "info,brisklane::app=debug". A target
// directive covers the target itself and every target below it ("a::b"
// covers "a::b::c" but not "a::bc"); the longest matching directive wins,
// a bare level is the default for targets no directive covers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/log.hpp"

namespace brisklane::log {

struct Directive {
  std::string target;  // empty: the default for every target
  Level level = Level::trace;
  friend bool operator==(const Directive&, const Directive&) = default;
};

std::optional<Level> parse_level(std::string_view text);
std::string_view level_name(Level level);

// Empty when the text is not a valid directive list, or lists nothing.
std::optional<std::vector<Directive>> parse_directives(std::string_view text);

// The directives used when the filter variable is absent or unusable: the
// general level, then the GPU driver, SDL (GPU core and windowing), the
// toolkit's renderer and our window shell.
inline constexpr std::string_view kBuiltinDirectives =
    "info,gl=error,sdl=warn,imgui=warn,brisklane::ui::window=warn";

class Filter {
 public:
  Filter() = default;  // everything off
  explicit Filter(std::vector<Directive> directives);

  // The built-in directives.
  static Filter builtin();
  // The variable's value when it is valid UTF-8 and parses, else builtin().
  static Filter from_variable(const char* value);

  Level level_for(std::string_view target) const;
  bool enabled(std::string_view target, Level level) const {
    return level != Level::off && level >= level_for(target);
  }
  // The most verbose level any directive lets through.
  Level most_verbose() const { return most_verbose_; }
  const std::vector<Directive>& directives() const { return directives_; }

 private:
  std::vector<Directive> directives_;
  Level most_verbose_ = Level::off;
};

}  // namespace brisklane::log
