/*
 * Parses OSC 7501 status reports and maintains the list of statuses they describe.
 * parse_agent_status turns one payload into a query, a clear or an update, and apply_agent_status
 * merges the result into a list that the caller owns. Through that path the list holds one entry
 * per id, ordered from the oldest report to the newest. Eviction and program_status_summary both
 * depend on this order, so code that edits the list must preserve it.
 */
#include "terminal/status.hpp"

#include <algorithm>
#include <array>

#include "base/utf8.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

bool is_value_char(char c) {
  // Covers base64 with its padding as well as plain ids, names and numbers. A ':' cannot appear in
  // a value because it separates fields.
  return text::is_ascii_alnum(c) || c == '+' || c == ',' || c == '-' || c == '.' || c == '/' ||
         c == '=' || c == '_';
}

bool is_app_char(char c) {
  return text::is_ascii_alnum(c) || c == '+' || c == '-' || c == '.' || c == '_';
}

bool is_key(std::string_view key) {
  if (key.empty() || key.size() > 16) return false;
  return std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// An id is a path of segments joined by '/'. Empty segments are refused, so "/a", "a//b" and "a/"
// all fail, and so does an empty id; the parser therefore tests for emptiness before calling this.
bool valid_id(std::string_view id) {
  if (id.size() > kMaxStatusIdBytes) return false;
  std::size_t segments = 0;
  std::size_t start = 0;
  while (true) {
    const auto slash = id.find('/', start);
    const auto len = (slash == std::string_view::npos ? id.size() : slash) - start;
    if (len == 0 || len > kMaxStatusIdSegmentBytes) return false;
    if (++segments > kMaxStatusIdSegments) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::optional<std::uint8_t> parse_progress(std::string_view v) {
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : v) {
    if (!text::is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checking after each digit keeps a long run of digits from overflowing. "+50" gives 50 and
    // "007" gives 7, while "101" passes here and is refused below.
    if (value > 255) return std::nullopt;
  }
  if (value > 100) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Zero-width and bidirectional formatting characters that could hide or reorder
// text on screen.
bool is_invisible_format(char32_t cp) {
  return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

}  // namespace

StatusField decode_status_field(std::string_view value, std::size_t char_limit,
                                std::size_t byte_limit) {
  using Kind = StatusField::Kind;
  if (value.empty()) return {};
  // This limit counts the padding too, and it is tested before any decoding work is done.
  if (value.size() > char_limit) return {Kind::Invalid, {}};
  while (!value.empty() && value.back() == '=') value.remove_suffix(1);
  // Padding is optional. Four characters carry three bytes, so a remainder of one character would
  // hold only 6 bits, too few for a byte.
  if (value.size() % 4 == 1) return {Kind::Invalid, {}};

  std::string bytes;
  bytes.reserve(value.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : value) {
    const int v = base64_value(c);
    if (v < 0) return {Kind::Invalid, {}};
    // Fewer than 8 bits are pending after each step, so the old high bits that the shift pushes
    // out were already written. "SGk" has the values 18, 6 and 36: the second character completes
    // 72 ('H'), the third completes 105 ('i'), and the 2 bits left over are ignored.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  if (bytes.size() > byte_limit) return {Kind::Invalid, {}};

  std::string out;
  out.reserve(bytes.size());
  bool blank = true;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto d = text::decode_one(bytes, i);
    // One ill-formed sequence or control character, even a newline or an escape, invalidates the
    // whole field. Invisible formatting characters are merely dropped.
    if (!d || text::is_control(d->cp)) return {Kind::Invalid, {}};
    if (!is_invisible_format(d->cp)) {
      out.append(bytes, i, d->len);
      if (!base::is_unicode_space(d->cp)) blank = false;
    }
    i += d->len;
  }
  // Text with nothing visible in it counts as absent, so it does not make the report invalid.
  if (blank) return {};
  return {Kind::Text, std::move(out)};
}

std::optional<StatusReport> parse_agent_status(std::string_view payload) {
  // 5 is the length of the prefix "7501;", which is cut off below.
  if (payload.size() < 5 || payload.size() > kMaxStatusPayload) return std::nullopt;
  if (!payload.starts_with("7501;") || !text::is_valid_utf8(payload)) return std::nullopt;
  const std::string_view rest = payload.substr(5);
  if (base::trim_unicode_space(rest) == "?") return StatusQuery{};

  // Known keys; a later field of the same key replaces an earlier one.
  enum Key { kId, kApp, kState, kKind, kProgress, kTitle, kMsg, kKeyCount };
  static constexpr std::array<std::string_view, kKeyCount> kKeys = {
      "id", "app", "state", "kind", "progress", "title", "msg"};
  std::array<std::optional<std::string_view>, kKeyCount> fields;

  std::size_t start = 0;
  // The last field has no ':' after it; start then becomes size + 1 to end the loop. Empty fields
  // fall out at the search for '='.
  while (start <= rest.size()) {
    const auto colon = rest.find(':', start);
    const auto field =
        rest.substr(start, colon == std::string_view::npos ? rest.npos : colon - start);
    start = colon == std::string_view::npos ? rest.size() + 1 : colon + 1;
    // Splitting at the first '=' leaves base64 padding in the value: "title=SGk=" gives "SGk=".
    const auto eq = field.find('=');
    if (eq == std::string_view::npos) continue;
    const auto key = base::trim_unicode_space(field.substr(0, eq));
    const auto value = base::trim_unicode_space(field.substr(eq + 1));
    // A field of the wrong shape is skipped and an earlier one of the same key stays in force.
    // Unknown keys are ignored too, so a report may carry extra fields.
    if (!is_key(key) || !std::all_of(value.begin(), value.end(), is_value_char)) continue;
    for (std::size_t k = 0; k < kKeyCount; ++k) {
      if (key == kKeys[k]) fields[k] = value;
    }
  }

  const std::string_view id = fields[kId].value_or(std::string_view{});
  // A missing id and an empty one mean the same: the entry whose id is the empty string, which
  // program_status_summary treats as the ancestor of all others.
  if (!id.empty() && !valid_id(id)) return std::nullopt;

  if (!fields[kState]) return std::nullopt;
  const std::string_view state_text = *fields[kState];
  AgentStatus status;
  status.id = std::string(id);
  if (state_text == "clear") {
    // Returns before the app, title and message are examined, so bad values there do not block a
    // clear. Without an id it addresses the whole list.
    return StatusClear{id.empty() ? std::nullopt : std::optional<std::string>(id)};
  } else if (state_text == "idle") {
    status.state = StatusState::Idle;
  } else if (state_text == "working") {
    status.state = StatusState::Working;
  } else if (state_text == "done") {
    status.state = StatusState::Done;
  } else if (state_text == "error") {
    status.state = StatusState::Error;
  } else if (state_text == "blocked") {
    status.state = StatusState::Blocked;
  } else {
    return std::nullopt;
  }

  // An unknown kind leaves blocked_kind unset instead of refusing the report, and in other states
  // the field is ignored.
  if (status.state == StatusState::Blocked && fields[kKind]) {
    const auto kind = *fields[kKind];
    if (kind == "permission") status.blocked_kind = BlockedKind::Permission;
    if (kind == "question") status.blocked_kind = BlockedKind::Question;
    if (kind == "auth") status.blocked_kind = BlockedKind::Auth;
  }
  if ((status.state == StatusState::Working || status.state == StatusState::Blocked) &&
      fields[kProgress]) {
    // A progress value that cannot be read is left unset; the rest of the report still counts.
    status.progress = parse_progress(*fields[kProgress]);
  }

  if (fields[kApp] && !fields[kApp]->empty()) {
    const auto app = *fields[kApp];
    if (app.size() > kMaxStatusAppBytes || !std::all_of(app.begin(), app.end(), is_app_char)) {
      return std::nullopt;
    }
    status.app = std::string(app);
  }

  // Returns false only for an invalid field, which refuses the whole report. A missing or blank
  // field leaves the target unset.
  const auto take = [](const std::optional<std::string_view>& v, std::size_t chars,
                       std::size_t bytes, std::optional<std::string>& into) {
    const auto f = decode_status_field(v.value_or(std::string_view{}), chars, bytes);
    if (f.kind == StatusField::Kind::Invalid) return false;
    if (f.kind == StatusField::Kind::Text) into = f.text;
    return true;
  };
  if (!take(fields[kTitle], kStatusTitleChars, kStatusTitleBytes, status.title)) {
    return std::nullopt;
  }
  if (!take(fields[kMsg], kStatusMessageChars, kStatusMessageBytes, status.message)) {
    return std::nullopt;
  }
  return StatusUpdate{std::move(status)};
}

bool apply_agent_status(std::vector<AgentStatus>& list, const StatusReport& report) {
  if (const auto* update = std::get_if<StatusUpdate>(&report)) {
    const auto& entry = update->status;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const AgentStatus& s) { return s.id == entry.id; });
    if (it != list.end()) {
      // The comparison must come before the erase, which invalidates the iterator. The entry moves
      // to the end even when its content is identical, so that it counts as the newest; the answer
      // reflects content alone.
      const bool changed = !(*it == entry);
      list.erase(it);
      list.push_back(entry);
      return changed;
    }
    // Makes room by dropping the entry that has gone longest without a report.
    if (list.size() >= kMaxStatusEntries) list.erase(list.begin());
    list.push_back(entry);
    return true;
  }
  if (const auto* clear = std::get_if<StatusClear>(&report)) {
    if (!clear->id) {
      const bool changed = !list.empty();
      list.clear();
      return changed;
    }
    const std::string& id = *clear->id;
    const auto before = list.size();
    // Clears the id and everything below it: "a" removes "a" and "a/b" but not "ab". The size test
    // keeps the index of the '/' within the string.
    std::erase_if(list, [&](const AgentStatus& s) {
      return s.id == id ||
             (s.id.size() > id.size() && s.id.starts_with(id) && s.id[id.size()] == '/');
    });
    return list.size() != before;
  }
  return false;
}

bool keep_finished_status(std::vector<AgentStatus>& list) {
  const auto removed = std::erase_if(list, [](const AgentStatus& s) {
    return s.state != StatusState::Done && s.state != StatusState::Error;
  });
  return removed > 0;
}

bool remove_finished_status(std::vector<AgentStatus>& list) {
  const auto removed = std::erase_if(list, [](const AgentStatus& s) {
    return s.state == StatusState::Done || s.state == StatusState::Error;
  });
  return removed > 0;
}

std::optional<AgentStatus> program_status_summary(const std::vector<AgentStatus>& list) {
  const AgentStatus* best = nullptr;
  for (const auto& s : list) {
    // Relies on the numeric order of StatusState. Using >= rather than > lets the later of two
    // equally urgent entries win.
    if (!best || s.state >= best->state) best = &s;
  }
  if (!best) return std::nullopt;
  // A copy, so filling in an inherited app leaves the list untouched.
  AgentStatus summary = *best;
  if (summary.app || summary.id.empty()) return summary;

  std::string_view id = summary.id;
  // Drops one segment per round: "a/b/c" looks at "a/b", then "a", then the empty id, where the
  // search ends. Ancestors that have no entry or no app are passed over.
  while (true) {
    const auto slash = id.rfind('/');
    id = slash == std::string_view::npos ? std::string_view{} : id.substr(0, slash);
    for (const auto& s : list) {
      if (s.id == id && s.app) {
        summary.app = s.app;
        return summary;
      }
    }
    if (id.empty()) return summary;
  }
}

}  // namespace brisklane::terminal
