/*
 * Watches shell output for reports, updating the shared state while it scans and acting on the
 * findings afterwards. The scanner hands each payload to osc_hook, which records marks and status
 * at once but only notes folders and queries in per-chunk members. on_chunk then replies, checks
 * the folder and sends events without the state lock.
 */
#include "terminal/output_hook.hpp"

#include <filesystem>
#include <system_error>
#include <type_traits>

#include "fs/local_path.hpp"

namespace brisklane::terminal {

bool is_local_directory(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p(path);
  if (!p.is_absolute() || !fs::is_local_path(p)) return false;
  // The error_code overload answers false for a missing or unreadable path instead of throwing on
  // the parser thread.
  return std::filesystem::is_directory(p, ec);
}

OutputHook::OutputHook(SharedSessionHandle shared, std::shared_ptr<SessionEventProxy> proxy,
                       std::string local_host, FolderCheck folder_check)
    : shared_(std::move(shared)),
      proxy_(std::move(proxy)),
      local_host_(std::move(local_host)),
      folder_check_(folder_check ? std::move(folder_check) : FolderCheck(is_local_directory)) {}

void OutputHook::on_chunk(std::string_view bytes) {
  pending_folder_.reset();
  status_changed_ = false;
  queries_ = 0;
  {
    std::lock_guard lock(shared_->mutex);
    SharedSessionState& state = shared_->state;
    scanner_.scan(bytes, [&](std::string_view payload) { osc_hook(payload, state); });
  }
  if (queries_ > 0) proxy_->write_to_pty(kStatusQueryReply);
  if (status_changed_) proxy_->send(SessionEvent{SessionEvent::StatusChanged{}});
  // Only the last folder reported in a chunk gets here, and a repeat of the current one sends no
  // event. A rejected folder is not remembered, so a later report checks it again.
  if (pending_folder_ && pending_folder_ != last_folder_) {
    if (folder_check_(*pending_folder_)) {
      last_folder_ = *pending_folder_;
      proxy_->send(SessionEvent{SessionEvent::Cwd{*pending_folder_}});
    }
  }
  pending_folder_.reset();
}

void OutputHook::osc_hook(std::string_view payload, SharedSessionState& state) {
  auto report = classify_osc_payload(payload, local_host_);
  if (!report) return;
  std::visit(
      [&](auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, FolderReport>) {
          pending_folder_ = std::move(r.path);
        } else if constexpr (std::is_same_v<R, PromptMark>) {
          if (apply_prompt_mark(state, r)) status_changed_ = true;
        } else {
          if (std::holds_alternative<StatusQuery>(r)) {
            ++queries_;
          } else if (apply_agent_status(state.status, r)) {
            status_changed_ = true;
          }
        }
      },
      *report);
}

}  // namespace brisklane::terminal
