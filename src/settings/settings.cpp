/*
 * Turns the settings file into checked values plus one-line problem texts, and builds the default
 * file from the same row table. load_settings reads the bytes and refuses oversized or non-UTF-8
 * content; read_settings then scans the text, parses it as TOML and hands known sections to
 * read_section. Outside [keys], a key is looked up in kSettingRows, and the member pointer in its
 * row selects the read_value overload for the field's type. Values land in a fresh Settings, so a
 * wrongly typed one leaves the default and a problem line behind, while a syntax error sets
 * load_failed.
 */
#include "settings/settings.hpp"

#include <fmt/format.h>

#include <toml++/toml.h>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "base/utf8.hpp"
#include "fs/file_io.hpp"
#include "settings/setting_rows.hpp"
#include "settings/settings_values.hpp"
#include "settings/text.hpp"

namespace brisklane::settings {

namespace {

namespace stdfs = std::filesystem;

// The default file around the rows: its opening lines and the [keys] section.
constexpr std::string_view kDefaultTextHead =
    "# Brisklane settings\n"
    "#\n"
    "# Changes are applied automatically when you save this file.\n"
    "# Remove a line (or comment it out with #) to use the default.\n";
// The sample shortcuts are commented out, so the default file parses with an empty [keys] section.
constexpr std::string_view kDefaultTextKeys =
    "\n"
    "[keys]\n"
    "# Your own shortcuts: \"key\" = \"command\". The command names are listed in\n"
    "# Help -> Keyboard Shortcuts. \"none\" removes a default shortcut. Examples:\n"
    "# \"Ctrl+K\" = \"command_palette\"\n"
    "# \"F5\" = \"restart_shell\"\n"
    "# \"Ctrl+Shift+G\" = \"none\"\n";

std::optional<std::string> getenv_lookup(const char* name) {
  const char* v = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read at start-up
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string number_text(std::int64_t v) {
  return fmt::format("{}", v);
}
// Shortest decimal form that reads back as the same value, never with an
// exponent: 40 rather than 40.0, 7.5 as written, 1e16 as 10000000000000000.
template <class F>
std::string number_text(F v) {
  // Scientific form gives the shortest digits plus an exponent; the rest moves the point by hand.
  // 7.5 arrives as "7.5e+00": digits "75", exp 0, point 1, result "7.5".
  std::array<char, 64> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific);
  if (r.ec != std::errc()) return fmt::format("{}", v);
  std::string_view sci(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
  std::string out;
  if (!sci.empty() && sci[0] == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  if (e == std::string_view::npos) return std::string(sci);  // inf, nan
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exp = 0;
  // std::from_chars accepts a minus sign but no plus, so a '+' is stepped over while a '-' stays
  // in the parsed range.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp);
  // The point goes after digit number exp + 1.
  const int point = exp + 1;
  // Below one: 0.05 is "5e-02", so point is -1 and one zero goes between "0." and the digit.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    // No fraction left: 1e16 has the single digit "1" and point 17, so 16 zeros follow.
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

std::string theme_list() {
  std::string out;
  for (std::size_t i = 0; i < kThemeCount; ++i) {
    if (i != 0) out += ", ";
    out += kThemeNames[i];
  }
  return out;
}

std::string outside_problem(std::string_view name, std::string_view shown, std::string_view min,
                            std::string_view max, std::string_view used) {
  return fmt::format("{} = {} is outside {}\u2013{}; using {}", name, shown, min, max, used);
}

// One overload per field type of SettingField: each checks the value, adds
// at most one problem and leaves the field alone when the value is refused.
// `name` is the problem name, "section.key".

void read_value(std::string_view name, const SettingRow&, const toml::node& value, bool& field,
                std::vector<std::string>& problems) {
  // On a wrong type expect_bool has already added the problem, so nothing more is reported here.
  if (auto b = expect_bool(name, value, problems)) field = *b;
}

// Takes TOML integers as well as floats, so 14 and 14.0 both work. A value outside the row's range
// is stored as the nearest bound and reported: with a range of 8 to 32, 40 is stored as 32.
void read_value(std::string_view name, const SettingRow& row, const toml::node& value, float& field,
                std::vector<std::string>& problems) {
  double v = 0;
  std::string shown;
  if (const auto* i = value.as_integer()) {
    v = static_cast<double>(i->get());
    shown = number_text(i->get());
  } else if (const auto* f = value.as_floating_point(); f != nullptr && std::isfinite(f->get())) {
    // inf and nan are valid TOML floats but fail the isfinite test and are refused. A nan would
    // otherwise pass std::clamp unchanged, since it compares false with both bounds.
    v = f->get();
    shown = number_text(v);
  } else {
    problems.push_back(wrong_type_problem(name, "a number", value));
    return;
  }
  const auto min = static_cast<float>(row.range.min);
  const auto max = static_cast<float>(row.range.max);
  const double clamped = std::clamp(v, static_cast<double>(min), static_cast<double>(max));
  field = static_cast<float>(clamped);
  // Compares the doubles from before the narrowing to float, so a value such as 12.1, which float
  // can't hold exactly, is not reported as out of range.
  if (clamped != v) {
    problems.push_back(
        outside_problem(name, shown, number_text(min), number_text(max), number_text(field)));
  }
}

// Whole numbers only: 100.0 is a float in TOML and is refused. The range must not start below
// zero, because the clamped value is cast to unsigned.
void read_value(std::string_view name, const SettingRow& row, const toml::node& value,
                std::uint64_t& field, std::vector<std::string>& problems) {
  const auto* i = value.as_integer();
  if (i == nullptr) {
    problems.push_back(wrong_type_problem(name, "a whole number", value));
    return;
  }
  const std::int64_t v = i->get();
  const auto min = static_cast<std::int64_t>(row.range.min);
  const auto max = static_cast<std::int64_t>(row.range.max);
  // Clamping happens while the value is still signed. With a minimum of 0, -5 becomes 0; cast
  // first, it would wrap to a huge number and end up at the maximum.
  const std::int64_t stored = std::clamp(v, min, max);
  field = static_cast<std::uint64_t>(stored);
  if (stored != v) {
    problems.push_back(outside_problem(name, number_text(v), number_text(min), number_text(max),
                                       number_text(stored)));
  }
}

// Blank text means "not set" and clears the field without a problem, which keeps the rule that a
// stored string is trimmed and never empty.
void read_value(std::string_view name, const SettingRow&, const toml::node& value,
                std::optional<std::string>& field, std::vector<std::string>& problems) {
  auto text = expect_text(name, value, problems);
  if (!text) return;
  std::string_view t = base::trim_unicode_space(*text);
  if (t.empty()) {
    field.reset();
  } else {
    field = std::string(t);
  }
}

// Borrows the string overload for the type check and trimming. A wrong type or blank text leaves
// `text` empty, and the field then keeps what it had, which is none in a fresh Settings.
void read_value(std::string_view name, const SettingRow& row, const toml::node& value,
                std::optional<stdfs::path>& field, std::vector<std::string>& problems) {
  std::optional<std::string> text;
  read_value(name, row, value, text, problems);
  if (text) field = stdfs::path(*text);
}

// An unknown name leaves the field as it is, so the problem line can name the theme in `field` as
// the one being used.
void read_value(std::string_view name, const SettingRow&, const toml::node& value, ThemeId& field,
                std::vector<std::string>& problems) {
  auto text = expect_text(name, value, problems);
  if (!text) return;
  if (auto id = theme_from_name(*text)) {
    field = *id;
    return;
  }
  problems.push_back(fmt::format("{} = \"{}\" is not a theme; using {}. Themes: {}", name,
                                 one_line(*text), theme_name(field), theme_list()));
}

// How a field's default is written in the default file.
std::string default_value_text(bool v) {
  // The default_value_text overloads must write what read_value for the same type accepts, and a
  // new field type needs one of each or the std::visit calls won't compile.
  return v ? "true" : "false";
}
// 14.0f is written as 14, a TOML integer, which the float overload of read_value accepts.
std::string default_value_text(float v) {
  return number_text(v);
}
std::string default_value_text(std::uint64_t v) {
  return fmt::format("{}", v);
}
// None is written as "", which read_value turns back into none.
std::string default_value_text(const std::optional<std::string>& v) {
  return fmt::format("\"{}\"", v.value_or(""));
}
std::string default_value_text(const std::optional<stdfs::path>& v) {
  return fmt::format("\"{}\"", v ? v->string() : "");
}
std::string default_value_text(ThemeId v) {
  return fmt::format("\"{}\"", theme_name(v));
}

// Exact byte match, with no case folding; null means the setting is unknown. The pointer refers to
// the row table itself.
const SettingRow* find_row(std::string_view section, std::string_view key) {
  for (const SettingRow& row : kSettingRows) {
    if (row.section == section && row.key == key) return &row;
  }
  return nullptr;
}

// A quoted TOML key may contain line breaks, so one_line keeps the problem to a single line.
void unknown(std::string_view name, std::vector<std::string>& problems) {
  problems.push_back(fmt::format("unknown setting '{}' (ignored)", one_line(name)));
}

void read_section(std::string_view section, const toml::table& table, Settings& s,
                  std::vector<std::string>& problems) {
  // toml++ keeps a table's keys in a std::map: iteration is in byte order.
  for (const auto& [key, value] : table) {
    const std::string_view k = key.str();
    // The keys here are the user's own chords, so there is no row to look up. They are appended in
    // map order, which gives Settings::keys its byte order.
    if (section == kKeysSection) {
      std::string name = fmt::format("keys.\"{}\"", k);
      if (auto command = expect_text(name, value, problems, "a command name in quotes")) {
        s.keys.emplace_back(std::string(k), std::move(*command));
      }
      continue;
    }
    const std::string name = fmt::format("{}.{}", section, k);
    if (const SettingRow* row = find_row(section, k)) {
      // A named reference: clang 14 cannot capture a structured binding.
      const toml::node& node = value;
      // `member` is a pointer to a Settings field; its type decides at compile time which
      // read_value overload runs.
      std::visit([&](auto member) { read_value(name, *row, node, s.*member, problems); },
                 row->field);
    } else {
      unknown(name, problems);
    }
  }
}

// [keys] has no rows in the table, so it is tested by name.
bool is_section(std::string_view k) {
  return k == kKeysSection || std::any_of(std::begin(kSettingRows), std::end(kSettingRows),
                                          [&](const SettingRow& row) { return row.section == k; });
}

// Rows of one section must stand next to each other. A section that came back later would get a
// second header, and TOML refuses a table defined twice.
std::string build_default_text() {
  const Settings defaults;
  std::string out(kDefaultTextHead);
  std::string_view section;
  for (const SettingRow& row : kSettingRows) {
    if (row.section != section) {
      section = row.section;
      out += fmt::format("\n[{}]\n", section);
    } else {
      out += '\n';
    }
    // Writes each line of the note as its own comment. For "a\nb" the first pass takes "a" and
    // drops two characters; the second finds no break, takes "b" and empties `rest`.
    for (std::string_view rest = row.note; !rest.empty();) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      out += fmt::format("# {}\n", rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    const std::string value =
        std::visit([&](auto member) { return default_value_text(defaults.*member); }, row.field);
    out += fmt::format("{} = {}\n", row.key, value);
  }
  out += kDefaultTextKeys;
  return out;
}

}  // namespace

std::string_view value_kind(const toml::node& value) {
  switch (value.type()) {
    case toml::node_type::string:
      return "string";
    case toml::node_type::integer:
      return "integer";
    case toml::node_type::floating_point:
      return "float";
    case toml::node_type::boolean:
      return "boolean";
    case toml::node_type::date:
    case toml::node_type::time:
    case toml::node_type::date_time:
      return "datetime";
    case toml::node_type::array:
      return "array";
    case toml::node_type::table:
      return "table";
    case toml::node_type::none:
      break;
  }
  return "nothing";
}

// "using the default" holds because values are read into a fresh Settings and the parser refuses
// duplicate keys, so no earlier value can be in the field.
std::string wrong_type_problem(std::string_view name, std::string_view expected,
                               const toml::node& value) {
  return fmt::format("{} must be {} (found {}); using the default", one_line(name), expected,
                     value_kind(value));
}

// An empty result means the problem is already recorded; callers just stop. An empty string is
// still a result.
std::optional<std::string> expect_text(std::string_view name, const toml::node& value,
                                       std::vector<std::string>& problems,
                                       std::string_view expected) {
  if (const auto* s = value.as_string()) return s->get();
  problems.push_back(wrong_type_problem(name, expected, value));
  return std::nullopt;
}

std::optional<bool> expect_bool(std::string_view name, const toml::node& value,
                                std::vector<std::string>& problems) {
  if (const auto* b = value.as_boolean()) return b->get();
  problems.push_back(wrong_type_problem(name, "true or false", value));
  return std::nullopt;
}

std::optional<stdfs::path> settings_path() {
  return settings_path(getenv_lookup);
}

// The first usable variable wins. BRISKLANE_SETTINGS names the file itself, while the other two
// name a folder that the rest of the path is added to.
std::optional<stdfs::path> settings_path(const EnvLookup& env) {
  if (auto p = env("BRISKLANE_SETTINGS"); p && !p->empty()) return stdfs::path(*p);
  // XDG: an empty or relative XDG_CONFIG_HOME counts as unset.
  if (auto x = env("XDG_CONFIG_HOME"); x && !x->empty() && (*x)[0] == '/') {
    return stdfs::path(*x) / "Brisklane" / "settings.toml";
  }
  if (auto h = env("HOME"); h && !h->empty()) {
    return stdfs::path(*h) / ".config" / "Brisklane" / "settings.toml";
  }
  return std::nullopt;
}

// Built on the first call and kept until the program ends, so the returned view stays valid.
std::string_view default_settings_text() {
  static const std::string text = build_default_text();
  return text;
}

base::Status write_default_settings(const stdfs::path& path) {
  const stdfs::path parent = path.parent_path();
  // A bare file name has an empty parent, and there is no folder to make.
  if (!parent.empty()) {
    std::error_code ec;
    stdfs::create_directories(parent, ec);
    // The error code is tested rather than the return value, which is also false when the folder
    // already exists.
    if (ec) return base::Status::failure(ec.message());
  }
  // Create-new: an existing file (or a link in its place) is never touched.
  base::Result<bool> created = fs::create_new_file(path, default_settings_text());
  if (!created) return base::Status::failure(created.error());
  return base::Status::success();
}

SettingsLoad load_settings(const stdfs::path& path) {
  SettingsLoad out;
  fs::FileRead file = fs::read_file(path, kFileSizeLimit);
  if (file.not_found()) return out;  // a missing file is normal
  std::string why;
  // Tested before the general failure so that this case gets its own wording. The text spells out
  // kFileSizeLimit (1 << 20 bytes), so the two must change together.
  if (file.error == EFBIG) {
    why = "it is larger than 1 MiB";
  } else if (!file.ok()) {
    why = file.error_text;
  } else if (!base::is_valid_utf8(file.data)) {
    why = "stream did not contain valid UTF-8";
  } else {
    return read_settings(file.data);
  }
  out.problems.push_back(fmt::format("could not read {}: {}", one_line(path.string()), why));
  out.load_failed = true;
  return out;
}

SettingsLoad read_settings(std::string_view text) {
  SettingsLoad out;
  toml::table doc;
  // Has to run before toml::parse, which must not see such text.
  if (auto hazard = find_toml_hazard(text)) {
    out.problems.push_back("syntax error: " + toml_hazard_text(*hazard));
    out.load_failed = true;
    return out;
  }
  try {
    doc = toml::parse(text);
  } catch (const toml::parse_error& e) {
    const auto& at = e.source().begin;
    out.problems.push_back("syntax error: " +
                           collapse_space(fmt::format("{} (line {}, column {})", e.description(),
                                                      at.line, at.column)));
    out.load_failed = true;
    return out;
  } catch (const std::exception& e) {
    out.problems.push_back("syntax error: " + collapse_space(e.what()));
    out.load_failed = true;
    return out;
  }
  // A problem with one entry doesn't stop the others, and load_failed stays false. A setting
  // written above the first header shows up here as a top-level key and is reported as unknown.
  for (const auto& [key, value] : doc) {
    const std::string_view k = key.str();
    if (!is_section(k)) {
      unknown(k, out.problems);
    } else if (const auto* table = value.as_table()) {
      read_section(k, *table, out.settings, out.problems);
    } else {
      // Reached by input such as `keys = 5`. The name matched a known section, so it needs no
      // escaping.
      out.problems.push_back(fmt::format("[{}] must be a section", k));
    }
  }
  return out;
}

}  // namespace brisklane::settings
