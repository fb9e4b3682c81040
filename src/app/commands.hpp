#pragma once
// The command registry: titles and categories of every command, the fixed
// list the palette, the key-map parser and the shortcuts overlay walk, and the
// list of commands a key can be bound to.

#include <array>
#include <span>
#include <string_view>

#include "app/command.hpp"

namespace brisklane::app {

// The web site the `website` command opens; its domain is in the title.
inline constexpr std::string_view kWebsiteDomain = "brisklane.dev";
inline constexpr std::string_view kWebsiteUrl = "https://brisklane.dev";

// The fixed human name of a command. For focus_pane the name of its
// direction; every other payload is ignored.
std::string_view command_title(const Command& command);

// One of "View", "Tab", "Pane", "Terminal", "AI", "Edit", "Explorer",
// "Viewer", "Help", "Settings", "Git", "Docker", "App".
std::string_view command_category(const Command& command);

// Display name of a theme ("Midnight", ..., "High Contrast").
std::string_view theme_display_name(settings::ThemeId id);

// "Claude Code" or "Codex" for the agent byte of start_agent.
std::string_view agent_display_name(std::uint8_t agent);

// The 71 payload-free commands of the registry, in registry order.
inline constexpr std::size_t kRegistrySize = 71;
std::span<const Command, kRegistrySize> command_registry();

// Every command a [keys] line may name: the registry, then command_palette,
// the five themes, new_tab_with_shell_1..9, select_tab_1..9 and the four agent
// starts. Commands that act on one chosen item are not bindable.
std::span<const Command> bindable_commands();

}  // namespace brisklane::app
