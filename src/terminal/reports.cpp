/*
 * Turns the payloads of OSC sequences into typed reports: a folder, a prompt or command mark, or a
 * program status. classify_osc_payload tries these in that order and returns the first match. The
 * folder and mark parsers first reject payloads that are too long or not UTF-8, then validate
 * decoded text again, because percent and \x escapes can produce bytes the raw payload did not
 * contain.
 */
#include "terminal/reports.hpp"

#include <unistd.h>

#include <climits>
#include <limits>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

// Bytes that do not decode count as control characters, so malformed text is refused as well.
bool has_control(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto d = text::decode_one(s, i);
    if (!d || text::is_control(d->cp)) return true;
    i += d->len;
  }
  return false;
}

// A local folder as this platform names it: absolute, and nothing a display or a
// later path operation could misread.
std::optional<std::string> checked_local_folder(std::string_view path) {
  if (path.empty() || path.front() != '/' || has_control(path)) return std::nullopt;
  return std::string(path);
}

std::optional<std::string> parse_osc7(std::string_view payload, std::string_view local_host) {
  constexpr std::string_view kPrefix = "7;file://";
  if (!payload.starts_with(kPrefix)) return std::nullopt;
  const std::string_view rest = payload.substr(kPrefix.size());
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  // A folder on another host, as a remote shell would report it, means nothing on this machine. An
  // empty host and localhost are accepted even when the local name is unknown.
  if (!host.empty() && !base::ascii_iequals(host, "localhost") &&
      !(!local_host.empty() && base::ascii_iequals(host, local_host))) {
    return std::nullopt;
  }
  const std::string path = percent_decode(rest.substr(slash));
  if (path.empty() || !text::is_valid_utf8(path)) return std::nullopt;
  return checked_local_folder(path);
}

std::optional<std::string> parse_osc9_9(std::string_view payload) {
  constexpr std::string_view kPrefix = "9;9;";
  if (!payload.starts_with(kPrefix)) return std::nullopt;
  std::string_view path = base::trim_unicode_space(payload.substr(kPrefix.size()));
  if (path.empty()) return std::nullopt;
  // The length test stops a single quote character from counting as both the opening and the
  // closing one.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
    path = path.substr(1, path.size() - 2);
    if (path.empty()) return std::nullopt;
  }
  return checked_local_folder(path);
}

// Decimal digits with an optional sign, fitting a signed 32-bit number.
std::optional<std::int32_t> parse_i32(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  std::int64_t value = 0;
  // The negative limit is one larger, so -2147483648 is accepted while 2147483648 is not. Checking
  // after each digit also keeps the 64-bit value far from overflow.
  const std::int64_t limit =
      negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
               : std::numeric_limits<std::int32_t>::max();
  for (char c : s) {
    if (!text::is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::uint64_t> parse_u64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : s) {
    if (!text::is_ascii_digit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently: 18446744073709551615
    // passes, and the same number ending in 6 is refused.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string_view first_argument(std::string_view args) {
  return args.substr(0, args.find(';'));
}

std::optional<PromptMark> parse_prompt_link(std::string_view payload) {
  // "8;params;URI"
  const auto semi = payload.find(';', 2);
  if (semi == std::string_view::npos) return std::nullopt;
  const auto number = prompt_link_number(payload.substr(semi + 1));
  if (!number) return std::nullopt;
  return PromptLink{*number};
}

}  // namespace

// The outer optional tells whether the URI is a prompt link, the inner one whether it carries a
// number. "brisklane-prompt:" gives a link without a number, "brisklane-prompt:7" gives 7, and a
// malformed number gives no link.
std::optional<std::optional<std::uint64_t>> prompt_link_number(std::string_view uri) {
  constexpr std::string_view kScheme = "brisklane-prompt:";
  if (!uri.starts_with(kScheme)) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  if (uri.empty()) return std::optional<std::uint64_t>();
  if (uri.front() == '+') uri.remove_prefix(1);
  const auto number = parse_u64(uri);
  if (!number) return std::nullopt;
  return number;
}

// An incomplete or invalid escape is kept as written, so "100%" stays unchanged. Decoded bytes are
// not scanned again: "%2541" becomes "%41".
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      if (const auto byte = text::read_hex_byte(s[i + 1], s[i + 2])) {
        out.push_back(static_cast<char>(*byte));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Brings drive paths into Windows form: /C:/x becomes C:\x, and /c/Users becomes C:\Users. A
// single-letter top folder is always taken for a drive, while /home passes through unchanged.
std::string normalize_reported_folder(std::string_view s) {
  std::string_view t = s;
  if (t.size() >= 3 && t[0] == '/' && text::is_ascii_alpha(t[1]) && t[2] == ':') t.remove_prefix(1);
  const auto slashes_to_backslashes = [](std::string_view v) {
    std::string out(v);
    for (auto& c : out) {
      if (c == '/') c = '\\';
    }
    return out;
  };
  if (t.size() >= 2 && text::is_ascii_alpha(t[0]) && t[1] == ':') return slashes_to_backslashes(t);
  if (t.size() >= 2 && t[0] == '/' && text::is_ascii_alpha(t[1]) &&
      (t.size() == 2 || t[2] == '/')) {
    std::string out(1, static_cast<char>(t[1] >= 'a' ? t[1] - 32 : t[1]));
    out += ":\\";
    std::size_t i = 2;
    while (i < t.size() && t[i] == '/') ++i;
    out += slashes_to_backslashes(t.substr(i));
    return out;
  }
  return std::string(t);
}

std::optional<std::string> parse_cwd_report(std::string_view payload, std::string_view local_host) {
  if (payload.size() > kOscPayloadLimit || !text::is_valid_utf8(payload)) return std::nullopt;
  if (auto folder = parse_osc7(payload, local_host)) return folder;
  return parse_osc9_9(payload);
}

std::optional<std::string> unescape_mark_text(std::string_view s) {
  std::string bytes;
  bytes.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      bytes.push_back(s[i]);
      continue;
    }
    const char next = s[i + 1];
    if (next == '\\') {
      bytes.push_back('\\');
      ++i;
    } else if (next == 'x') {
      if (i + 3 >= s.size()) return std::nullopt;
      const auto byte = text::read_hex_byte(s[i + 2], s[i + 3]);
      if (!byte) return std::nullopt;
      bytes.push_back(static_cast<char>(*byte));
      i += 3;
    } else {
      bytes.push_back('\\');
    }
  }
  // Escaped bytes can form invalid UTF-8, so the text is repaired before it is split into
  // characters.
  const std::string decoded = base::to_valid_utf8(bytes);
  std::string out;
  out.reserve(decoded.size());
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < decoded.size() && chars < kMaxCommandTextChars) {
    const auto d = text::decode_one(decoded, i);
    if (!d) break;  // cannot happen after the lossy pass
    // Control characters are dropped and do not count towards the limit, which is in code points,
    // not bytes: a\x0ab becomes ab.
    if (!text::is_control(d->cp)) {
      out.append(decoded, i, d->len);
      ++chars;
    }
    i += d->len;
  }
  return out;
}

