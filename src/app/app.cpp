#include "app/app.hpp"

namespace brisklane::app {

const Tab* active_tab(const App& app) {
  return app.active_tab < app.tabs.size() ? &app.tabs[app.active_tab] : nullptr;
}

Tab* active_tab(App& app) {
  return app.active_tab < app.tabs.size() ? &app.tabs[app.active_tab] : nullptr;
}

const TerminalPane* focused_terminal(const App& app) {
  const Tab* tab = active_tab(app);
  if (!tab || !tab->panes.contains(tab->focused)) return nullptr;
  auto it = app.terminals.find(tab->focused);
  return it == app.terminals.end() ? nullptr : &it->second;
}

TerminalPane* focused_terminal(App& app) {
  return const_cast<TerminalPane*>(focused_terminal(static_cast<const App&>(app)));
}

}  // namespace brisklane::app

namespace brisklane::app {
namespace {

// Decodes one UTF-8 scalar at `i`; malformed bytes decode as themselves so
// they are never mistaken for white space.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
  auto b = static_cast<unsigned char>(s[i]);
  int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    len = 1;
    return 0xFFFD;
  }
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < n; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) {
      len = 1;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  len = static_cast<std::size_t>(n);
  return c;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t len = 1;
    if (!is_unicode_space(decode_at(s, start, len))) break;
    start += len;
  }
  std::size_t end = start;  // end of the last non-space scalar
  for (std::size_t i = start; i < s.size();) {
    std::size_t len = 1;
    bool space = is_unicode_space(decode_at(s, i, len));
    i += len;
    if (!space) end = i;
  }
  return s.substr(start, end - start);
}

// Read as a path (either separator), the last component has the extension
// "exe" with at least one character before the dot.
bool has_exe_extension(std::string_view text) {
  auto slash = text.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return equals_ascii_ci(name.substr(dot + 1), "exe");
}

}  // namespace

std::string pane_title(const TerminalPane& pane) {
  const std::string& fallback = pane.profile.name;
  if (!pane.title) return fallback;
  std::string_view trimmed = trim_unicode(*pane.title);
  if (trimmed.empty()) return fallback;
  if (equals_ascii_ci(trimmed, pane.profile.program)) return fallback;
  if (has_exe_extension(trimmed)) return fallback;
  if (auto sep = trimmed.find(" - "); sep != std::string_view::npos) {
    std::string_view head = trimmed.substr(0, sep);
    if (equals_ascii_ci(head, pane.profile.program) || has_exe_extension(head)) {
      std::string_view rest = trim_unicode(trimmed.substr(sep + 3));
      return std::string(rest.empty() ? trimmed : rest);
    }
  }
  return std::string(trimmed);
}

}  // namespace brisklane::app

namespace brisklane::app {

std::optional<std::filesystem::path> pane_cwd(const TerminalPane& pane) {
  if (pane.profile.kind == ProgramKind::Remote) return std::nullopt;
  if (pane.reported_folder) return pane.reported_folder;
  return pane.start_folder;
}

}  // namespace brisklane::app

namespace brisklane::app {

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool has_live_shell(const TerminalPane& pane) {
  return std::holds_alternative<PaneState::Active>(pane.state.state);
}

}  // namespace brisklane::app
