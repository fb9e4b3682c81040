#pragma once
// The user commands: every action that can be bound to a key, chosen from a
// menu or picked in the palette is one Command value, a kind plus at most one
// payload. What each kind is and does is its row of the command table.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/theme_id.hpp"

namespace brisklane::app {

// The kinds, numbered from 0 in the order of the command table.
enum class CommandKind : std::uint8_t {
#define BRISKLANE_COMMAND(kind, ...) kind,
#include "app/command_table.inc"
#undef BRISKLANE_COMMAND
};

inline constexpr std::size_t kCommandKindCount = 0
#define BRISKLANE_COMMAND(...) +1
#include "app/command_table.inc"
#undef BRISKLANE_COMMAND
    ;

// Direction byte of FocusPane.
enum class PaneDirection : std::uint8_t { Left = 0, Right = 1, Up = 2, Down = 3 };

// Agent byte of StartAgent: 0 claude, 1 codex.
inline constexpr std::uint8_t kAgentClaude = 0;
inline constexpr std::uint8_t kAgentCodex = 1;

// Which payload a kind carries.
enum class PayloadKind : std::uint8_t {
  None,
  Index,  // shell, host or tab index (0-based)
  Key,    // pane id, worktree key, container key (64-bit)
  Byte,   // direction or theme byte
  Agent,  // agent byte + split flag
};

constexpr PayloadKind payload_kind(CommandKind kind) {
  constexpr PayloadKind kPayloads[] = {
#define BRISKLANE_COMMAND(kind, id, title, category, payload, ...) PayloadKind::payload,
#include "app/command_table.inc"
#undef BRISKLANE_COMMAND
  };
  const auto i = static_cast<std::size_t>(kind);
  return i < kCommandKindCount ? kPayloads[i] : PayloadKind::None;
}

// A small plain value. Build it with the named constructors so that fields a
// kind does not use stay zero; equality compares only the payload the kind
// carries anyway.
struct Command {
  CommandKind kind = CommandKind::CommandPalette;
  // The item the command acts on: a shell, ssh host or tab index (Index
  // payload), or a pane id, worktree key or container key (Key payload).
  std::uint64_t target = 0;
  // Which of the kind's fixed variants: the pane direction, the theme or the
  // agent (Byte and Agent payloads).
  std::uint8_t choice = 0;
  bool split = false;  // StartAgent only

  constexpr Command() = default;
  constexpr explicit Command(CommandKind k) : kind(k) {}

  static constexpr Command new_tab_with_shell(std::size_t shell_index) {
    return with_target(CommandKind::NewTabWithShell, shell_index);
  }
  static constexpr Command new_ssh_tab(std::size_t host_index) {
    return with_target(CommandKind::NewSshTab, host_index);
  }
  static constexpr Command select_tab(std::size_t tab_index) {
    return with_target(CommandKind::SelectTab, tab_index);
  }
  static constexpr Command close_tab_at(std::size_t tab_index) {
    return with_target(CommandKind::CloseTabAt, tab_index);
  }
  static constexpr Command focus_pane(PaneDirection d) {
    return with_choice(CommandKind::FocusPane, static_cast<std::uint8_t>(d));
  }
  static constexpr Command start_agent(std::uint8_t agent, bool split_pane) {
    Command c(CommandKind::StartAgent);
    c.choice = agent;
    c.split = split_pane;
    return c;
  }
  static constexpr Command theme(settings::ThemeId id) {
    return with_choice(CommandKind::Theme, static_cast<std::uint8_t>(id));
  }
  // Pane commands: GoToTerminal, TerminalFolder, TerminalGit, StopTerminal.
  // Worktree commands: RemoveWorktree, WorktreeTerminal.
  // Container commands: DockerShell, DockerLogs, DockerStart, DockerStop.
  static constexpr Command with_key(CommandKind k, std::uint64_t key) {
    return with_target(k, key);
  }

  // Typed views of the payload.
  constexpr std::size_t index() const { return static_cast<std::size_t>(target); }
  constexpr std::uint64_t key() const { return target; }
  constexpr PaneDirection direction() const { return static_cast<PaneDirection>(choice); }
  constexpr std::uint8_t agent() const { return choice; }
  constexpr settings::ThemeId theme_id() const { return static_cast<settings::ThemeId>(choice); }

  friend constexpr bool operator==(const Command& a, const Command& b) {
    if (a.kind != b.kind) return false;
    switch (payload_kind(a.kind)) {
      case PayloadKind::None:
        return true;
      case PayloadKind::Index:
      case PayloadKind::Key:
        return a.target == b.target;
      case PayloadKind::Byte:
        return a.choice == b.choice;
      case PayloadKind::Agent:
        return a.choice == b.choice && a.split == b.split;
    }
    return false;
  }

 private:
  static constexpr Command with_target(CommandKind k, std::uint64_t v) {
    Command c(k);
    c.target = v;
    return c;
  }
  static constexpr Command with_choice(CommandKind k, std::uint8_t b) {
    Command c(k);
    c.choice = b;
    return c;
  }
};

// The id text: the command's name in the [keys] table and in tests. Numbered
// ids count from 1 (`select_tab_1` is tab index 0). Kinds whose payload names
// one chosen item (ssh host, pane, worktree, container, close_tab_at) have one
// id for every payload.
std::string command_id(const Command& command);

// The command an id names, exactly as `command_id` writes it (case matters).
// For the one-id-for-all-payload kinds the payload is zero.
std::optional<Command> command_from_id(std::string_view id);

// 64-bit FNV-1a hash of a container's id text: the key container commands carry.
constexpr std::uint64_t container_key(std::string_view container_id) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : container_id) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace brisklane::app
