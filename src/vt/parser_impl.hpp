#pragma once
// The parser's handler-facing code, as templates over the handler type: the
// parser's own file instantiates it for ParserHandler (calls through the
// interface), the terminal for itself, so its handlers are called, and
// inlined, directly in the hottest loop.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vt/parser.hpp"

namespace brisklane::vt {

namespace parser_detail {
inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kBel = 0x07;
inline constexpr uint8_t kCan = 0x18;
inline constexpr uint8_t kSub = 0x1A;

// For the UTF-8 fast path, by lead byte: the length of the character it
// starts (1 for printable ASCII), or 0 for a byte the byte-wise states take
// (a control, DEL, a continuation byte, a byte that is never UTF-8).
inline constexpr std::array<uint8_t, 256> kLeadLength = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0x20; b < 0x7F; ++b) t[size_t(b)] = 1;
  for (int b = 0xC2; b <= 0xDF; ++b) t[size_t(b)] = 2;
  for (int b = 0xE0; b <= 0xEF; ++b) t[size_t(b)] = 3;
  for (int b = 0xF0; b <= 0xF4; ++b) t[size_t(b)] = 4;
  return t;
}();
// By length: the lead byte's value bits, the continuation bytes' tag bits
// (bytes 1..n-1 of a little-endian word) and the smallest value not
// overlong (below U+00A0, two bytes are a C1 control).
inline constexpr uint32_t kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
inline constexpr uint32_t kContinuationMask[5] = {0, 0, 0xC000, 0xC0C000, 0xC0C0C000};
inline constexpr uint32_t kMinValue[5] = {0, 0, 0xA0, 0x800, 0x10000};

// The four bytes at `p` as a little-endian word on any machine (one load
// where the machine is little-endian).
inline uint32_t load_word(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Decodes the character that starts the word `x` (the next four bytes of a
// read, zeros past its end) into `cp`. Answers its length, or 0 where the
// byte-wise states must take over: a control, a byte that cannot start a
// character, a C1 control, a character cut short.
inline uint32_t decode_word(uint32_t x, char32_t& cp) {
  const uint32_t n = kLeadLength[x & 0xFF];
  if (n == 0 || ((x ^ 0x80808080u) & kContinuationMask[n]) != 0) return 0;
  cp = ((x & kLeadMask[n]) << 18 | (x >> 8 & 0x3F) << 12 | (x >> 16 & 0x3F) << 6 |
        (x >> 24 & 0x3F)) >>
       (6 * (4 - n));
  if (cp < kMinValue[n]) {
    if (n == 2) return 0;  // a C1 control
    cp = 0xFFFD;           // overlong
  }
  if (cp > 0x10FFFF || cp - 0xD800 < 0x800) cp = 0xFFFD;
  return n;
}

// The end of the run of printable ASCII that starts at `p`. Plain text is
// mostly such runs, so they are measured sixteen bytes at a time.
inline const uint8_t* ascii_run_end(const uint8_t* p, const uint8_t* end) {
#if defined(__SSE2__)
  // Adding 0x60 maps 0x20..0x7E, and only those, to -128..-34 as signed bytes.
  const __m128i bias = _mm_set1_epi8(0x60);
  const __m128i limit = _mm_set1_epi8(-33);
  while (end - p >= 16) {
    const __m128i v = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), bias);
    const auto printable = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, limit)));
    if (printable != 0xFFFF) return p + std::countr_one(printable);
    p += 16;
  }
#endif
  while (p < end && uint8_t(*p - 0x20) < 0x5F) ++p;
  return p;
}

}  // namespace parser_detail

template <class H>
void Parser::flush_text(H& h) {
  if (text_len_) {
    h.print(std::u32string_view(text_, text_len_));
    text_len_ = 0;
  }
}

template <class H>
void Parser::put_codepoint(H& h, char32_t cp) {
  if (cp >= 0x80 && cp < 0xA0) {
    // A C1 control sent as UTF-8.
    flush_text(h);
    control(h, uint8_t(cp));
    return;
  }
  if (text_len_ == kTextBuffer) flush_text(h);
  text_[text_len_++] = cp;
}

