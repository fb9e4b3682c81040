#pragma once
// The terminal: screen model plus the dispatch layer that the parser feeds.
// Not thread-safe; the owner serialises access (the session's fair lock).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vt/cell.hpp"
#include "vt/events.hpp"
#include "vt/grid.hpp"
#include "vt/modes.hpp"
#include "vt/parser.hpp"
#include "vt/point.hpp"
#include "vt/selection.hpp"

namespace re2 {
class RE2;
}

namespace brisklane::vt {

struct TerminalConfig {
  int columns = 80;
  int rows = 24;
  int scrollback = 10000;  // 0..kMaxScrollback lines
  bool kitty_keyboard = true;
  // Characters that end a word for semantic selection.
  std::u32string word_separators = U",│`|:\"' ()[]{}<>\t";
  uint16_t cell_width = 8;  // pixels, for size reports without a listener answer
  uint16_t cell_height = 16;
  // The program named in the version report (XTVERSION, CSI > q): "name version".
  // The core is product-neutral; its owner says who it is.
  std::string program_name;
  std::string program_version;
};

enum class Charset : uint8_t { Ascii, DecSpecial, Uk };

// The cursor and the pen: what DECSC saves and DECRC restores.
struct CursorState {
  int row = 0;
  int col = 0;
  bool pending_wrap = false;
  Cell pen;                               // attributes of new cells (character 0)
  Color underline_color;                  // SGR 58
  std::shared_ptr<const Hyperlink> link;  // OSC 8
  std::array<Charset, 4> charsets{};      // G0..G3
  uint8_t gl = 0;                         // charset shifted into GL
  bool origin = false;
};

struct CursorView {
  Point point;  // grid line and column
  CursorStyle style;
  bool visible = true;  // the program shows it
};

// What drawing needs, valid until the terminal next changes; read under the
// lock and copied by the caller.
struct RenderableView {
  const Grid* grid = nullptr;
  int columns = 0;
  int rows = 0;
  int display_offset = 0;
  CursorView cursor;
  std::optional<SelectionRange> selection;
  bool reverse_video = false;

  // View row 0..rows-1.
  const Row& row(int view_row) const { return grid->line(view_row - display_offset); }
  int line_of(int view_row) const { return view_row - display_offset; }
};

struct Match {
  Point start;  // first cell
  Point end;    // last cell (inclusive)
  friend bool operator==(const Match&, const Match&) = default;
};

enum class Direction : uint8_t { Forward, Backward };

class Terminal final : private ParserHandler {
 public:
  explicit Terminal(TerminalConfig config = {}, EventListener* listener = nullptr);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void set_listener(EventListener* listener);

  // Feeds program output exactly as the pseudo-terminal delivered it.
  void advance(std::string_view bytes);
  void advance(const uint8_t* data, size_t size) {
    advance(std::string_view(reinterpret_cast<const char*>(data), size));
  }

  int columns() const { return cols_; }
  int rows() const { return rows_; }
  // Resizes to at least 1x1 (at most 5000 columns, 2000 rows); the primary
  // screen reflows soft-wrapped lines.
  void resize(int columns, int rows);
  void set_scrollback(int lines);
  void set_cell_pixel_size(uint16_t width, uint16_t height);
  void set_word_separators(std::u32string separators);

  const Modes& modes() const { return modes_; }
  bool alt_screen() const { return modes_.alt_screen; }
  CursorView cursor() const;
  const CursorState& cursor_state() const { return cur_; }
  CursorStyle cursor_style() const { return cursor_style_; }
  const std::string& title() const { return title_; }

  // Lines of the shown screen (the alternate screen has no history).
  const Grid& grid() const { return *active_; }
  const Row& line(int l) const { return active_->line(l); }
  int history_size() const { return active_->history_size(); }
  int topmost_line() const { return -active_->history_size(); }
  int bottommost_line() const { return rows_ - 1; }

  // Scrolling the view back through history. Positive delta: older lines.
  int display_offset() const { return display_offset_; }
  void scroll_display(int delta);
  void scroll_display_to_top();
  void scroll_display_to_bottom();
  void set_display_offset(int offset);
  // Drops all history (the view returns to the live screen).
  void clear_history();

  // Selection.
  void start_selection(SelectionType type, Point point, Side side);
  void update_selection(Point point, Side side);
  void clear_selection() { selection_.reset(); }
  const std::optional<Selection>& selection() const { return selection_; }
  std::optional<SelectionRange> selection_range() const;
  // The selected text; empty when nothing or only blanks are selected.
  std::string selection_text() const;
  // The text of [start, end] (inclusive, reading order): soft-wrapped rows
  // joined, other rows ended by '\n', trailing blanks of each row trimmed.
  std::string text_range(Point start, Point end) const;
  // The range of the word around a point (semantic selection's unit).
  SelectionRange word_at(Point p) const;

