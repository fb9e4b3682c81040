// Operating system commands: titles, colours, clipboard, hyperlinks.

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "base/utf8.hpp"
#include "vt/terminal.hpp"

namespace brisklane::vt {

namespace {

constexpr size_t kMaxTitleBytes = 4096;
constexpr size_t kMaxClipboardBytes = 1u << 20;
constexpr size_t kMaxLinkUri = 8192;
constexpr size_t kMaxLinkId = 256;

// Takes the whole of s or nothing, so "12x" fails. Six characters at most keep the result well
// inside an int. A minus sign is accepted ("-1" gives -1), so callers check the range themselves.
std::optional<int> parse_int(std::string_view s) {
  if (s.empty() || s.size() > 6) return std::nullopt;
  int v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Cuts the text before the first semicolon off rest. Without a semicolon the field is everything
// and rest becomes empty, so "4" and "4;" leave the same rest; a caller that must tell them apart
// compares lengths.
std::string_view next_field(std::string_view& rest) {
  const size_t semi = rest.find(';');
  std::string_view field = rest.substr(0, semi);
  rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
  return field;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One channel of 1-4 hex digits scaled to 8 bits.
std::optional<uint8_t> hex_channel(std::string_view s) {
  if (s.empty() || s.size() > 4) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    const int h = hex_value(c);
    if (h < 0) return std::nullopt;
    v = v * 16 + uint32_t(h);
  }
  // The largest value of this many digits maps to 255, and adding half of it rounds to nearest:
  // "8" gives (8 * 255 + 7) / 15 = 136.
  const uint32_t max = (1u << (4 * s.size())) - 1;
  return uint8_t((v * 255 + max / 2) / max);
}

// "rgb:r/g/b" or "#rgb", "#rrggbb", "#rrrgggbbb", "#rrrrggggbbbb".
std::optional<Rgb> parse_color_spec(std::string_view s) {
  if (s.starts_with("rgb:")) {
    s.remove_prefix(4);
    std::optional<uint8_t> ch[3];
    for (int i = 0; i < 3; ++i) {
      const size_t slash = s.find('/');
      // The first two channels must be followed by a slash and the third must not, so too few and
      // too many parts both fail.
      if ((i < 2) != (slash != std::string_view::npos)) return std::nullopt;
      ch[i] = hex_channel(s.substr(0, slash));
      if (!ch[i]) return std::nullopt;
      if (i < 2) s.remove_prefix(slash + 1);
    }
    return Rgb{*ch[0], *ch[1], *ch[2]};
  }
  if (s.starts_with("#")) {
    s.remove_prefix(1);
    if (s.empty() || s.size() % 3 != 0 || s.size() > 12) return std::nullopt;
    const size_t n = s.size() / 3;
    std::optional<uint8_t> ch[3];
    for (size_t i = 0; i < 3; ++i) {
      // In the # forms the digits are the high bits.
      std::string_view d = s.substr(i * n, n);
      uint32_t v = 0;
      for (char c : d) {
        const int h = hex_value(c);
        if (h < 0) return std::nullopt;
        v = v * 16 + uint32_t(h);
      }
      // One digit becomes the high nibble and longer ones lose their low bits: "#f00" gives red
      // 240 where "rgb:f/0/0" gives 255, and the digits "abc" give 0xab. One digit needs its own
      // case because n - 2 would wrap around.
      ch[i] = uint8_t(n == 1 ? v << 4 : v >> (4 * (n - 2)));
    }
    return Rgb{*ch[0], *ch[1], *ch[2]};
  }
  return std::nullopt;
}

// Decodes UTF-8 leniently (ill-formed parts become U+FFFD) and drops control
// characters, C1 included.
std::string clean_text(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const base::Utf8Char c = base::decode_utf8_at(in, i);
    const char32_t cp = c.code_point;
    if (!c.valid) {
      out += "\xEF\xBF\xBD";
    } else if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) {
      out.append(in.substr(i, c.length));
    }
    i += c.length;
  }
  return out;
}

// Collects six bits per character in acc and emits a byte once eight are pending. "TWk=" brings 18
// bits, hence the two bytes "Mi", and the last two bits are dropped. Missing padding is accepted
// and line breaks are skipped; other characters outside the alphabet reject the whole input.
std::optional<std::string> base64_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  size_t pad = 0;
  for (char c : in) {
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      v = c - '0' + 52;
    } else if (c == '+') {
      v = 62;
    } else if (c == '/') {
      v = 63;
    } else if (c == '=') {
      ++pad;
      continue;
    } else if (c == '\r' || c == '\n') {
      continue;
    } else {
      return std::nullopt;
    }
    if (pad) return std::nullopt;  // data after padding
    acc = acc << 6 | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((acc >> bits) & 0xFF));
    }
  }
  if (pad > 2) return std::nullopt;
  return out;
}

