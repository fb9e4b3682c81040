/*
 * Turns the per-kind places of kRegistryPlaces around at compile time, from kind-to-place into an
 * array indexed by place. A static_assert checks the places first, so the array has no gaps or
 * clashes. The bindable list starts from that array and adds commands that carry a payload; it is
 * built on first use.
 */
#include "app/registry.hpp"

#include <vector>

#include "settings/theme_id.hpp"

namespace brisklane::app {

namespace {

using K = CommandKind;

// The command that takes slot `slot` of a kind's registry places.
constexpr Command registry_command(CommandKind kind, std::size_t slot) {
  Command c(kind);
  c.choice = static_cast<std::uint8_t>(slot);
  return c;
}

// Every place 0..size-1 taken exactly once; a payload-free command takes one,
// and only a kind whose entries differ by the choice byte (focus_pane's
// directions) takes several.
constexpr bool places_are_a_permutation() {
  // Range and duplicate checks are enough: the counts add up to kRegistrySize, so distinct places
  // below it leave no gap. With places 0, 1, 1 the third finds taken[1] already 1 and fails.
  std::array<int, kRegistrySize> taken{};
  for (std::size_t k = 0; k < kCommandKindCount; ++k) {
    const RegistryPlaces& p = kRegistryPlaces[k];
    const PayloadKind payload = payload_kind(static_cast<CommandKind>(k));
    const bool fits = p.count == 0 ||
                      (p.count == 1 ? payload == PayloadKind::None : payload == PayloadKind::Byte);
    if (!fits) return false;
    for (std::size_t slot = 0; slot < p.count; ++slot) {
      if (p.at[slot] >= kRegistrySize || taken[p.at[slot]]++ != 0) return false;
    }
  }
  return true;
}
static_assert(places_are_a_permutation(),
              "registry places: 0..n-1, each once, one per command or choice byte");

constexpr std::array<Command, kRegistrySize> kRegistry = [] {
  std::array<Command, kRegistrySize> out{};
  for (std::size_t k = 0; k < kCommandKindCount; ++k) {
    const RegistryPlaces& p = kRegistryPlaces[k];
    for (std::size_t slot = 0; slot < p.count; ++slot)
      out[p.at[slot]] = registry_command(static_cast<CommandKind>(k), slot);
  }
  return out;
}();

std::vector<Command> make_bindable() {
  std::vector<Command> out(kRegistry.begin(), kRegistry.end());
  out.push_back(Command(K::CommandPalette));
  for (auto id : settings::kAllThemes) out.push_back(Command::theme(id));
  // Indexes are zero-based while the key names count from 1, so index 0 is new_tab_with_shell_1.
  for (std::size_t i = 0; i < 9; ++i) out.push_back(Command::new_tab_with_shell(i));
  for (std::size_t i = 0; i < 9; ++i) out.push_back(Command::select_tab(i));
  out.push_back(Command::start_agent(kAgentClaude, false));
  out.push_back(Command::start_agent(kAgentClaude, true));
  out.push_back(Command::start_agent(kAgentCodex, false));
  out.push_back(Command::start_agent(kAgentCodex, true));
  return out;
}

}  // namespace

std::span<const Command, kRegistrySize> command_registry() {
  return kRegistry;
}

std::span<const Command> bindable_commands() {
  // Never changed after it is built, so returned spans stay valid.
  static const std::vector<Command> list = make_bindable();
  return list;
}

}  // namespace brisklane::app
