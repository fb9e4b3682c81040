// vtdump: feeds a byte stream to the terminal core and prints the screen.
//
//   vtdump --cols N --rows N [--scrollback N] [--history] [--cursor] [--attrs] [FILE]
//
// Bytes are fed exactly as read (no newline translation). Each row is printed
// with trailing blanks trimmed and a wide character once.

#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "vt/terminal.hpp"

namespace {

using brisklane::vt::Cell;
using brisklane::vt::Color;
using brisklane::vt::Row;
using brisklane::vt::UnderlineStyle;

// Only spaces at the end go: "ab  c   " comes out as "ab  c", and a blank row as an empty string.
// The loop passes every column to append_text() and does no check of its own for the second half
// of a wide character.
std::string row_text(const Row& row) {
  std::string s;
  for (int c = 0; c < row.size(); ++c) row.append_text(c, s);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// An indexed color prints as its decimal index, an RGB one as six hex digits, so 255, 128, 0 gives
// "#ff8000".
std::string color_name(Color c) {
  switch (c.kind()) {
    case Color::Kind::Default:
      return "default";
    case Color::Kind::Indexed:
      return fmt::format("{}", c.index());
    case Color::Kind::Rgb:
      return fmt::format("#{:02x}{:02x}{:02x}", c.rgb().r, c.rgb().g, c.rgb().b);
  }
  return "?";
}

// Builds the style as words in a fixed order, joined by single spaces; an empty string means
// nothing to report. print_attrs() compares these strings to find its runs, so whatever is added
// here also splits runs: two neighbouring links with different URIs become two runs.
std::string style_of(const Row& row, int col) {
  const Cell& c = row[col];
  std::string s;
  auto add = [&](std::string_view w) {
    if (!s.empty()) s += ' ';
    s += w;
  };
  if (c.bold()) add("bold");
  if (c.dim()) add("dim");
  if (c.italic()) add("italic");
  // Indexed by the enumerator's value, so the order must match UnderlineStyle.
  static constexpr const char* kUnder[] = {"",
                                           "underline",
                                           "double-underline",
                                           "curly-underline",
                                           "dotted-underline",
                                           "dashed-underline"};
  if (c.underline() != UnderlineStyle::None) add(kUnder[int(c.underline())]);
  if (c.blink()) add("blink");
  if (c.inverse()) add("inverse");
  if (c.hidden()) add("hidden");
  if (c.strike()) add("strike");
  if (c.overline()) add("overline");
  if (!c.fg().is_default()) add("fg=" + color_name(c.fg()));
  if (!c.bg().is_default()) add("bg=" + color_name(c.bg()));
  if (c.has_extra()) {
    if (const auto* e = row.extra(col)) {
      if (!e->underline_color.is_default()) add("ul=" + color_name(e->underline_color));
      if (e->link) add("link=" + e->link->uri);
    }
  }
  return s;
}

// Runs of equal style on one row: "  row R: C1-C2 style".
void print_attrs(const Row& row, int line) {
  // No run is open yet. start is set whenever current changes, and an empty current is not
  // printed, so -1 never shows.
  int start = -1;
  std::string current;
  // Goes one step past the last column so that a run reaching the edge is still printed. With bold
  // in columns 1 and 2 only, the change at column 3 prints "1-2 bold".
  for (int c = 0; c <= row.size(); ++c) {
    std::string s = c < row.size() ? style_of(row, c) : std::string();
    // A spacer's own style is ignored, so it cannot split a run; it counts towards the run of the
    // cell before it.
    if (c < row.size() && row[c].wide_spacer()) continue;
    if (s != current || c == row.size()) {
      if (!current.empty()) fmt::print("  {}: {}-{} {}\n", line, start, c - 1, current);
      current = std::move(s);
      start = c;
    }
  }
}

// The whole argument must be a number: "12x" stops at the x and fails, as do an empty string and a
// value too large for int. A minus sign is accepted.
bool parse_number(const char* s, int& out) {
  auto [p, ec] = std::from_chars(s, s + std::strlen(s), out);
  return ec == std::errc() && *p == 0;
}

int usage() {
  std::fputs(
      "usage: vtdump --cols N --rows N [--scrollback N] [--history] [--cursor] [--attrs] [FILE]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  brisklane::vt::TerminalConfig cfg;
  cfg.scrollback = 1000;
  bool history = false, cursor = false, attrs = false;
  const char* file = nullptr;
  bool have_cols = false, have_rows = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Steps over the value only once it has parsed, so the loop does not take it for a file name.
    auto number = [&](int& out) {
      if (i + 1 >= argc || !parse_number(argv[i + 1], out)) return false;
      ++i;
      return true;
    };
    if (a == "--cols") {
      if (!number(cfg.columns)) return usage();
      have_cols = true;
    } else if (a == "--rows") {
      if (!number(cfg.rows)) return usage();
      have_rows = true;
    } else if (a == "--scrollback") {
      if (!number(cfg.scrollback)) return usage();
    } else if (a == "--history") {
      history = true;
    } else if (a == "--cursor") {
      cursor = true;
    } else if (a == "--attrs") {
      // A lone "-" is let through as a file name and later means standard input.
      attrs = true;
    } else if (a.starts_with("-") && a != "-") {
      return usage();
    } else if (!file) {
      file = argv[i];
    } else {
      return usage();
    }
  }
  // The size has no default here: both options must be given, and zero or negative values are
  // refused.
  if (!have_cols || !have_rows || cfg.columns < 1 || cfg.rows < 1) return usage();

  FILE* in = stdin;
  if (file && std::string_view(file) != "-") {
    in = std::fopen(file, "rb");
    if (!in) {
      std::fprintf(stderr, "vtdump: cannot open %s: %s\n", file, std::strerror(errno));
      return 1;
    }
  }
  brisklane::vt::Terminal term(cfg);
  // Chunks can end anywhere, even inside an escape sequence, so one terminal takes them all in
  // order. Passing the length keeps zero bytes in the stream.
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) term.advance(std::string_view(buf, n));
  if (in != stdin) std::fclose(in);

  // Rows are numbered from 0 at the top of the screen. Were topmost_line() -3 on a 24-row
  // terminal, --history would print 27 lines.
  const int first = history ? term.topmost_line() : 0;
  for (int l = first; l < term.rows(); ++l) fmt::print("{}\n", row_text(term.line(l)));
  if (attrs) {
    fmt::print("attrs\n");
    for (int l = first; l < term.rows(); ++l) print_attrs(term.line(l), l);
  }
  if (cursor) {
    const auto c = term.cursor();
    fmt::print("cursor {} {}\n", c.point.line, c.point.column);
  }
  return 0;
}
