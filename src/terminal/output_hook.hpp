#pragma once
// The output hook runs on a session's parser thread over every chunk the
// shell writes, before the emulator parses it. It only watches: it finds the
// OSC reports of the current folder, prompt and command marks, prompt links
// and program status, records them in the shared state, answers status
// queries and tells the application when the folder or the status changed.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/events.hpp"
#include "terminal/reports.hpp"
#include "terminal/shared_state.hpp"

namespace brisklane::terminal {

// Whether a reported folder may become the pane's folder: a local path that
// names an existing directory.
using FolderCheck = std::function<bool(const std::string& path)>;
bool is_local_directory(const std::string& path);

class OutputHook {
 public:
  OutputHook(SharedSessionHandle shared, std::shared_ptr<SessionEventProxy> proxy,
             std::string local_host = local_host_name(), FolderCheck folder_check = {});

  // One chunk just read, in order. Takes the state lock for the scan only;
  // replies and events go out after it is released.
  void on_chunk(std::string_view bytes);

  OscScanState scan_state() const { return scanner_.state(); }
  const std::optional<std::string>& last_folder() const { return last_folder_; }

 private:
  // One complete payload, with the state lock held.
  void osc_hook(std::string_view payload, SharedSessionState& state);

  SharedSessionHandle shared_;
  std::shared_ptr<SessionEventProxy> proxy_;
  std::string local_host_;
  FolderCheck folder_check_;
  OscScanner scanner_;
  std::optional<std::string> last_folder_;

  // Per chunk.
  std::optional<std::string> pending_folder_;
  bool status_changed_ = false;
  std::size_t queries_ = 0;
};

}  // namespace brisklane::terminal