template <class H>
void Parser::control(H& h, uint8_t c) {
  switch (c) {
    case parser_detail::kEsc:
      clear_sequence();
      state_ = State::Escape;
      return;
    case parser_detail::kCan:
    case parser_detail::kSub:
      state_ = State::Ground;
      return;
    case 0x90:  // DCS
      clear_sequence();
      str_.clear();
      str_overflow_ = false;
      state_ = State::DcsEntry;
      return;
    case 0x9B:  // CSI
      clear_sequence();
      state_ = State::CsiEntry;
      return;
    case 0x9D:  // OSC
      str_.clear();
      str_overflow_ = false;
      string_escape_ = false;
      state_ = State::OscString;
      return;
    case 0x98:  // SOS
    case 0x9E:  // PM
    case 0x9F:  // APC
      string_escape_ = false;
      state_ = State::StringIgnore;
      return;
    case 0x9C:  // ST outside a string
      state_ = State::Ground;
      return;
    default:
      h.execute(c);
      return;
  }
}

template <class H>
void Parser::step_escape(H& h, uint8_t c) {
  if (c < 0x20) {
    control(h, c);
    return;
  }
  if (c >= 0x80) return;  // ignored inside a sequence
  if (c <= 0x2F) {
    collect(c);
    state_ = State::EscapeIntermediate;
    return;
  }
  if (c == 0x7F) return;
  if (state_ == State::Escape) {
    switch (c) {
      case '[':
        clear_sequence();
        state_ = State::CsiEntry;
        return;
      case ']':
        str_.clear();
        str_overflow_ = false;
        string_escape_ = false;
        state_ = State::OscString;
        return;
      case 'P':
        clear_sequence();
        str_.clear();
        str_overflow_ = false;
        state_ = State::DcsEntry;
        return;
      case 'X':
      case '^':
      case '_':
        string_escape_ = false;
        state_ = State::StringIgnore;
        return;
      default:
        break;
    }
  }
  seq_.final = char(c);
  state_ = State::Ground;
  if (!too_many_intermediates_) h.esc_dispatch(seq_);
}

template <class H>
bool Parser::csi_whole(H& h, const uint8_t*& pp, const uint8_t* end) {
  const uint8_t* p = pp;
  if (p == end) return false;
  uint8_t c = *p;
  char prefix = 0;
  if (c >= 0x3C && c <= 0x3F) {
    prefix = char(c);
    ++p;
  }
  Params& params = seq_.params;
  int idx = 0;
  bool any = false;
  uint32_t v = 0;
  uint32_t sub = 0;
  // The byte-wise states start the first parameter at zero.
  auto fail = [&] {
    params.value[0] = 0;
    return false;
  };
  for (;;) {
    if (p == end) return fail();
    c = *p++;
    const uint32_t d = uint32_t(c) - '0';
    if (d <= 9) {
      v = std::min<uint32_t>(v * 10 + d, Params::kMaxValue);
      any = true;
      continue;
    }
    if (c != ';' && c != ':') break;
    if (idx + 1 >= Params::kMaxParams) return fail();
    params.value[idx] = uint16_t(v);
    v = 0;
    ++idx;
    if (c == ':') sub |= 1u << idx;
    any = true;
  }
  char inter[2] = {};
  int inter_count = 0;
  while (c >= 0x20 && c <= 0x2F) {
    if (inter_count == 2 || p == end) return fail();
    inter[inter_count++] = char(c);
    c = *p++;
  }
  if (c < 0x40 || c > 0x7E) return fail();
  params.value[idx] = uint16_t(v);
  params.count = any ? idx + 1 : 0;
  params.sub_mask = sub;
  seq_.prefix = prefix;
  seq_.intermediates[0] = inter[0];
  seq_.intermediates[1] = inter[1];
  seq_.intermediate_count = inter_count;
  seq_.final = char(c);
  state_ = State::Ground;
  pp = p;
  h.csi_dispatch(seq_);
  return true;
}

template <class H>
void Parser::step_csi(H& h, uint8_t c) {
  if (c < 0x20) {
    control(h, c);
    return;
  }
  if (c >= 0x80 || c == 0x7F) return;
  const bool entry = state_ == State::CsiEntry;
  if (state_ == State::CsiIgnore) {
    if (c >= 0x40) state_ = State::Ground;
    return;
  }
  if (c >= 0x40) {
    seq_.final = char(c);
    state_ = State::Ground;
    if (!too_many_intermediates_) h.csi_dispatch(seq_);
    return;
  }
  if (c <= 0x2F) {
    collect(c);
    state_ = State::CsiIntermediate;
    return;
  }
  if (state_ == State::CsiIntermediate) {  // parameter byte after an intermediate
    state_ = State::CsiIgnore;
    return;
  }
  if (c >= 0x3C) {  // < = > ?
    if (entry) {
      seq_.prefix = char(c);
      state_ = State::CsiParam;
    } else {
      state_ = State::CsiIgnore;
    }
    return;
  }
  state_ = State::CsiParam;
  param_byte(c);
}