  // Search over history and screen; soft-wrapped rows form one line. The
  // match is the first at or after (forward) or the last at or before
  // (backward) the origin, wrapping around the grid's ends.
  std::optional<Match> search(const re2::RE2& regex, Point origin, Direction dir) const;
  std::optional<Match> search_literal(std::string_view needle, Point origin, Direction dir,
                                      bool case_sensitive = true) const;

  RenderableView renderable() const;

  // Colours the program set with OSC 4/10/11/12 (none: not set).
  std::optional<Rgb> color(uint16_t index) const {
    return index < kColorCount ? colors_[index] : std::nullopt;
  }

  // A hard reset (RIS); history is kept.
  void reset();

 private:
  friend class Parser;  // calls the handlers below directly

  // ParserHandler
  void print_ascii(std::string_view text) override;
  void print(std::u32string_view text) override;
  void execute(uint8_t control) override;
  void esc_dispatch(const Sequence& seq) override;
  void csi_dispatch(const Sequence& seq) override;
  void osc_dispatch(std::string_view payload, bool bel) override;
  void dcs_dispatch(const Sequence& header, std::string_view data) override;

  // Printing.
  void print_char(char32_t c);
  // Writes a character of width w (1 or 2) at col with the pen, without
  // moving the cursor; the caller has made room. Defined and used only in
  // terminal.cpp; forced inline, as a call per character slows printing.
  [[gnu::always_inline]] inline void put_char(Row& row, int col, char32_t c, int w, bool pen_extra);
  void attach_combining(char32_t c);
  void apply_pen_extra(Row& row, int col);
  void clear_wide_overlap(Row& row, int from, int to);
  void split_wide_at(Row& row, int col);
  void touch_line(int line);
  void wrap_line();
  Cell blank() const;

  // Cursor motion and scrolling.
  int top_limit() const;
  int bottom_limit() const;
  int left_limit() const;
  int right_limit() const;
  void move_to(int row, int col);
  void move_to_origin_relative(int row, int col);
  void carriage_return();
  void linefeed();
  void reverse_index();
  void scroll_up(int n);
  void scroll_down(int n);
  void scroll_up_rect(int top, int bottom, int n, bool to_history);
  void scroll_down_rect(int top, int bottom, int n);
  void tab_forward(int n);
  void tab_backward(int n);
  void lines_scrolled_into_history(int n, int dropped);

  // Editing.
  void erase_in_display(int mode);
  void erase_in_line(int mode);
  void erase_cells(int row, int from, int to);
  void insert_chars(int n);
  void delete_chars(int n);
  void erase_chars(int n);
  void insert_lines(int n);
  void delete_lines(int n);
  void decaln();

  // Modes and state.
  void set_mode(const Sequence& seq, bool on);
  void set_private_mode(int mode, bool on);
  void report_mode(const Sequence& seq);
  void set_sgr(const Params& p);
  std::string sgr_string() const;
  void save_cursor();
  void restore_cursor();
  void enter_alt_screen(bool clear, bool save);
  void leave_alt_screen(bool clear_alt, bool restore);
  void soft_reset();
  void set_scroll_region(int top, int bottom);
  void kitty_keyboard(const Sequence& seq);
  std::vector<uint8_t>& kitty_stack();
  void sync_kitty_flags();
  void window_op(const Params& p);
  void device_status(const Sequence& seq);

  // OSC.
  void set_title_from(std::string_view text);
  void osc_color(uint16_t base, std::string_view rest, bool bel);
  void osc_reset_colors(std::string_view rest);
  void osc_clipboard(std::string_view rest);
  void osc_hyperlink(std::string_view rest);
  void reply(std::string_view bytes);

  void resize_primary(int columns, int rows);
  void resize_alt(int columns, int rows);

  // Selection helpers.
  Point expand_word_left(Point p) const;
  Point expand_word_right(Point p) const;
  bool is_separator(const Cell& c) const;
  int clamp_line(int l) const;

  TerminalConfig config_;
  EventListener* listener_;
  Parser parser_;

  int cols_;
  int rows_;
  Grid primary_;
  Grid alt_;
  Grid* active_;

  CursorState cur_;
  CursorState saved_primary_;
  CursorState saved_alt_;
  char32_t last_char_ = 0;  // for REP
  // Where the last character was written, so combining marks find it even
  // when the cursor did not advance (the last column without autowrap).
  int last_row_ = -1;
  int last_col_ = -1;
  int single_shift_ = -1;  // 2 or 3 after SS2 / SS3

  int top_ = 0;
  int bottom_ = 0;
  int left_ = 0;
  int right_ = 0;
  std::vector<bool> tabs_;

  Modes modes_;
  CursorStyle cursor_style_;
  std::vector<uint8_t> kitty_primary_;
  std::vector<uint8_t> kitty_alt_;

  std::array<std::optional<Rgb>, kColorCount> colors_{};
  std::string title_;
  std::vector<std::string> title_stack_;
  uint64_t next_link_id_ = 1;

  int display_offset_ = 0;
  std::optional<Selection> selection_;
};

// Maps a character through a charset (ASCII passes unchanged).
char32_t map_charset(Charset set, char32_t c);

}  // namespace brisklane::vt
