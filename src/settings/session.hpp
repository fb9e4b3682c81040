#pragma once
// The session file: the open tabs with their split layouts (shell and folder
// of every pane), the active tab, the viewer's files and the prompt studio
// placement. It never holds terminal output or commands.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace brisklane::settings {

inline constexpr std::size_t kSessionMaxTabs = 32;
inline constexpr std::size_t kSessionMaxViewerFiles = 32;
inline constexpr std::size_t kSessionMaxPanesPerTab = 16;
inline constexpr std::size_t kSessionMaxDepth = 16;
inline constexpr float kSplitRatioMin = 0.1f;
inline constexpr float kSplitRatioMax = 0.9f;

// Deep-copying owner of one heap value, so that layout trees are plain values.
template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  bool operator==(const Box& o) const { return *p_ == *o.p_; }

 private:
  std::unique_ptr<T> p_;
};

struct LayoutNode {
  struct Split {
    Box<LayoutNode> first;  // left of or above `second`
    Box<LayoutNode> second;
    float ratio = 0.5f;  // share of `first`, 0.1 to 0.9 after reading
    bool right = true;   // true: side by side ("right"); false: stacked ("down")
    bool operator==(const Split&) const = default;
  };
  struct Pane {
    std::string shell;                         // display name of the pane's shell
    std::optional<std::filesystem::path> cwd;  // the pane's folder, when known
    bool operator==(const Pane&) const = default;
  };

  // A pane comes first so that a default node is an empty pane, not an
  // endless chain of splits.
  std::variant<Pane, Split> node;

  static LayoutNode pane(std::string shell, std::optional<std::filesystem::path> cwd = {}) {
    return LayoutNode{Pane{std::move(shell), std::move(cwd)}};
  }
  static LayoutNode split(bool right, float ratio, LayoutNode first, LayoutNode second) {
    return LayoutNode{Split{std::move(first), std::move(second), ratio, right}};
  }
  bool is_pane() const { return std::holds_alternative<Pane>(node); }
  const Split* as_split() const { return std::get_if<Split>(&node); }
  const Pane* as_pane() const { return std::get_if<Pane>(&node); }

  bool operator==(const LayoutNode&) const = default;
};

struct SavedSession {
  std::vector<LayoutNode> tabs;  // root node of each tab, in tab order
  std::vector<std::filesystem::path> viewer_files;
  std::size_t active = 0;
  bool prompt_studio_docked = false;

  bool operator==(const SavedSession&) const = default;
};

// session.toml next to the settings file; none when the settings path has no
// parent folder.
std::optional<std::filesystem::path> session_path(const std::filesystem::path& settings_path);

// Never fails: anything unusable gives the empty session, a dropped tab or a
// dropped value.
SavedSession read_session(const std::filesystem::path& path);
SavedSession parse_session(std::string_view text);

// A read that also says why a file that exists gave nothing: it could not be
// read, is over kFileSizeLimit, is not UTF-8 or not TOML, or no tab in it
// survived. A missing file, and a file that lists no tabs on purpose
// (`tab = []`, as written for a session without tabs), are no failure.
struct SessionLoad {
  SavedSession session;
  std::optional<std::string> unreadable;  // one line: why the file gave nothing
  // Set when `unreadable`: where the file was moved aside to (see
  // load_session_for_restore), or the error that kept it in place.
  std::optional<std::filesystem::path> kept_as;
  std::optional<std::string> keep_error;
};
SessionLoad load_session(const std::filesystem::path& path);

// load_session, and when the file exists but cannot be used, moves it to
// `<name>.bad` beside it (replacing an older one), so that the next save
// cannot destroy a layout the user may still want.
SessionLoad load_session_for_restore(const std::filesystem::path& path);

// The full file text: the fixed header, then the TOML document.
std::string session_text(const SavedSession& session);

// Replaces the file atomically: a unique temporary file in the same folder,
// written, flushed and synced, then renamed over the session file. On failure
// the old file is untouched and the temporary file removed.
base::Status write_session(const std::filesystem::path& path, const SavedSession& session);

}  // namespace brisklane::settings
