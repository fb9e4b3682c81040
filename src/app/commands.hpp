#pragma once
// The command registry: titles and categories of every command, the fixed
// list the palette, the key-map parser and the shortcuts overlay walk, and the
// list of commands a key can be bound to.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "app/command.hpp"

namespace brisklane::app {

struct App;

// The web site the `website` command opens; its domain is in the title.
inline constexpr std::string_view kWebsiteDomain = "brisklane.dev";
inline constexpr std::string_view kWebsiteUrl = "https://brisklane.dev";

// The fixed human name of a command. For focus_pane the name of its
// direction; every other payload is ignored.
std::string_view command_title(const Command& command);

// One of "View", "Tab", "Pane", "Terminal", "AI", "Edit", "Explorer",
// "Viewer", "Help", "Settings", "Git", "Docker", "App".
std::string_view command_category(const Command& command);

// "Claude Code" or "Codex" for the agent byte of start_agent.
std::string_view agent_display_name(std::uint8_t agent);

// The 71 payload-free commands of the registry, in registry order.
inline constexpr std::size_t kRegistrySize = 71;
std::span<const Command, kRegistrySize> command_registry();

// Every command a [keys] line may name: the registry, then command_palette,
// the five themes, new_tab_with_shell_1..9, select_tab_1..9 and the four agent
// starts. Commands that act on one chosen item are not bindable.
std::span<const Command> bindable_commands();

// What a menu item or palette row shows for the command: the title, with
// the payload filled in where the command names a shell, host, agent, pane,
// container or theme (a payload that names nothing gives the title).
std::string command_label(const App& app, const Command& command);

// Whether the command can run now. Reads the state only. Menus, the palette
// and key bindings run only enabled commands.
bool command_enabled(const App& app, const Command& command);

}  // namespace brisklane::app