// Writing the hex pair twice widens a channel to 16 bits exactly (0x80 becomes 8080), and
// hex_channel turns that back into the same value.
std::string color_reply_body(Rgb c) {
  return fmt::format("rgb:{:02x}{:02x}/{:02x}{:02x}/{:02x}{:02x}", c.r, c.r, c.g, c.g, c.b, c.b);
}

}  // namespace

void Terminal::osc_dispatch(std::string_view payload, bool bel) {
  std::string_view rest = payload;
  const std::string_view num = next_field(rest);
  const auto n = parse_int(num);
  if (!n) {
    if (payload.size() <= kMaxForwardedOsc) listener_->osc(payload);
    return;
  }
  // Told from the lengths, since rest is empty either way: "0;" resets the title, while "0" alone
  // leaves it as it is.
  const bool has_arg = payload.size() > num.size();
  switch (*n) {
    case 0:
    case 1:
    case 2:
      if (has_arg) set_title_from(rest);
      return;
    case 4:
      osc_color(0, rest, bel);
      return;
    case 10:
    case 11:
    case 12:
      osc_color(uint16_t(kColorForeground + (*n - 10)), rest, bel);
      return;
    case 104:
      osc_reset_colors(rest);
      return;
    case 110:
    case 111:
    case 112:
      colors_[size_t(kColorForeground + (*n - 110))].reset();
      return;
    case 52:
      osc_clipboard(rest);
      return;
    case 8:
      osc_hyperlink(rest);
      return;
    default:
      if (payload.size() <= kMaxForwardedOsc) listener_->osc(payload);
      return;
  }
}

void Terminal::set_title_from(std::string_view text) {
  std::string t = clean_text(text);
  // Measured after cleaning, which can lengthen the text, as U+FFFD takes three bytes.
  if (t.size() > kMaxTitleBytes) return;  // dropped, not cut into another title
  if (t.empty()) {
    title_.clear();
    listener_->title_reset();
    return;
  }
  title_ = std::move(t);
  listener_->title(title_);
}

void Terminal::osc_color(uint16_t base, std::string_view rest, bool bel) {
  const std::string_view end = bel ? "\x07" : "\x1b\\";
  // A colour set here wins over the listener's. When neither has one, the query gets no reply.
  auto answer = [&](uint16_t index) -> std::optional<Rgb> {
    if (colors_[index]) return colors_[index];
    return listener_->color_request(index);
  };
  if (base == 0) {  // 4;index;spec[;index;spec...]
    while (!rest.empty()) {
      const auto idx = parse_int(next_field(rest));
      const std::string_view spec = next_field(rest);
      // A bad index ends the whole list, though pairs before it have already taken effect; a bad
      // spec skips only its own pair.
      if (!idx || *idx < 0 || *idx > 255) return;
      if (spec == "?") {
        if (auto c = answer(uint16_t(*idx)))
          reply(fmt::format("\x1b]4;{};{}{}", *idx, color_reply_body(*c), end));
      } else if (auto c = parse_color_spec(spec)) {
        colors_[size_t(*idx)] = *c;
      }
    }
    return;
  }
  // 10;spec[;spec...]: each further spec moves to the next dynamic colour.
  uint16_t index = base;
  while (!rest.empty() && index <= kColorCursor) {
    const std::string_view spec = next_field(rest);
    if (spec == "?") {
      if (auto c = answer(index))
        reply(fmt::format("\x1b]{};{}{}", 10 + (index - kColorForeground), color_reply_body(*c),
                          end));
    } else if (auto c = parse_color_spec(spec)) {
      colors_[index] = *c;
    }
    // Advances even when the spec was empty or unreadable, so "10;;#fff" leaves the first colour
    // alone and sets the second.
    ++index;
  }
}

