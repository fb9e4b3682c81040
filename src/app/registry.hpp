#pragma once
// The fixed list of commands the palette, the key-map parser and the
// shortcuts overlay walk, and the list of commands a key can be bound to.
// Each command's place in the list is a column of the command table; the
// list, its order and its size follow from that column.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/command.hpp"

namespace brisklane::app {

// The registry places of one command: one for a payload-free command, one
// per payload byte for focus_pane (slot i is the command with byte i), none
// for a command the registry leaves out.
struct RegistryPlaces {
  std::array<std::uint8_t, 4> at{};
  std::uint8_t count = 0;
};

namespace registry_column {
constexpr RegistryPlaces in_registry(auto... places) {
  static_assert(sizeof...(places) >= 1 && sizeof...(places) <= 4);
  return RegistryPlaces{{static_cast<std::uint8_t>(places)...}, sizeof...(places)};
}
inline constexpr RegistryPlaces not_in_registry{};
}  // namespace registry_column

inline constexpr std::array<RegistryPlaces, kCommandKindCount> kRegistryPlaces = {
#define BRISKLANE_COMMAND(kind, id, title, category, payload, places, ...) registry_column::places,
#include "app/command_table.inc"
#undef BRISKLANE_COMMAND
};

inline constexpr std::size_t kRegistrySize = [] {
  std::size_t n = 0;
  for (const RegistryPlaces& p : kRegistryPlaces) n += p.count;
  return n;
}();

// The payload-free commands (and the four focus_pane directions), in
// registry order.
std::span<const Command, kRegistrySize> command_registry();

// Every command a [keys] line may name: the registry, then command_palette,
// the five themes, new_tab_with_shell_1..9, select_tab_1..9 and the four agent
// starts. Commands that act on one chosen item are not bindable.
std::span<const Command> bindable_commands();

}  // namespace brisklane::app
