#pragma once
// The fixed list of commands the palette, the key-map parser and the
// shortcuts overlay walk, and the list of commands a key can be bound to.
// Titles, categories and rules are the command table's.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "app/command.hpp"

namespace brisklane::app {

// The 71 payload-free commands of the registry, in registry order.
inline constexpr std::size_t kRegistrySize = 71;
std::span<const Command, kRegistrySize> command_registry();

// Every command a [keys] line may name: the registry, then command_palette,
// the five themes, new_tab_with_shell_1..9, select_tab_1..9 and the four agent
// starts. Commands that act on one chosen item are not bindable.
std::span<const Command> bindable_commands();

}  // namespace brisklane::app
