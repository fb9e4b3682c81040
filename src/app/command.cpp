/*
 * Translates commands to their id text and back. Both directions share the same name arrays, so an
 * id written by command_id reads back to an equal command as long as its payload is in range. Ids
 * that carry a payload are a prefix plus a number or a name; the rest are matched whole against
 * the table's ids.
 */
#include "app/command.hpp"

#include <array>
#include <charconv>

namespace brisklane::app {

namespace {

// Fixed id per kind; for kinds whose id carries the payload, the prefix.
constexpr std::array<std::string_view, kCommandKindCount> kIds = {
#define BRISKLANE_COMMAND(kind, id, ...) id,
#include "app/command_table.inc"
#undef BRISKLANE_COMMAND
};

// A position in these arrays is the payload byte itself and is cast to or from the enum, so the
// order must follow PaneDirection, ThemeId and the agent constants.
constexpr std::array<std::string_view, 4> kDirections = {"left", "right", "up", "down"};
constexpr std::array<std::string_view, 5> kThemes = {"midnight", "graphite", "arctic", "cyber",
                                                     "high_contrast"};
constexpr std::array<std::string_view, 2> kAgents = {"claude_code", "codex"};

// A 1-based decimal as `command_id` writes it: digits only, no leading zero.
std::optional<std::uint64_t> parse_ordinal(std::string_view text) {
  if (text.empty() || text.front() == '0') return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t n = 0;
  // The digits are already checked, so this mainly catches a number too large for 64 bits, which
  // gives none instead of a wrapped value.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
  return n;
}

}  // namespace

std::string command_id(const Command& command) {
  const auto kind_index = static_cast<std::size_t>(command.kind);
  if (kind_index >= kIds.size()) return {};
  std::string id(kIds[kind_index]);
  switch (command.kind) {
    case CommandKind::NewTabWithShell:
    case CommandKind::SelectTab:
      id += std::to_string(command.target + 1);
      break;
    case CommandKind::FocusPane:
      if (command.choice < kDirections.size()) id += kDirections[command.choice];
      break;
    case CommandKind::StartAgent:
      if (command.choice < kAgents.size()) id += kAgents[command.choice];
      if (command.split) id += "_split";
      break;
    case CommandKind::Theme:
      if (command.choice < kThemes.size()) id += kThemes[command.choice];
      break;
    default:
      break;
  }
  return id;
}

std::optional<Command> command_from_id(std::string_view id) {
  // Ids with the payload in them first: their prefixes are no fixed id.
  if (id.starts_with("new_tab_with_shell_")) {
    // 19 is the length of the prefix. "new_tab_with_shell_3" leaves "3" and gives index 2;
    // parse_ordinal refuses 0, so the subtraction cannot wrap.
    auto n = parse_ordinal(id.substr(19));
    if (!n) return std::nullopt;
    return Command::new_tab_with_shell(static_cast<std::size_t>(*n - 1));
  }
  if (id.starts_with("select_tab_")) {
    auto n = parse_ordinal(id.substr(11));
    if (!n) return std::nullopt;
    return Command::select_tab(static_cast<std::size_t>(*n - 1));
  }
  if (id.starts_with("focus_pane_")) {
    const auto rest = id.substr(11);
    for (std::size_t i = 0; i < kDirections.size(); ++i) {
      if (rest == kDirections[i]) return Command::focus_pane(static_cast<PaneDirection>(i));
    }
    return std::nullopt;
  }
  if (id.starts_with("theme_")) {
    const auto rest = id.substr(6);
    for (std::size_t i = 0; i < kThemes.size(); ++i) {
      if (rest == kThemes[i]) return Command::theme(static_cast<settings::ThemeId>(i));
    }
    return std::nullopt;
  }
  if (id.starts_with("start_")) {
    auto rest = id.substr(6);
    bool split = false;
    constexpr std::string_view kSplit = "_split";
    // The suffix comes off before the name is compared: "claude_code_split" becomes "claude_code"
    // with split set. The size test keeps a bare "_split" from turning into an empty name.
    if (rest.size() > kSplit.size() && rest.substr(rest.size() - kSplit.size()) == kSplit) {
      split = true;
      rest.remove_suffix(kSplit.size());
    }
    for (std::size_t i = 0; i < kAgents.size(); ++i) {
      if (rest == kAgents[i]) return Command::start_agent(static_cast<std::uint8_t>(i), split);
    }
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kIds.size(); ++i) {
    const auto kind = static_cast<CommandKind>(i);
    // For these kinds the table holds a bare prefix, so matching it here would accept an id
    // without its payload.
    switch (kind) {
      case CommandKind::NewTabWithShell:
      case CommandKind::SelectTab:
      case CommandKind::FocusPane:
      case CommandKind::StartAgent:
      case CommandKind::Theme:
        continue;
      default:
        break;
    }
    if (id == kIds[i]) return Command(kind);
  }
  return std::nullopt;
}

}  // namespace brisklane::app
