#pragma once
// What the output hook learns from a shell's output and the main thread
// reads: one record per prompt, whether the shell marks its commands and
// prompts, and the programs' own status entries. Shared between the reader
// thread and the main thread behind one mutex.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "terminal/reports.hpp"
#include "terminal/status.hpp"

namespace brisklane::terminal {

inline constexpr std::size_t kMaxCommandRecords = 1000;

enum class CommandState : std::uint8_t { AtPrompt, Running, Finished };

struct CommandRecord {
  std::optional<std::uint64_t> prompt_number;
  std::optional<std::string> command;
  CommandState state = CommandState::AtPrompt;
  std::optional<std::int32_t> exit_code;  // only for Finished

  bool operator==(const CommandRecord&) const = default;
};

struct SharedSessionState {
  std::deque<CommandRecord> commands;  // oldest first, at most kMaxCommandRecords
  bool command_marks_seen = false;
  bool prompt_links_seen = false;
  std::vector<AgentStatus> status;  // at most kMaxStatusEntries, latest last

  // A prompt start or a prompt link has arrived at some point.
  bool prompt_marks_seen() const { return prompt_links_seen || !commands.empty(); }
};

// Applies one mark to the records; answers whether the status list changed
// (a prompt start drops the unfinished status entries).
bool apply_prompt_mark(SharedSessionState& state, const PromptMark& mark);

// The state and its lock; the parser thread's hook and the main thread share it.
struct SharedSession {
  mutable std::mutex mutex;
  SharedSessionState state;
};
using SharedSessionHandle = std::shared_ptr<SharedSession>;

}  // namespace brisklane::terminal