template <class H>
void Parser::step_dcs(H& h, uint8_t c) {
  (void)h;
  if (c == parser_detail::kEsc || c == parser_detail::kCan || c == parser_detail::kSub) {
    control(h, c);
    return;
  }
  if (c < 0x20 || c >= 0x80 || c == 0x7F) return;
  if (state_ == State::DcsIgnore) return;  // ended by ST through the string path
  if (c >= 0x40) {
    seq_.final = char(c);
    str_.clear();
    str_overflow_ = false;
    string_escape_ = false;
    state_ = too_many_intermediates_ ? State::DcsIgnore : State::DcsPassthrough;
    return;
  }
  if (c <= 0x2F) {
    collect(c);
    state_ = State::DcsIntermediate;
    return;
  }
  if (state_ == State::DcsIntermediate) {
    state_ = State::DcsIgnore;
    return;
  }
  if (c >= 0x3C) {
    if (state_ == State::DcsEntry) {
      seq_.prefix = char(c);
      state_ = State::DcsParam;
    } else {
      state_ = State::DcsIgnore;
    }
    return;
  }
  state_ = State::DcsParam;
  param_byte(c);
}

template <class H>
void Parser::string_end(H& h, bool bel) {
  const State s = state_;
  state_ = State::Ground;
  string_escape_ = false;
  if (!str_overflow_) {
    if (s == State::OscString) h.osc_dispatch(str_, bel);
    if (s == State::DcsPassthrough) h.dcs_dispatch(seq_, str_);
  }
  drop_string();
}

template <class H>
void Parser::step_string(H& h, uint8_t c) {
  if (string_escape_) {
    string_escape_ = false;
    if (c == '\\') {
      string_end(h, false);
      return;
    }
    // ESC followed by anything else abandons the string and starts a new
    // escape sequence with that byte.
    drop_string();
    clear_sequence();
    state_ = State::Escape;
    step_escape(h, c);
    return;
  }
  if (c == parser_detail::kEsc) {
    string_escape_ = true;
    return;
  }
  if (c == parser_detail::kCan || c == parser_detail::kSub) {
    state_ = State::Ground;
    drop_string();
    return;
  }
  if (c == parser_detail::kBel && state_ == State::OscString) {
    string_end(h, true);
    return;
  }
  if (state_ == State::StringIgnore) return;
  if (c == 0x9C && !str_.empty() && uint8_t(str_.back()) == 0xC2) {
    // ST as UTF-8.
    str_.pop_back();
    string_end(h, false);
    return;
  }
  if (c < 0x20 && state_ == State::OscString) return;  // controls are not payload
  const size_t limit = state_ == State::OscString ? kMaxOscBytes : kMaxDcsBytes;
  if (str_.size() >= limit) {
    str_overflow_ = true;
    return;
  }
  str_.push_back(char(c));
}

template <class H>
void Parser::ground_control(H& h, const uint8_t*& p, const uint8_t* end) {
  const uint8_t c = *p++;
  flush_text(h);
  if (c == parser_detail::kEsc && p < end && *p == '[') {
    ++p;
    clear_sequence();
    state_ = State::CsiEntry;
    csi_whole(h, p, end);
    return;
  }
  control(h, c);
}

