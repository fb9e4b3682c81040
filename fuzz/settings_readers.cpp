// Feeds arbitrary bytes to the settings and session readers: the TOML
// library behind them, the value checks, and the layout reader. What the
// session reader keeps must survive its own writer and reader unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/session.hpp"
#include "settings/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace brisklane::settings;
  const SettingsLoad load = read_settings(text);
  for (const auto& p : load.problems)
    if (p.find('\n') != std::string::npos) __builtin_trap();
  const SavedSession session = parse_session(text);
  if (session.tabs.size() > kSessionMaxTabs || session.viewer_files.size() > kSessionMaxViewerFiles)
    __builtin_trap();
  if (!session.tabs.empty() && session.active >= session.tabs.size()) __builtin_trap();
  if (parse_session(session_text(session)) != session) __builtin_trap();
  return 0;
}
