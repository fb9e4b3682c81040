/*
 * Builds up the parameters and intermediates of a control sequence in seq_ and returns the parser
 * to its ground state. clear_sequence has to run before a new sequence, because digits are added
 * onto the value already in the last slot. Input enters through feed, which hands it to run.
 */
#include "vt/parser.hpp"

#include "vt/parser_impl.hpp"

namespace brisklane::vt {

namespace {
constexpr size_t kShrinkAbove = 64 * 1024;
}  // namespace

void Parser::reset() {
  state_ = State::Ground;
  clear_sequence();
  utf8_need_ = 0;
  text_len_ = 0;
  str_.clear();
  str_overflow_ = false;
  string_escape_ = false;
}

void Parser::clear_sequence() {
  // Only what a new sequence reads before writing: parameter values are
  // zeroed as each parameter starts.
  seq_.params.count = 0;
  seq_.params.sub_mask = 0;
  seq_.params.value[0] = 0;
  seq_.prefix = 0;
  seq_.intermediates[0] = seq_.intermediates[1] = 0;
  seq_.intermediate_count = 0;
  seq_.final = 0;
  params_overflow_ = false;
  too_many_intermediates_ = false;
}

void Parser::param_digit(uint8_t c) {
  if (seq_.params.count == 0) seq_.params.count = 1;
  // Digits of a dropped parameter must not run on into the last one kept.
  if (params_overflow_) return;
  uint16_t& v = seq_.params.value[seq_.params.count - 1];
  uint32_t nv = uint32_t(v) * 10 + uint32_t(c - '0');
  v = uint16_t(std::min<uint32_t>(nv, Params::kMaxValue));
}

void Parser::param_separator(bool sub) {
  Params& p = seq_.params;
  // A leading separator implies an empty first parameter: ";5" gives 0 and 5.
  if (p.count == 0) p.count = 1;
  if (p.count >= Params::kMaxParams) {
    // Further parameters are dropped; keep the ones we have.
    params_overflow_ = true;
    return;
  }
  p.value[p.count] = 0;
  if (sub) p.sub_mask |= 1u << p.count;
  ++p.count;
}

void Parser::param_byte(uint8_t c) {
  if (c <= '9') {
    param_digit(c);
  } else {
    param_separator(c == ':');
  }
}

void Parser::collect(uint8_t c) {
  if (seq_.intermediate_count < 2) {
    seq_.intermediates[seq_.intermediate_count++] = char(c);
  } else {
    too_many_intermediates_ = true;
  }
}

void Parser::drop_string() {
  str_.clear();
  str_overflow_ = false;
  // Clearing keeps the capacity, so only the swap gives back the memory of an unusually long
  // string.
  if (str_.capacity() > kShrinkAbove) std::string().swap(str_);
}

void Parser::feed(ParserHandler& h, const uint8_t* data, size_t size) {
  run(h, data, size);
}

}  // namespace brisklane::vt