void Terminal::osc_reset_colors(std::string_view rest) {
  if (rest.empty()) {
    for (size_t i = 0; i < 256; ++i) colors_[i].reset();
    return;
  }
  while (!rest.empty()) {
    const auto idx = parse_int(next_field(rest));
    // Unlike in osc_color, a bad index is skipped and the ones after it still count.
    if (idx && *idx >= 0 && *idx <= 255) colors_[size_t(*idx)].reset();
  }
}

void Terminal::osc_clipboard(std::string_view rest) {
  const std::string_view targets = next_field(rest);
  const std::string_view data = rest;
  if (data == "?") return;  // reading the clipboard is refused
  if (data.size() > kMaxClipboardBytes) return;
  auto decoded = base64_decode(data);
  if (!decoded) return;
  ClipboardKind kind = ClipboardKind::Clipboard;
  // Clipboard is chosen when the targets are empty or include c; Primary needs p or s without c.
  if (!targets.empty() && targets.find('c') == std::string_view::npos &&
      (targets.find('p') != std::string_view::npos || targets.find('s') != std::string_view::npos))
    kind = ClipboardKind::Primary;
  std::string text;
  // Keep line breaks and tabs; everything else goes through the text filter.
  text.reserve(decoded->size());
  size_t start = 0;
  // Runs one step past the end so that the last stretch is flushed too: for "a\tb" the stretches
  // are "a" at i = 1, followed by the tab, and "b" at i = 3.
  for (size_t i = 0; i <= decoded->size(); ++i) {
    if (i == decoded->size() || (*decoded)[i] == '\n' || (*decoded)[i] == '\t' ||
        (*decoded)[i] == '\r') {
      text += clean_text(std::string_view(*decoded).substr(start, i - start));
      if (i < decoded->size()) text.push_back((*decoded)[i]);
      start = i + 1;
    }
  }
  listener_->clipboard_store(kind, text);
}

void Terminal::osc_hyperlink(std::string_view rest) {
  const std::string_view params = next_field(rest);
  // Only the semicolon after the parameters splits, so a URI may hold semicolons of its own.
  const std::string_view uri = rest;
  if (uri.empty()) {
    cur_.link.reset();
    return;
  }
  // A refused URI also ends the current link, so that the previous one does not stay in force.
  if (uri.size() > kMaxLinkUri) {
    cur_.link.reset();
    return;
  }
  for (char c : uri) {
    if (uint8_t(c) < 0x20 || c == 0x7F) {
      cur_.link.reset();
      return;
    }
  }
  std::string id;
  std::string_view ps = params;
  while (!ps.empty()) {
    const size_t colon = ps.find(':');
    std::string_view kv = ps.substr(0, colon);
    ps = colon == std::string_view::npos ? std::string_view{} : ps.substr(colon + 1);
    if (kv.starts_with("id=")) id = std::string(kv.substr(3, kMaxLinkId));
  }
  if (id.empty()) id = fmt::format("brisklane-{}", next_link_id_++);
  // A new object each time instead of a change to the current one: whoever still holds the earlier
  // pointer keeps its id and uri.
  auto link = std::make_shared<Hyperlink>();
  link->id = std::move(id);
  link->uri = std::string(uri);
  cur_.link = std::move(link);
}

}  // namespace brisklane::vt
