/*
 * Gathers the git heads of the agents' folders and a rolling CPU history for each agent pane. For
 * the heads, start_branch_job collects the folders from the application state and hands them to a
 * job, which answers with a message; branch_read_busy keeps a second read from starting meanwhile.
 * The CPU history needs no job: record_process_history writes a sample's readings straight into
 * the slice.
 */
#include "app/agents/mission_jobs.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "app/agents/handlers.hpp"
#include "base/utf8.hpp"
#include "fs/local_path.hpp"
#include "fs/path_equal.hpp"
#include "log/log.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::agents";

bool runs_local_agent(const TerminalPane& pane) {
  return pane.agent != AgentKind::None && pane.profile.kind != ProgramKind::Remote;
}

}  // namespace

std::vector<std::filesystem::path> agent_folders(const App& app) {
  std::vector<std::filesystem::path> folders;
  for (const auto& [id, pane] : app.terminals) {
    if (!runs_local_agent(pane)) continue;
    // The same preference as in mission_cards, so that a head read here can be matched to its card
    // by folder.
    const auto& folder = pane.reported_folder ? pane.reported_folder : pane.start_folder;
    if (!folder || !folder->is_absolute() || !base::is_valid_utf8(folder->native())) continue;
    folders.push_back(*folder);
  }
  // std::unique drops only neighbours, so equal folders must be brought together first: /a, /b, /a
  // sorts to /a, /a, /b and ends as /a, /b.
  std::stable_sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
    return fs::path_components(a) < fs::path_components(b);
  });
  folders.erase(std::unique(folders.begin(), folders.end(),
                            [](const auto& a, const auto& b) { return fs::paths_equal(a, b); }),
                folders.end());
  return folders;
}

std::vector<FolderHead> read_folder_heads(const std::vector<std::filesystem::path>& folders) {
  std::vector<FolderHead> heads;
  heads.reserve(folders.size());
  for (const std::filesystem::path& folder : folders) {
    FolderHead h{folder, std::nullopt};
    // A folder that isn't local still gets its entry, with an empty head and without a call into
    // git.
    if (fs::is_local_path(folder)) h.head = git::current_branch(folder);
    heads.push_back(std::move(h));
  }
  return heads;
}

Task start_branch_job(AgentsSlice& self, const App& app) {
  if (self.agents.branch_read_busy) return Task::none();
  std::vector<std::filesystem::path> folders = agent_folders(app);
  if (folders.empty()) return Task::none();
  // Set before the job is handed back, so another call returns no task for as long as the flag
  // stays set.
  self.agents.branch_read_busy = true;
  // The job owns its folder list and so needs nothing from the application state while it runs.
  return Task::job(
      [folders = std::move(folders)]() -> Message {
        return msg::BranchesRead{read_folder_heads(folders)};
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "reading the agents' git heads failed: {}", what);
        return msg::TaskFailed{kBranchReadJob};
      });
}

void record_process_history(AgentsSlice& self, const App& app, const SystemSample& sample) {
  std::unordered_set<std::uint64_t> measured;
  for (const auto& [id, pane] : app.terminals) {
    if (pane.agent == AgentKind::None || !pane.session || !pane.session->pid) continue;
    const std::uint32_t pid = *pane.session->pid;
    // Marked before the sample is searched: a pane whose process is absent from this sample, or
    // has no CPU value yet, keeps its history and just gains no reading.
    measured.insert(id);
    auto tree = sample.process_trees.find(pid);
    if (tree == sample.process_trees.end() || !tree->second.cpu_percent) continue;
    PaneHistory& history = self.agents.cpu_histories[id];
    // Readings of pid 100 are thrown away once the pane runs pid 200, so one line never mixes two
    // processes.
    if (history.pid != pid) history = PaneHistory{pid, {}};
    history.readings.push_back(*tree->second.cpu_percent);
    while (history.readings.size() > kPaneHistoryLimit) history.readings.pop_front();
  }
  std::erase_if(self.agents.cpu_histories,
                [&](const auto& entry) { return !measured.contains(entry.first); });
}

}  // namespace brisklane::app
