#pragma once
// The command router: one table, indexed by the command kind, that says for
// every command its id, title, category, payload, flags, when it is enabled,
// what it does and how it names its payload. The rows are in
// command_table.inc; the functions they name live in the command's slice, in
// the namespaces `enabled`, `run` and `labels`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

inline constexpr std::uint8_t kRecent = 1;       // remembered in the palette's recent list
inline constexpr std::uint8_t kClosesPages = 2;  // works on terminals, which pages hide

struct CommandRow {
  CommandKind kind;
  std::string_view id;
  std::string_view title;
  std::string_view category;
  PayloadKind payload;
  std::uint8_t flags;
  bool (*enabled)(const App&, const Command&);
  Task (*run)(App&, const Command&);
  // The label naming the payload (a shell, host, agent, pane, container or
  // theme); empty: the title.
  std::string (*label)(const App&, const Command&);
};

const CommandRow& command_row(CommandKind kind);

inline constexpr std::size_t kRecentCommandLimit = 5;

// The one place where a Command takes effect. Key bindings, menu items,
// palette rows and view buttons all end here. Callers check
// `command_enabled` first where the command came from a list the user saw.
Task run_command(App& app, const Command& command);

// Whether the command closes the full-window pages before it acts: it works
// on the terminals, which those pages hide.
bool closes_pages(const Command& command);
// Whether the command is remembered in the recent list the palette shows.
bool recorded_as_recent(const Command& command);

// The fixed human name of a command. For focus_pane the name of its
// direction; every other payload is ignored.
std::string_view command_title(const Command& command);

// One of "View", "Tab", "Pane", "Terminal", "AI", "Edit", "Explorer",
// "Viewer", "Help", "Settings", "Git", "Docker", "App".
std::string_view command_category(const Command& command);

// What a menu item or palette row shows for the command: the title, with
// the payload filled in where the command names a shell, host, agent, pane,
// container or theme (a payload that names nothing gives the title).
std::string command_label(const App& app, const Command& command);

// Whether the command can run now. Reads the state only. Menus, the palette
// and key bindings run only enabled commands.
bool command_enabled(const App& app, const Command& command);

// Enabled rules that commands of several slices share.
namespace enabled {
bool always(const App&, const Command&);
bool focused_pane_exists(const App& app, const Command&);
bool focused_session(const App& app, const Command&);
bool pane_exists(const App& app, const Command& c);
}  // namespace enabled

namespace labels {
// No payload to name: the title.
std::string none(const App&, const Command&);
}  // namespace labels

}  // namespace brisklane::app
