#pragma once
// Helpers shared by the core's tests: a listener that records everything and
// screen dumps in the same form as vtdump.

#include <string>
#include <vector>

#include "vt/terminal.hpp"

namespace brisklane::vt::test {

// Trailing spaces are dropped, so a blank row becomes "".
inline std::string row_text(const Row& row) {
  std::string s;
  for (int c = 0; c < row.size(); ++c) row.append_text(c, s);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline std::vector<std::string> screen(const Terminal& t) {
  std::vector<std::string> out;
  for (int l = 0; l < t.rows(); ++l) out.push_back(row_text(t.line(l)));
  return out;
}

inline std::vector<std::string> history(const Terminal& t) {
  std::vector<std::string> out;
  // History lines have negative numbers, oldest first. With no history the loop does not run.
  for (int l = t.topmost_line(); l < 0; ++l) out.push_back(row_text(t.line(l)));
  return out;
}

struct Recorder : EventListener {
  std::string written;
  std::vector<std::string> titles;
  int title_resets = 0;
  int bells = 0;
  std::vector<std::pair<ClipboardKind, std::string>> clipboard;
  std::vector<std::string> oscs;
  // Left unset, a size request gets no answer.
  std::optional<TextAreaSize> size;

  void pty_write(std::string_view b) override { written.append(b); }
  void title(std::string_view t) override { titles.emplace_back(t); }
  void title_reset() override { ++title_resets; }
  void bell() override { ++bells; }
  void clipboard_store(ClipboardKind k, std::string_view t) override {
    clipboard.emplace_back(k, std::string(t));
  }
  // Index 1 and the background have fixed answers; other indexes get none, so tests can reach both
  // outcomes.
  std::optional<Rgb> color_request(uint16_t index) override {
    if (index == 1) return Rgb{0xcd, 0x31, 0x31};
    if (index == kColorBackground) return Rgb{0x1e, 0x1e, 0x2e};
    return std::nullopt;
  }
  std::optional<TextAreaSize> text_area_size() override { return size; }
  void osc(std::string_view p) override { oscs.emplace_back(p); }
};

inline Terminal make(int cols, int rows, int scrollback = 100, EventListener* l = nullptr) {
  TerminalConfig cfg;
  cfg.columns = cols;
  cfg.rows = rows;
  cfg.scrollback = scrollback;
  return Terminal(cfg, l);
}

}  // namespace brisklane::vt::test
