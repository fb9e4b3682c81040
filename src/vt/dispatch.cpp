// Control functions: C0/C1 controls, ESC and CSI sequences, DCS requests.

#include <fmt/format.h>

#include <algorithm>

#include "vt/terminal.hpp"

namespace brisklane::vt {

namespace {
// A program that pushes and never pops would otherwise grow these two stacks without bound. At the
// cap the oldest entry is dropped, so the most recent pushes still pop in the right order.
constexpr size_t kMaxKittyStack = 16;
constexpr size_t kMaxTitleStack = 16;
}  // namespace

// Answers to queries go out through here, and in the order the sequences arrive, since each
// handler calls it before returning.
void Terminal::reply(std::string_view bytes) {
  listener_->pty_write(bytes);
}

// Single-byte controls, and also the target of the two-byte ESC forms, so both spellings of a C1
// control share one implementation. Codes without a case are ignored.
void Terminal::execute(uint8_t c) {
  switch (c) {
    case 0x07:
      listener_->bell();
      break;
    case 0x08:  // BS
      // Backspace stops at the left limit and does not move up to the previous row. The pending
      // wrap is dropped even when the column stays put.
      if (cur_.col > left_limit()) --cur_.col;
      cur_.pending_wrap = false;
      break;
    case 0x09:
      tab_forward(1);
      break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
      linefeed();
      // With newline mode set, LF, VT and FF also return to the left; IND (0x84) below never does,
      // whatever the mode.
      if (modes_.newline) carriage_return();
      break;
    case 0x0D:
      carriage_return();
      break;
    case 0x0E:  // SO
      // SO and SI change gl until something else changes it, whereas SS2 and SS3 below only record
      // a request in single_shift_ and leave gl alone.
      cur_.gl = 1;
      break;
    case 0x0F:  // SI
      cur_.gl = 0;
      break;
    case 0x84:  // IND
      linefeed();
      break;
    case 0x85:  // NEL
      linefeed();
      carriage_return();
      break;
    case 0x88:  // HTS
      tabs_[size_t(cur_.col)] = true;
      break;
    case 0x8D:  // RI
      reverse_index();
      break;
    case 0x8E:  // SS2
      single_shift_ = 2;
      break;
    case 0x8F:  // SS3
      single_shift_ = 3;
      break;
    default:
      break;
  }
}

// Without an intermediate the final byte selects the action. With one, the sequence is either the
// `#8` alignment test or a charset designation, where the intermediate picks the slot and the
// final picks the set.
void Terminal::esc_dispatch(const Sequence& seq) {
  const char i = seq.intermediate();
  if (i == 0) {
    switch (seq.final) {
      case '7':
        save_cursor();
        break;
      case '8':
        restore_cursor();
        break;
      case 'D':
        // The C1 code is the final byte plus 0x40: 'D' is 0x44, giving 0x84. Going through
        // execute() keeps the 7-bit and 8-bit forms identical.
        execute(0x84);
        break;
      case 'E':
        execute(0x85);
        break;
      case 'H':
        execute(0x88);
        break;
      case 'M':
        execute(0x8D);
        break;
      case 'N':
        execute(0x8E);
        break;
      case 'O':
        execute(0x8F);
        break;
      case 'n':
        cur_.gl = 2;
        break;
      case 'o':
        cur_.gl = 3;
        break;
      case '=':
        modes_.app_keypad = true;
        break;
      case '>':
        modes_.app_keypad = false;
        break;
      case 'c':
        reset();
        break;
      default:
        break;
    }
    return;
  }
  if (i == '#' && seq.final == '8') {
    decaln();
    return;
  }
  // Slot G0 to G3 named by the intermediate. An intermediate outside this list returns early, so g
  // is never negative when it indexes the charsets.
  int g = -1;
  switch (i) {
    case '(':
      g = 0;
      break;
    case ')':
    case '-':
      g = 1;
      break;
    case '*':
    case '.':
      g = 2;
      break;
    case '+':
    case '/':
      g = 3;
      break;
    default:
      return;
  }
  // Finals other than '0' and 'A' select Ascii, so designating an unsupported set still replaces
  // the earlier one instead of leaving line drawing active.
  Charset set = Charset::Ascii;
  if (seq.final == '0') set = Charset::DecSpecial;
  if (seq.final == 'A') set = Charset::Uk;
  cur_.charsets[size_t(g)] = set;
}

// Sorts by private prefix first, then by intermediate, and only then by final byte, because the
// same final means different things in each group. Each group returns on its own, so an
// unsupported prefixed sequence cannot fall through and run as the plain command with that final.
void Terminal::csi_dispatch(const Sequence& seq) {
  const Params& p = seq.params;
  // Prefix and intermediates must both be absent: a sequence such as `CSI > 4 m` also ends in 'm'
  // but is not a colour or style change.
  if (seq.final == 'm' && seq.prefix == 0 && seq.intermediate_count == 0) {
    set_sgr(p);  // most sequences in coloured output
    return;
  }
  const char inter = seq.intermediate();
  if (seq.prefix == '?') {
    switch (seq.final) {
      case 'h':
      case 'l':
        if (inter == 0) set_mode(seq, seq.final == 'h');
        return;
      case 'p':
        if (inter == '$') report_mode(seq);
        return;
      case 'J':
        if (inter == 0) erase_in_display(p.get(0, 0));
        return;
      case 'K':
        if (inter == 0) erase_in_line(p.get(0, 0));
        return;
      case 'n':
        device_status(seq);
        return;
      case 'u':
        kitty_keyboard(seq);
        return;
      default:
        return;
    }
  }
  if (seq.prefix == '>') {
    if (seq.final == 'c' && inter == 0 && p.get(0, 0) == 0) {
      reply("\x1b[>1;10;0c");
    } else if (seq.final == 'q' && inter == 0 && p.get(0, 0) == 0) {
      std::string who = config_.program_name;
      // The separating space is added only when there is a name before it, so a version alone is
      // reported without a leading blank.
      if (!config_.program_version.empty())
        who += (who.empty() ? "" : " ") + config_.program_version;
      reply("\x1bP>|" + who + "\x1b\\");
    } else if (seq.final == 'u') {
      kitty_keyboard(seq);
    }
    return;
  }
  if (seq.prefix == '<' || seq.prefix == '=') {
    if (seq.final == 'u') kitty_keyboard(seq);
    return;
  }
  if (seq.prefix != 0) return;

  if (inter != 0) {
    if (inter == ' ' && seq.final == 'q') {  // DECSCUSR
      const int s = p.get(0, 0);
      if (s > 6) return;
      CursorStyle st;
      // Styles come in pairs, odd blinking and even steady, with 0 behaving as 1. So 4 is a steady
      // underline and 5 a blinking beam. dcs_dispatch() reverses this mapping and must change with
      // it.
      st.blinking = s == 0 || s % 2 == 1;
      st.shape = s <= 2 ? CursorShape::Block : s <= 4 ? CursorShape::Underline : CursorShape::Beam;
      // Compared before cursor_style_ is overwritten, so the listener hears only of real changes
      // in blinking.
      if (st.blinking != cursor_style_.blinking) listener_->cursor_blinking_changed(st.blinking);
      cursor_style_ = st;
    } else if (inter == '!' && seq.final == 'p') {
      soft_reset();
    } else if (inter == '$' && seq.final == 'p') {
      report_mode(seq);
    }
    return;
  }

  // The count most finals take, 1 when the parameter is absent. Finals with a different default
  // read the parameters again for themselves.
  const int n1 = p.get(0, 1);
  switch (seq.final) {
    case '@':
      insert_chars(n1);
      break;
    case 'A':
      // Relative moves stop at a limit and do not scroll. They also cancel a pending wrap,
      // otherwise the next printed character would go to another line instead of the new position.
      cur_.row = std::max(top_limit(), cur_.row - n1);
      cur_.pending_wrap = false;
      break;
    case 'B':
    case 'e':
      cur_.row = std::min(bottom_limit(), cur_.row + n1);
      cur_.pending_wrap = false;
      break;
    case 'C':
    case 'a':
      cur_.col = std::min(right_limit(), cur_.col + n1);
      cur_.pending_wrap = false;
      break;
    case 'D':
      cur_.col = std::max(left_limit(), cur_.col - n1);
      cur_.pending_wrap = false;
      break;
    case 'E':
      cur_.row = std::min(bottom_limit(), cur_.row + n1);
      carriage_return();
      break;
    case 'F':
      cur_.row = std::max(top_limit(), cur_.row - n1);
      carriage_return();
      break;
    case 'G':
    case '`':
      // Only the column changes, but the target is taken relative to the origin, so in origin mode
      // the current row is converted first. With top_ 4 and row 10 it passes 6; passing 10 would
      // move the cursor down.
      move_to_origin_relative(modes_.origin ? cur_.row - top_ : cur_.row, n1 - 1);
      break;
    case 'H':
    case 'f':
      move_to_origin_relative(p.get(0, 1) - 1, p.get(1, 1) - 1);
      break;
    case 'I':
      tab_forward(n1);
      break;
    case 'J':
      erase_in_display(p.get(0, 0));
      break;
    case 'K':
      erase_in_line(p.get(0, 0));
      break;
    case 'L':
      insert_lines(n1);
      break;
    case 'M':
      delete_lines(n1);
      break;
    case 'P':
      delete_chars(n1);
      break;
    case 'S':
      scroll_up_rect(top_, bottom_, n1, true);
      break;
    case 'T':
      if (p.size() <= 1) scroll_down(n1);  // with more parameters: mouse tracking, not ours
      break;
    case 'X':
      erase_chars(n1);
      break;
    case 'Z':
      tab_backward(n1);
      break;
    case 'b':
      if (last_char_ != 0) {
        // Repeats are capped at one screenful, so on an 80 by 24 screen a count of 60000 prints
        // 1920 characters and a single short sequence cannot stall the terminal.
        const int n = std::min(n1, cols_ * rows_);
        for (int k = 0; k < n; ++k) print_char(last_char_);
      }
      break;
    case 'c':
      if (p.get(0, 0) == 0) reply("\x1b[?62;22c");
      break;
    case 'd':
      // The mirror of 'G': the row is new, and the current column is made relative to left_ in
      // origin mode so that it stays where it is.
      move_to_origin_relative(n1 - 1, modes_.origin ? cur_.col - left_ : cur_.col);
      break;
    case 'g':
      if (p.get(0, 0) == 0) {
        tabs_[size_t(cur_.col)] = false;
      } else if (p.get(0, 0) == 3) {
        std::fill(tabs_.begin(), tabs_.end(), false);
      }
      break;
    case 'h':
    case 'l':
      set_mode(seq, seq.final == 'h');
      break;
    case 'n':
      device_status(seq);
      break;
    case 'r':
      // Parameters are 1-based, the region 0-based and inclusive. On 24 rows `5;99` becomes 4 to
      // 23, and no parameters gives the full height.
      set_scroll_region(p.get(0, 1) - 1, std::min(p.get(1, rows_), rows_) - 1);
      break;
    case 's':
      // This final has two meanings: it sets the margins while mode 69 is on and saves the cursor
      // otherwise.
      if (modes_.left_right_margins) {
        const int l = p.get(0, 1) - 1;
        const int r = std::min(p.get(1, cols_), cols_) - 1;
        // At least two columns are required; anything narrower or reversed leaves both margins and
        // cursor untouched. On 80 columns `10;200` gives 9 to 79.
        if (l < r) {
          left_ = l;
          right_ = r;
          move_to_origin_relative(0, 0);
        }
      } else {
        save_cursor();
      }
      break;
    case 't':
      window_op(p);
      break;
    case 'u':
      if (p.size() == 0) restore_cursor();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Modes

void Terminal::set_mode(const Sequence& seq, bool on) {
  const Params& p = seq.params;
  // One sequence may carry several modes, applied left to right; `?1000;1006` sets both tracking
  // and encoding. The prefix holds for the whole list. Without parameters the loop still runs
  // once, on raw(0).
  for (int i = 0; i < std::max(p.size(), 1); ++i) {
    const int mode = p.raw(i);
    if (seq.prefix == '?') {
      set_private_mode(mode, on);
    } else if (mode == 4) {
      modes_.insert = on;
    } else if (mode == 20) {
      modes_.newline = on;
    }
  }
}

void Terminal::set_private_mode(int mode, bool on) {
  // The tracking modes share one slot, so setting one replaces another, and a reset acts only if
  // that mode is the current one. After 1000 and then 1003 are set, resetting 1000 changes
  // nothing, while resetting 1003 gives None, not Click.
  auto mouse = [&](MouseMode m) {
    if (on) {
      modes_.mouse = m;
    } else if (modes_.mouse == m) {
      modes_.mouse = MouseMode::None;
    }
  };
  // Same single-slot rule as for tracking: resetting an encoding that is not in use leaves the
  // current one alone.
  auto encoding = [&](MouseEncoding e) {
    if (on) {
      modes_.mouse_encoding = e;
    } else if (modes_.mouse_encoding == e) {
      modes_.mouse_encoding = MouseEncoding::Default;
    }
  };
  switch (mode) {
    case 1:
      modes_.app_cursor = on;
      break;
    case 5:
      modes_.reverse_video = on;
      break;
    case 6:
      modes_.origin = on;
      // Homing comes after the flag is stored because the home position depends on it.
      move_to_origin_relative(0, 0);
      break;
    case 7:
      modes_.autowrap = on;
      // A wrap already pending would otherwise still happen at the next character, although
      // wrapping is now off.
      if (!on) cur_.pending_wrap = false;
      break;
    case 9:
      mouse(MouseMode::X10);
      break;
    case 12:
      if (modes_.cursor_blink != on) listener_->cursor_blinking_changed(on);
      modes_.cursor_blink = on;
      break;
    case 25:
      modes_.cursor_visible = on;
      break;
    case 47:
      if (on) {
        enter_alt_screen(false, false);
      } else {
        leave_alt_screen(false, false);
      }
      break;
    case 66:
      modes_.app_keypad = on;
      break;
    case 69:
      modes_.left_right_margins = on;
      // Turning the mode off restores full width, since left_ and right_ would otherwise go on
      // confining the cursor with no sequence left to widen them.
      if (!on) {
        left_ = 0;
        right_ = cols_ - 1;
      }
      break;
    case 1000:
      mouse(MouseMode::Click);
      break;
    case 1002:
      mouse(MouseMode::Drag);
      break;
    case 1003:
      mouse(MouseMode::Motion);
      break;
    case 1004:
      modes_.focus_reporting = on;
      break;
    case 1005:
      encoding(MouseEncoding::Utf8);
      break;
    case 1006:
      encoding(MouseEncoding::Sgr);
      break;
    case 1007:
      modes_.alternate_scroll = on;
      break;
    case 1015:
      encoding(MouseEncoding::Urxvt);
      break;
    case 1016:
      encoding(MouseEncoding::SgrPixels);
      break;
    case 1047:
      if (on) {
        enter_alt_screen(false, false);
      } else {
        leave_alt_screen(true, false);
      }
      break;
    case 1048:
      if (on) {
        save_cursor();
      } else {
        restore_cursor();
      }
      break;
    case 1049:
      if (on) {
        enter_alt_screen(true, true);  // already there: saves and clears again
      } else {
        leave_alt_screen(false, true);
      }
      break;
    case 2004:
      modes_.bracketed_paste = on;
      break;
    case 2026:
      modes_.synchronized_output = on;
      break;
    default:
      break;
  }
}

// Replies with the mode number and a state: 0 not recognised, 1 set, 2 reset. With autowrap on, a
// query for private mode 7 gets `?7;1$y`. A private mode added to set_private_mode() needs a case
// here too, or it is reported as unknown.
void Terminal::report_mode(const Sequence& seq) {
  const int mode = seq.params.raw(0);
  int state = 0;  // not recognised
  auto b = [](bool on) { return on ? 1 : 2; };
  if (seq.prefix == '?') {
    switch (mode) {
      case 1:
        state = b(modes_.app_cursor);
        break;
      case 5:
        state = b(modes_.reverse_video);
        break;
      case 6:
        state = b(modes_.origin);
        break;
      case 7:
        state = b(modes_.autowrap);
        break;
      case 9:
        state = b(modes_.mouse == MouseMode::X10);
        break;
      case 12:
        state = b(modes_.cursor_blink);
        break;
      case 25:
        state = b(modes_.cursor_visible);
        break;
      // Three ways of switching, one flag: all three report set while the alternate screen is
      // showing, whichever was used to enter it.
      case 47:
      case 1047:
      case 1049:
        state = b(modes_.alt_screen);
        break;
      case 66:
        state = b(modes_.app_keypad);
        break;
      case 69:
        state = b(modes_.left_right_margins);
        break;
      case 1000:
        // Tracking modes exclude each other, so once 1002 is set 1000 reports reset, even if the
        // program set it earlier.
        state = b(modes_.mouse == MouseMode::Click);
        break;
      case 1002:
        state = b(modes_.mouse == MouseMode::Drag);
        break;
      case 1003:
        state = b(modes_.mouse == MouseMode::Motion);
        break;
      case 1004:
        state = b(modes_.focus_reporting);
        break;
      case 1005:
        state = b(modes_.mouse_encoding == MouseEncoding::Utf8);
        break;
      case 1006:
        state = b(modes_.mouse_encoding == MouseEncoding::Sgr);
        break;
      case 1007:
        state = b(modes_.alternate_scroll);
        break;
      case 1015:
        state = b(modes_.mouse_encoding == MouseEncoding::Urxvt);
        break;
      case 1016:
        state = b(modes_.mouse_encoding == MouseEncoding::SgrPixels);
        break;
      case 2004:
        state = b(modes_.bracketed_paste);
        break;
      case 2026:
        state = b(modes_.synchronized_output);
        break;
      default:
        break;
    }
    reply(fmt::format("\x1b[?{};{}$y", mode, state));
  } else {
    if (mode == 4) state = b(modes_.insert);
    if (mode == 20) state = b(modes_.newline);
    reply(fmt::format("\x1b[{};{}$y", mode, state));
  }
}

// Each screen has its own stack, so what a full-screen program pushes on the alternate screen does
// not disturb the flags of the primary one. The reference is to the live stack, and callers modify
// it in place.
std::vector<uint8_t>& Terminal::kitty_stack() {
  return modes_.alt_screen ? kitty_alt_ : kitty_primary_;
}

// kitty_flags is a copy of the top of the current stack, 0 when empty. It must be refreshed after
// any change to the stack or to which stack is current.
void Terminal::sync_kitty_flags() {
  auto& s = kitty_stack();
  modes_.kitty_flags = s.empty() ? 0 : s.back();
}

void Terminal::kitty_keyboard(const Sequence& seq) {
  // When disabled, even the query goes unanswered, so a program probing for the protocol sees no
  // support.
  if (!config_.kitty_keyboard) return;
  auto& stack = kitty_stack();
  const Params& p = seq.params;
  switch (seq.prefix) {
    case '?':
      reply(fmt::format("\x1b[?{}u", modes_.kitty_flags));
      return;
    case '>':
      if (stack.size() >= kMaxKittyStack) stack.erase(stack.begin());
      stack.push_back(uint8_t(p.raw(0) & kKittyAllFlags));
      break;
    case '<': {
      const size_t n = size_t(p.get(0, 1));
      // Popping more than is there empties the stack; the comparison keeps the unsigned
      // subtraction from wrapping. With 3 entries, a count of 5 leaves 0.
      stack.resize(stack.size() > n ? stack.size() - n : 0);
      break;
    }
    case '=': {
      const uint8_t flags = uint8_t(p.raw(0) & kKittyAllFlags);
      // This form edits the top entry in place, so an empty stack first gets a zero entry to edit.
      if (stack.empty()) stack.push_back(0);
      // Replace, add or remove bits. With 5 on top and flags 3, mode 1 gives 3, mode 2 gives 7 and
      // mode 3 gives 4.
      switch (p.get(1, 1)) {
        case 1:
          stack.back() = flags;
          break;
        case 2:
          stack.back() |= flags;
          break;
        case 3:
          stack.back() &= uint8_t(~flags);
          break;
        default:
          break;
      }
      break;
    }
    default:
      return;
  }
  // Push, pop and edit all end here; the query returned earlier because it changes nothing.
  sync_kitty_flags();
}

// ---------------------------------------------------------------------------
// Reports

void Terminal::device_status(const Sequence& seq) {
  const int what = seq.params.raw(0);
  // Reports are 1-based, and relative to the region in origin mode, matching the coordinates the
  // program itself would send. With top_ 5 and cursor row 7 it reports 8, or 3 in origin mode.
  const int row = cur_.row + 1 - (modes_.origin ? top_ : 0);
  const int col = cur_.col + 1 - (modes_.origin ? left_ : 0);
  if (seq.prefix == '?') {
    if (what == 6) reply(fmt::format("\x1b[?{};{};1R", row, col));
    return;
  }
  if (what == 5) reply("\x1b[0n");
  if (what == 6) reply(fmt::format("\x1b[{};{}R", row, col));
}

void Terminal::window_op(const Params& p) {
  const int op = p.raw(0);
  // The listener's size wins when it gives one; otherwise the grid and the configured cell size
  // are used. It is asked on each report, so nothing here can go stale.
  auto size = [&]() {
    TextAreaSize s{uint16_t(cols_), uint16_t(rows_), config_.cell_width, config_.cell_height};
    if (auto l = listener_->text_area_size()) s = *l;
    return s;
  };
  switch (op) {
    case 14: {
      const TextAreaSize s = size();
      // Height comes before width in these replies. With 24 lines of 16 pixels and 80 columns of
      // 8, the answer is `4;384;640t`.
      reply(fmt::format("\x1b[4;{};{}t", int(s.lines) * s.cell_height,
                        int(s.columns) * s.cell_width));
      break;
    }
    case 16: {
      const TextAreaSize s = size();
      reply(fmt::format("\x1b[6;{};{}t", s.cell_height, s.cell_width));
      break;
    }
    case 18: {
      const TextAreaSize s = size();
      reply(fmt::format("\x1b[8;{};{}t", s.lines, s.columns));
      break;
    }
    case 22:  // push the title
      if (title_stack_.size() >= kMaxTitleStack) title_stack_.erase(title_stack_.begin());
      title_stack_.push_back(title_);
      break;
    case 23:  // pop the title
      if (!title_stack_.empty()) {
        std::string t = std::move(title_stack_.back());
        title_stack_.pop_back();
        // Restoring an identical title is silent. An empty one is announced as a reset, not as a
        // title with no text.
        if (t != title_) {
          title_ = std::move(t);
          if (title_.empty()) {
            listener_->title_reset();
          } else {
            listener_->title(title_);
          }
        }
      }
      break;
    default:
      // 20 and 21 (report the title) are never answered: a reply would type
      // program-chosen text into the shell.
      break;
  }
}

// ---------------------------------------------------------------------------
// SGR

namespace {

// An extended colour (38, 48, 58) at parameter i with nsub sub-parameters:
// sets `out` when the form is complete and answers the index after it.
[[gnu::always_inline]] inline int extended_color(const Params& p, int i, int nsub, Color& out) {
  // Colon form: nsub tells where the group ends, so an unknown or short colour leaves `out` alone
  // and skips just that group. In `38:2::10:20:30` nsub is 5 and red is at i + 3; in
  // `38:2:10:20:30` it is 4 and red is at i + 2.
  if (nsub > 0) {
    const int kind = p.raw(i + 1);
    if (kind == 5 && nsub >= 2) {
      out = Color::indexed(uint16_t(std::min(p.raw(i + 2), 255)));
    } else if (kind == 2 && nsub >= 4) {
      const int base = nsub >= 5 ? i + 3 : i + 2;  // skip the colour-space id
      out = Color::rgb(uint8_t(std::min(p.raw(base), 255)), uint8_t(std::min(p.raw(base + 1), 255)),
                       uint8_t(std::min(p.raw(base + 2), 255)));
    }
    return i + 1 + nsub;
  }
  // Semicolon form: the length is known only from the kind. For `38;5;196;1` at index 0 the answer
  // is 3, so the 1 is then read as bold. Components above 255 are clamped before narrowing, as in
  // the colon form.
  const int kind = p.raw(i + 1);
  if (kind == 5 && i + 2 < p.size()) {
    out = Color::indexed(uint16_t(std::min(p.raw(i + 2), 255)));
    return i + 3;
  }
  if (kind == 2 && i + 4 < p.size()) {
    out = Color::rgb(uint8_t(std::min(p.raw(i + 2), 255)), uint8_t(std::min(p.raw(i + 3), 255)),
                     uint8_t(std::min(p.raw(i + 4), 255)));
    return i + 5;
  }
  return p.size();  // malformed: drop the rest
}

}  // namespace

void Terminal::set_sgr(const Params& p) {
  // The pen is worked on in a local: stores to it cannot then alias the
  // parameters, which keeps both in registers.
  Cell pen = cur_.pen;
  Color underline_color = cur_.underline_color;
  const int count = p.size();
  // A bare `CSI m` is a full reset, the same as an explicit 0.
  if (count == 0) {
    pen = Cell{};
    underline_color = Color{};
  }
  int i = 0;
  while (i < count) {
    const int v = p.value[i];
    int nsub = 0;
    // Counts the colon-separated sub-parameters attached to this one. The mask test skips the scan
    // for sequences that have none.
    if (p.sub_mask != 0)
      while (p.is_sub(i + 1 + nsub)) ++nsub;
    // Steps over the sub-parameters as well, so in `4:3` the 3 is not taken for italic. Only the
    // extended colours override this.
    int after = i + 1 + nsub;
    switch (v) {
      case 0:
        pen = Cell{};
        underline_color = Color{};
        break;
      case 1:
        pen.set(Cell::kBold, true);
        break;
      case 2:
        pen.set(Cell::kDim, true);
        break;
      case 3:
        pen.set(Cell::kItalic, true);
        break;
      case 4: {
        UnderlineStyle s = UnderlineStyle::Single;
        if (nsub > 0) {
          const int k = p.raw(i + 1);
          // `4:0` turns underlining off and 1 to 5 pick a style; larger values fall back to a
          // single line, so the cast stays within the known range.
          s = k <= 5 ? UnderlineStyle(k) : UnderlineStyle::Single;
        }
        pen.set_underline(s);
        break;
      }
      case 5:
      case 6:
        pen.set(Cell::kBlink, true);
        break;
      case 7:
        pen.set(Cell::kInverse, true);
        break;
      case 8:
        pen.set(Cell::kHidden, true);
        break;
      case 9:
        pen.set(Cell::kStrike, true);
        break;
      case 21:
        pen.set_underline(UnderlineStyle::Double);
        break;
      case 22:
        // Bold and dim have separate codes to turn on but share this one to turn off.
        pen.set(Cell::kBold, false);
        pen.set(Cell::kDim, false);
        break;
      case 23:
        pen.set(Cell::kItalic, false);
        break;
      case 24:
        pen.set_underline(UnderlineStyle::None);
        break;
      case 25:
        pen.set(Cell::kBlink, false);
        break;
      case 27:
        pen.set(Cell::kInverse, false);
        break;
      case 28:
        pen.set(Cell::kHidden, false);
        break;
      case 29:
        pen.set(Cell::kStrike, false);
        break;
      case 38: {
        // Starts from the current colour because extended_color() leaves its output untouched on
        // an incomplete form; the pen then gets the same colour back.
        Color c = pen.fg();
        after = extended_color(p, i, nsub, c);
        pen.set_fg(c);
        break;
      }
      case 39:
        pen.set_fg(Color{});
        break;
      case 48: {
        Color c = pen.bg();
        after = extended_color(p, i, nsub, c);
        pen.set_bg(c);
        break;
      }
      case 49:
        pen.set_bg(Color{});
        break;
      case 53:
        pen.set(Cell::kOverline, true);
        break;
      case 55:
        pen.set(Cell::kOverline, false);
        break;
      case 58:
        after = extended_color(p, i, nsub, underline_color);
        break;
      case 59:
        underline_color = Color{};
        break;
      default:
        if (v >= 30 && v <= 37) {
          pen.set_fg(Color::indexed(uint16_t(v - 30)));
        } else if (v >= 40 && v <= 47) {
          pen.set_bg(Color::indexed(uint16_t(v - 40)));
        } else if (v >= 90 && v <= 97) {
          // Bright colours are palette entries 8 to 15: 91 becomes index 9.
          pen.set_fg(Color::indexed(uint16_t(v - 90 + 8)));
        } else if (v >= 100 && v <= 107) {
          pen.set_bg(Color::indexed(uint16_t(v - 100 + 8)));
        }
        break;
    }
    // Guarantees progress on each pass, whatever index was computed above.
    i = std::max(after, i + 1);
  }
  cur_.pen = pen;
  cur_.underline_color = underline_color;
}

// Writes the pen as parameters that set_sgr() reads back to the same state. Bold with foreground
// index 1 gives `0;1;38:5:1`.
std::string Terminal::sgr_string() const {
  const Cell& pen = cur_.pen;
  // The leading 0 resets first, so only attributes that differ from the default need listing, and
  // the string is never empty.
  std::string s = "0";
  if (pen.bold()) s += ";1";
  if (pen.dim()) s += ";2";
  if (pen.italic()) s += ";3";
  if (pen.underline() != UnderlineStyle::None) {
    s += pen.underline() == UnderlineStyle::Single ? ";4"
                                                   : fmt::format(";4:{}", int(pen.underline()));
  }
  if (pen.blink()) s += ";5";
  if (pen.inverse()) s += ";7";
  if (pen.hidden()) s += ";8";
  if (pen.strike()) s += ";9";
  if (pen.overline()) s += ";53";
  // A default colour adds nothing, as the leading 0 covers it. The RGB form leaves the
  // colour-space field empty, which makes five sub-parameters and so matches the longer colon form
  // in extended_color().
  auto color = [&](Color c, int base) {
    if (c.kind() == Color::Kind::Indexed) {
      s += fmt::format(";{}:5:{}", base, c.index());
    } else if (c.kind() == Color::Kind::Rgb) {
      s += fmt::format(";{}:2::{}:{}:{}", base, c.rgb().r, c.rgb().g, c.rgb().b);
    }
  };
  color(pen.fg(), 38);
  color(pen.bg(), 48);
  color(cur_.underline_color, 58);
  return s;
}

// Answers a request for a current setting by returning the parameters and final bytes that would
// set it again. `data` names the setting by those final bytes.
void Terminal::dcs_dispatch(const Sequence& header, std::string_view data) {
  if (header.intermediate() == '$' && header.final == 'q') {  // DECRQSS
    std::string answer;
    if (data == "m") {
      answer = sgr_string() + "m";
    } else if (data == "r") {
      // Stored limits are 0-based and inclusive, so both ends gain 1: rows 0 to 23 are reported as
      // `1;24r`.
      answer = fmt::format("{};{}r", top_ + 1, bottom_ + 1);
    } else if (data == "s") {
      answer = fmt::format("{};{}s", left_ + 1, right_ + 1);
    } else if (data == " q") {
      // Takes the blinking number of the shape, then adds 1 for steady: a steady underline is 4.
      // Style 0 is reported as 1, since both are stored alike.
      int s = cursor_style_.shape == CursorShape::Block       ? 1
              : cursor_style_.shape == CursorShape::Underline ? 3
                                                              : 5;
      if (!cursor_style_.blinking) ++s;
      answer = fmt::format("{} q", s);
    }
    // Every recognised setting produces text, so an empty answer means an unknown request, refused
    // with 0 in place of 1.
    if (answer.empty()) {
      reply("\x1bP0$r\x1b\\");
    } else {
      reply("\x1bP1$r" + answer + "\x1b\\");
    }
    return;
  }
  if (header.intermediate() == '+' && header.final == 'q') {  // XTGETTCAP: none offered
    // An explicit refusal spares the program from waiting for a reply until it times out.
    reply("\x1bP0+r\x1b\\");
  }
}

}  // namespace brisklane::vt
