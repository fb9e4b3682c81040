#pragma once

// Reports that shells and programs send inside OSC sequences of their output:
// the current folder (OSC 7, OSC 9;9), prompt and command marks (OSC 133, 633),
// numbered prompt links (OSC 8 with the scheme "brisklane-prompt:") and program
// status (OSC 7501). All of it is untrusted program output: payloads are bounded,
// control characters are refused or removed, and a malformed report is no report.
//
// Everything here is pure and allocation-bounded, meant to run on a session's
// parser thread for every chunk of output.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "terminal/status.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brisklane::terminal {

// Longer OSC payloads are never dispatched.
inline constexpr std::size_t kOscPayloadLimit = 4096;
// Characters kept of a reported command line.
inline constexpr std::size_t kMaxCommandTextChars = 1000;

enum class OscScanState : std::uint8_t { Ground, Escape, Payload, PayloadEscape };

// Finds complete OSC payloads in a byte stream (ESC ] payload, ended by BEL or
// ESC \), across chunk boundaries. It only watches: the bytes are left for the
// emulator to parse unchanged.
class OscScanner {
 public:
  OscScanner() { payload_.reserve(kOscPayloadLimit); }

  // Calls `on_payload(std::string_view)` for every OSC completed in `bytes` whose
  // payload stayed within the limit.
  template <typename OnPayload>
  void scan(std::string_view bytes, OnPayload&& on_payload) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    for (; p != end; ++p) {
      const char ch = *p;
      const auto b = static_cast<unsigned char>(ch);
      switch (state_) {
        case OscScanState::Ground: {
          // Almost all output is outside any OSC: jump to the next ESC ].
          const char* start = find_osc_start(p, end);
          if (!start) {
            // An ESC that ends the chunk may begin one in the next.
            if (end[-1] == 0x1B) state_ = OscScanState::Escape;
            return;
          }
          p = start + 1;
          begin();
          break;
        }
        case OscScanState::Escape:
          if (b == ']') {
            begin();
          } else if (b != 0x1B) {
            state_ = OscScanState::Ground;
          }
          break;
        case OscScanState::Payload:
          if (b == 0x07) {
            finish(on_payload);
          } else if (b == 0x18 || b == 0x1A) {
            state_ = OscScanState::Ground;
          } else if (b == 0x1B) {
            state_ = OscScanState::PayloadEscape;
          } else if (payload_.size() >= kOscPayloadLimit) {
            overflow_ = true;
          } else {
            payload_.push_back(ch);
          }
          break;
        case OscScanState::PayloadEscape:
          if (b == '\\') {
            finish(on_payload);
          } else if (b == ']') {
            begin();
          } else {
            state_ = OscScanState::Ground;
          }
          break;
      }
    }
  }

  OscScanState state() const { return state_; }

 private:
  // The first ESC ] in [p, end). Coloured output has an ESC every few bytes
  // and almost never an OSC, so from the first ESC on the pair is looked for
  // 32 bytes at a time rather than stopping at each ESC.
  static const char* find_osc_start(const char* p, const char* end) {
    p = static_cast<const char*>(std::memchr(p, 0x1B, static_cast<std::size_t>(end - p)));
    if (!p) return nullptr;
#if defined(__SSE2__)
    const __m128i esc = _mm_set1_epi8(0x1B);
    const __m128i bracket = _mm_set1_epi8(']');
    auto pairs_at = [&](const char* q) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
      return static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(here, esc), _mm_cmpeq_epi8(next, bracket))));
    };
    while (end - p > 32) {
      const std::uint32_t pairs = pairs_at(p) | pairs_at(p + 16) << 16;
      if (pairs != 0) return p + std::countr_zero(pairs);
      p += 32;
    }
#endif
    while (end - p >= 2) {
      const void* at = std::memchr(p, 0x1B, static_cast<std::size_t>(end - p - 1));
      if (!at) return nullptr;
      p = static_cast<const char*>(at);
      if (p[1] == ']') return p;
      ++p;
    }
    return nullptr;
  }

  void begin() {
    payload_.clear();
    overflow_ = false;
    state_ = OscScanState::Payload;
  }
  template <typename OnPayload>
  void finish(OnPayload& on_payload) {
    state_ = OscScanState::Ground;
    if (!overflow_) on_payload(std::string_view(payload_));
  }

  OscScanState state_ = OscScanState::Ground;
  std::string payload_;
  bool overflow_ = false;
};

// Prompt and command marks.
struct PromptStart {
  bool operator==(const PromptStart&) const = default;
};
struct InputStart {
  bool operator==(const InputStart&) const = default;
};
struct CommandExecuted {
  bool operator==(const CommandExecuted&) const = default;
};
struct CommandFinished {
  std::optional<std::int32_t> exit_code;
  bool operator==(const CommandFinished&) const = default;
};
struct CommandLine {
  std::string text;
  bool operator==(const CommandLine&) const = default;
};
struct PromptLink {
  std::optional<std::uint64_t> number;
  bool operator==(const PromptLink&) const = default;
};
using PromptMark = std::variant<PromptStart, InputStart, CommandExecuted, CommandFinished,
                                CommandLine, PromptLink>;

// The number after "brisklane-prompt:" of a link URI; none when the URI is
// not a prompt link, an empty number when it carries none.
std::optional<std::optional<std::uint64_t>> prompt_link_number(std::string_view uri);

// %XX (and %+X) become bytes; any other '%' stays.
std::string percent_decode(std::string_view text);

// The folder of an OSC 7 or OSC 9;9 payload, as an absolute local path. An OSC 7
// URL must name no host, "localhost" or `local_host` (this machine's name): a
// folder on another machine is no local folder.
std::optional<std::string> parse_cwd_report(std::string_view payload, std::string_view local_host);

// The rewrite a Windows host applies to reported folders: /C:/x and /c/x become
// C:\x. Kept for reports from Windows-style shells; local folders here are POSIX.
std::string normalize_reported_folder(std::string_view text);

std::optional<PromptMark> parse_prompt_mark(std::string_view payload);

// Decodes the escaped command line of OSC 633;E (\\ and \xHH); nothing when an
// escape is broken. Control characters are removed and the text is cut to
// kMaxCommandTextChars characters.
std::optional<std::string> unescape_mark_text(std::string_view text);

struct FolderReport {
  std::string path;
  bool operator==(const FolderReport&) const = default;
};
using OscReport = std::variant<FolderReport, PromptMark, StatusReport>;

// This machine's host name, against which OSC 7 hosts are checked; empty when
// the system gives none.
std::string local_host_name();

// Tries the readers in turn (folder, mark, status); nothing when none accepts.
std::optional<OscReport> classify_osc_payload(std::string_view payload,
                                              std::string_view local_host);

}  // namespace brisklane::terminal
