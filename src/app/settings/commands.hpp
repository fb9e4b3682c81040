#pragma once
// Settings, font size and theme commands.

#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

namespace enabled {
bool settings_path_known(const App& app, const Command& c);
}  // namespace enabled

namespace run {
Task zoom(SettingsSlice& self, const App& app, const Command& c);
Task open_settings(SettingsSlice& self, const App& app, const Command& c);
Task reload_settings(SettingsSlice& self, const App& app, const Command& c);
Task theme(SettingsSlice& self, const App& app, const Command& c);
}  // namespace run

namespace labels {
std::string theme_label(const App& app, const Command& c);
}  // namespace labels

}  // namespace brisklane::app
