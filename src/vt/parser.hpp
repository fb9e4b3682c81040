#pragma once
// Byte-level DEC/ANSI state machine (ground, escape, CSI, OSC, DCS and
// SOS/PM/APC strings) with UTF-8 decoding. It knows nothing of a screen: it
// hands text runs, controls and complete sequences to a `ParserHandler`.
//
// Bounds: at most kMaxParams parameters (values saturate at 65535), two
// intermediates, OSC payloads up to kMaxOscBytes and DCS payloads up to
// kMaxDcsBytes. A string over its bound is dropped whole when it ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brisklane::vt {

struct Params {
  static constexpr int kMaxParams = 32;
  static constexpr uint16_t kMaxValue = 65535;

  uint16_t value[kMaxParams] = {};
  uint32_t sub_mask = 0;  // bit i: parameter i followed ':' (a sub-parameter)
  int count = 0;

  int size() const { return count; }
  // Parameter i, or `def` when absent or zero.
  int get(int i, int def) const {
    if (i >= count || value[i] == 0) return def;
    return value[i];
  }
  int raw(int i) const { return i < count ? value[i] : 0; }
  bool is_sub(int i) const { return i < count && (sub_mask >> i & 1u) != 0; }
};

struct Sequence {
  Params params;
  char prefix = 0;             // private marker: one of < = > ?, or 0
  char intermediates[2] = {};  // up to two, 0 when unused
  int intermediate_count = 0;
  char final = 0;

  char intermediate() const { return intermediate_count ? intermediates[0] : 0; }
};

class ParserHandler {
 public:
  virtual ~ParserHandler() = default;
  // A run of printable ASCII (0x20-0x7E).
  virtual void print_ascii(std::string_view text) = 0;
  // A run of decoded printable characters (may contain ASCII too).
  virtual void print(std::u32string_view text) = 0;
  // A C0 control (0x00-0x1F except ESC/CAN/SUB handled by the machine) or a
  // C1 control (0x80-0x9F) that is not a sequence introducer.
  virtual void execute(uint8_t control) = 0;
  virtual void esc_dispatch(const Sequence& seq) = 0;
  virtual void csi_dispatch(const Sequence& seq) = 0;
  // A complete OSC payload (bytes between "ESC ]" and its terminator).
  // `bel` tells whether BEL ended it, so replies can end the same way.
  virtual void osc_dispatch(std::string_view payload, bool bel) = 0;
  // A complete DCS: its header and its data (bounded).
  virtual void dcs_dispatch(const Sequence& header, std::string_view data) = 0;
};

class Parser {
 public:
  static constexpr size_t kMaxOscBytes = (1u << 20) + 64;  // room for OSC 52 of 1 MiB
  static constexpr size_t kMaxDcsBytes = 4096;

  void feed(ParserHandler& h, const uint8_t* data, size_t size);
  void feed(ParserHandler& h, std::string_view bytes) {
    feed(h, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // The same for a handler whose type is known where this is called, so its
  // calls need not go through the interface: defined in parser_impl.hpp,
  // which that caller includes. H may keep its handler functions private if
  // it befriends Parser.
  template <class H>
  void run(H& h, const uint8_t* data, size_t size);
  void reset();

  enum class State : uint8_t {
    Ground,
    Escape,
    EscapeIntermediate,
    CsiEntry,
    CsiParam,
    CsiIntermediate,
    CsiIgnore,
    DcsEntry,
    DcsParam,
    DcsIntermediate,
    DcsPassthrough,
    DcsIgnore,
    OscString,
    StringIgnore,  // SOS, PM, APC: consumed and dropped
  };
  State state() const { return state_; }
  // Bytes held for a string still being read (its buffer's capacity).
  size_t held_bytes() const { return str_.capacity(); }

 private:
  template <class H>
  void flush_text(H& h);
  template <class H>
  void put_codepoint(H& h, char32_t cp);
  template <class H>
  void control(H& h, uint8_t c);  // C0/C1 in any state
  void clear_sequence();
  void param_digit(uint8_t c);
  void param_separator(bool sub);
  // 0x30-0x3B: a digit, ';' between parameters or ':' between sub-parameters.
  void param_byte(uint8_t c);
  void collect(uint8_t c);
  template <class H>
  void string_end(H& h, bool bel);
  // Forgets a string that did not end properly, and the memory a long one took.
  void drop_string();
  // A C0 control at p in the ground state (ESC [ starts a CSI sequence).
  template <class H>
  void ground_control(H& h, const uint8_t*& p, const uint8_t* end);
  // A whole CSI sequence read from the buffer at once, with its parameters
  // kept in registers. Answers false, having consumed nothing and changed
  // nothing, when the sequence is cut by the end of the read or holds
  // anything unusual (a control, DEL, too many parameters or
  // intermediates, a misplaced byte); the byte-wise states then read it.
  template <class H>
  bool csi_whole(H& h, const uint8_t*& p, const uint8_t* end);
  template <class H>
  void step_escape(H& h, uint8_t c);
  template <class H>
  void step_csi(H& h, uint8_t c);
  template <class H>
  void step_dcs(H& h, uint8_t c);
  template <class H>
  void step_string(H& h, uint8_t c);

  State state_ = State::Ground;
  Sequence seq_;
  bool params_overflow_ = false;
  bool too_many_intermediates_ = false;
  // A string state saw ESC and waits for '\' to end the string.
  bool string_escape_ = false;

  // UTF-8 decoder. It is not base's: it keeps a half-read character across
  // feeds (output arrives in arbitrary reads) and sits in the hottest loop,
  // where a call per character would cost. It is also deliberately coarser
  // than base's: a complete sequence that encodes an overlong form, a
  // surrogate or a value above U+10FFFF becomes one U+FFFD on screen (base
  // gives one per byte, the maximal-subpart rule); a sequence cut short
  // becomes one U+FFFD, as in base.
  uint32_t utf8_cp_ = 0;
  int utf8_need_ = 0;
  uint32_t utf8_min_ = 0;

  // Decoded text waiting to be printed.
  static constexpr size_t kTextBuffer = 1024;
  char32_t text_[kTextBuffer];
  size_t text_len_ = 0;

  std::string str_;  // OSC or DCS payload
  bool str_overflow_ = false;
};

}  // namespace brisklane::vt