template <class H>
void Parser::run(H& h, const uint8_t* p, size_t n) {
  const uint8_t* end = p + n;
  while (p < end) {
    if (state_ == State::Ground) {
      if (*p < 0x20 && utf8_need_ == 0) {
        ground_control(h, p, end);
        continue;
      }
      if (utf8_need_ == 0 && text_len_ == 0) {
        const uint8_t* q = parser_detail::ascii_run_end(p, end);
        if (q != p) {
          h.print_ascii(std::string_view(reinterpret_cast<const char*>(p), size_t(q - p)));
          p = q;
          continue;
        }
      }
      if (utf8_need_ == 0) {
        // Whole characters while the read holds them; a control, an
        // invalid byte or a character cut by the end of the read goes
        // through the byte-wise decoder below.
        const uint8_t* q = p;
        size_t len = text_len_;  // a local: stores to text_ might alias the member
        auto put = [&](char32_t cp) {
          if (len == kTextBuffer) {
            text_len_ = len;
            flush_text(h);
            len = 0;
          }
          text_[len++] = cp;
        };
        // Four bytes at a time, decoded without a branch on the length:
        // mixed scripts change length from one character to the next.
        while (end - q >= 4) {
          char32_t cp;
          const uint32_t n = parser_detail::decode_word(parser_detail::load_word(q), cp);
          if (n == 0) break;
          q += n;
          put(cp);
        }
        // The read's last bytes the same way, padded with zeros: a
        // character they cut fails the test of its continuation bytes.
        while (end - q < 4 && q != end) {
          uint8_t tail[4] = {};
          std::memcpy(tail, q, size_t(end - q));
          char32_t cp;
          const uint32_t n = parser_detail::decode_word(parser_detail::load_word(tail), cp);
          if (n == 0) break;
          q += n;
          put(cp);
        }
        text_len_ = len;
        if (q != p) {
          p = q;
          continue;
        }
      }
      uint8_t c = *p++;
      if (utf8_need_) {
        if ((c & 0xC0) == 0x80) {
          utf8_cp_ = (utf8_cp_ << 6) | (c & 0x3F);
          if (--utf8_need_ == 0) {
            char32_t cp = utf8_cp_;
            if (cp < utf8_min_ || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            put_codepoint(h, cp);
          }
          continue;
        }
        // Sequence cut short: one replacement, then this byte on its own.
        utf8_need_ = 0;
        put_codepoint(h, 0xFFFD);
        if (state_ != State::Ground) {
          --p;
          continue;
        }
      }
      if (c >= 0x20 && c < 0x7F) {
        if (text_len_ == kTextBuffer) flush_text(h);
        text_[text_len_++] = c;
        continue;
      }
      if (c < 0x20) {
        --p;
        ground_control(h, p, end);
        continue;
      }
      if (c == 0x7F) continue;
      if (c >= 0xC2 && c <= 0xDF) {
        utf8_need_ = 1;
        utf8_cp_ = c & 0x1F;
        utf8_min_ = 0x80;
      } else if (c >= 0xE0 && c <= 0xEF) {
        utf8_need_ = 2;
        utf8_cp_ = c & 0x0F;
        utf8_min_ = 0x800;
      } else if (c >= 0xF0 && c <= 0xF4) {
        utf8_need_ = 3;
        utf8_cp_ = c & 0x07;
        utf8_min_ = 0x10000;
      } else {
        put_codepoint(h, 0xFFFD);
      }
      continue;
    }

    switch (state_) {
      case State::Escape:
      case State::EscapeIntermediate:
        step_escape(h, *p++);
        break;
      case State::CsiEntry:
        if (csi_whole(h, p, end)) break;
        [[fallthrough]];
      case State::CsiParam:
        // Parameters in bulk: digits and separators stay in this loop.
        while (p < end && !params_overflow_) {
          const uint8_t c = *p;
          if (c >= '0' && c <= '9') {
            param_digit(c);
          } else if (c == ';') {
            param_separator(false);
          } else {
            break;
          }
          state_ = State::CsiParam;
          ++p;
        }
        if (p < end) step_csi(h, *p++);
        break;
      case State::CsiIntermediate:
      case State::CsiIgnore:
        step_csi(h, *p++);
        break;
      case State::DcsEntry:
      case State::DcsParam:
      case State::DcsIntermediate:
      case State::DcsIgnore:
        if (*p == parser_detail::kEsc || state_ == State::DcsIgnore) {
          // DcsIgnore runs until ST like a string.
          if (state_ == State::DcsIgnore) {
            uint8_t c = *p++;
            if (string_escape_) {
              string_escape_ = false;
              if (c == '\\') {
                state_ = State::Ground;
              } else {
                clear_sequence();
                state_ = State::Escape;
                step_escape(h, c);
              }
            } else if (c == parser_detail::kEsc) {
              string_escape_ = true;
            } else if (c == parser_detail::kCan || c == parser_detail::kSub) {
              state_ = State::Ground;
            }
            break;
          }
        }
        step_dcs(h, *p++);
        break;
      case State::OscString:
      case State::DcsPassthrough:
      case State::StringIgnore: {
        // Copy plain payload bytes in bulk.
        if (!string_escape_) {
          const uint8_t* q = p;
          while (q < end && *q >= 0x20 && *q != 0x9C) ++q;
          if (q != p) {
            if (state_ != State::StringIgnore && !str_overflow_) {
              const size_t limit = state_ == State::OscString ? kMaxOscBytes : kMaxDcsBytes;
              size_t room = limit > str_.size() ? limit - str_.size() : 0;
              size_t take = std::min(room, size_t(q - p));
              str_.append(reinterpret_cast<const char*>(p), take);
              if (take < size_t(q - p)) str_overflow_ = true;
            }
            p = q;
            continue;
          }
        }
        step_string(h, *p++);
        break;
      }
      case State::Ground:
        break;
    }
  }
  flush_text(h);
}

}  // namespace brisklane::vt
