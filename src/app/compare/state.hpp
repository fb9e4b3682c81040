#pragma once
// The compare page: the last comparison of two worktrees, the choices of A
// and B, the side-by-side file, the test terminals and the prompt for both
// agents.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/compare.hpp"
#include "agents/compare_file.hpp"
#include "ui/text_editor.hpp"

namespace brisklane::app {

using CompareResult = agents::CompareResult;
using CompareFileResult = agents::CompareFileResult;

struct WorktreeChoice {
  std::optional<std::filesystem::path> folder;
};
using FileComparison = CompareFileResult;

struct SideBySideState {
  std::string file;
  // None while loading; shared with the frame's row list, which draws later.
  std::shared_ptr<const CompareFileResult> result;
};

struct TestTerminals {
  std::uint64_t pane_a = 0;
  std::optional<std::uint64_t> pane_b;
};

// What the page shows for one test terminal; gathered by the update side
// on each tick, since reading it takes the terminal's lock.
struct TestTerminalState {
  enum class Kind {
    NoTerminal,
    WaitingForPrompt,
    Ended,
    Ready,
    Running,
    Finished,
    NoCommandReports
  };
  Kind kind = Kind::NoTerminal;
  std::optional<std::string> command;
  std::optional<std::int32_t> exit_code;
  bool operator==(const TestTerminalState&) const = default;
};

struct CompareState {
  bool busy = false;  // a comparison is in flight
  std::uint64_t generation = 0;
  std::optional<std::filesystem::path> worktree_a;
  std::optional<std::filesystem::path> worktree_b;
  std::optional<CompareResult> result;
  std::optional<std::string> selected_file;
  std::optional<SideBySideState> side_by_side;
  // Raised for every side-by-side request: only the newest answer counts.
  std::uint64_t file_generation = 0;
  std::string test_command;
  bool test_command_edited = false;
  ui::TextEditorContent prompt;
  std::optional<TestTerminals> test_terminals;
  TestTerminalState test_state_a;
  TestTerminalState test_state_b;
};

struct PendingTestCommand {
  std::string command;
  std::chrono::steady_clock::time_point queued_at;
  std::uint64_t pane_id = 0;
};

struct CompareSlice {
  CompareState compare;
  std::vector<PendingTestCommand> pending_test_commands;
};

}  // namespace brisklane::app