std::optional<PromptMark> parse_prompt_mark(std::string_view payload) {
  if (payload.size() > kOscPayloadLimit || !text::is_valid_utf8(payload)) return std::nullopt;
  if (payload.starts_with("8;")) return parse_prompt_link(payload);
  const bool vscode = payload.starts_with("633;");
  if (!vscode && !payload.starts_with("133;")) return std::nullopt;
  // Both prefixes are four characters long, so one offset serves either. "133;D;1" leaves the word
  // D and the argument 1.
  const std::string_view rest = payload.substr(4);
  const auto semi = rest.find(';');
  const std::string_view word = rest.substr(0, semi);
  const std::optional<std::string_view> args =
      semi == std::string_view::npos ? std::nullopt : std::optional(rest.substr(semi + 1));
  if (word.size() != 1) return std::nullopt;
  switch (word.front()) {
    case 'A':
      return PromptStart{};
    case 'B':
      return InputStart{};
    case 'C':
      return CommandExecuted{};
    case 'D':
      // A missing or unreadable status still reports the command as finished, only without an exit
      // code. Arguments after the first are ignored: "D;0;x" gives 0.
      return CommandFinished{args ? parse_i32(base::trim_unicode_space(first_argument(*args)))
                                  : std::nullopt};
    case 'E': {
      // The command line is accepted only in the 633 form and needs an argument.
      if (!vscode || !args) return std::nullopt;
      auto line = unescape_mark_text(first_argument(*args));
      if (!line) return std::nullopt;
      return CommandLine{std::move(*line)};
    }
    default:
      return std::nullopt;
  }
}

std::string local_host_name() {
  char buf[HOST_NAME_MAX + 1] = {};
  // One byte less than the zeroed buffer is offered, so the name stays terminated even if it is
  // cut short. On failure the name is empty, and parse_osc7 then matches no host against it.
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return std::string(buf);
}

std::optional<OscReport> classify_osc_payload(std::string_view payload,
                                              std::string_view local_host) {
  if (auto folder = parse_cwd_report(payload, local_host)) return FolderReport{std::move(*folder)};
  if (auto mark = parse_prompt_mark(payload)) return OscReport{std::move(*mark)};
  if (auto status = parse_agent_status(payload)) return OscReport{std::move(*status)};
  return std::nullopt;
}

}  // namespace brisklane::terminal
