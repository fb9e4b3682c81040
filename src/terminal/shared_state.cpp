/*
 * Folds the marks found in a shell's output into command records, which go from AtPrompt to
 * Running to Finished. Only the newest record is advanced, and a mark that arrives in the wrong
 * state leaves it as it is.
 */
#include "terminal/shared_state.hpp"

#include <type_traits>

namespace brisklane::terminal {

bool apply_prompt_mark(SharedSessionState& state, const PromptMark& mark) {
  CommandRecord* newest = state.commands.empty() ? nullptr : &state.commands.back();
  bool status_changed = false;
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, PromptStart>) {
          status_changed = keep_finished_status(state.status);
          // Room is made before the push, so a prompt start at 1000 records drops the oldest and
          // the count stays at 1000.
          if (state.commands.size() >= kMaxCommandRecords) state.commands.pop_front();
          state.commands.push_back(CommandRecord{});
        } else if constexpr (std::is_same_v<M, CommandExecuted>) {
          state.command_marks_seen = true;
          if (newest && newest->state == CommandState::AtPrompt)
            newest->state = CommandState::Running;
        } else if constexpr (std::is_same_v<M, CommandFinished>) {
          // A finish mark with no command running is ignored, so a recorded exit code is not
          // overwritten by a second one.
          if (newest && newest->state == CommandState::Running) {
            newest->state = CommandState::Finished;
            newest->exit_code = m.exit_code;
          }
        } else if constexpr (std::is_same_v<M, CommandLine>) {
          if (newest && newest->state == CommandState::AtPrompt) newest->command = m.text;
        } else if constexpr (std::is_same_v<M, PromptLink>) {
          state.prompt_links_seen = true;
          if (newest && newest->state == CommandState::AtPrompt && !newest->prompt_number)
            newest->prompt_number = m.number;
        }
      },
      mark);
  return status_changed;
}

}  // namespace brisklane::terminal
