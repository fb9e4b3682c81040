#pragma once
// The compare page. The records are the least the workspace reads until
// the compare page is built.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/text_editor.hpp"

namespace brisklane::app {

struct WorktreeChoice {
  std::optional<std::filesystem::path> folder;
};
struct CompareResult {
  std::uint64_t generation = 0;
};
struct FileComparison {
  std::filesystem::path a;
  std::filesystem::path b;
  std::string file;
};

struct CompareState {
  bool open = false;
  bool busy = false;
  std::uint64_t generation = 0;
  std::optional<CompareResult> result;
  TextEditor prompt;
};

struct PendingTestCommand {
  std::uint64_t pane_id = 0;
  std::string command;
};

struct CompareSlice {
  CompareState compare;
  std::vector<PendingTestCommand> pending_test_commands;
};

}  // namespace brisklane::app
