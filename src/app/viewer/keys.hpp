#pragma once
// The file viewer's keys, while it is shown and focused.

#include <cstdint>
#include <optional>

#include "app/keys.hpp"

namespace brisklane::app {

// What a key asks of the file viewer when the viewer has the keys.
struct ViewerKeyAction {
  enum class Kind : std::uint8_t {
    Scroll,  // `lines`, positive towards the top of the file
    FindNext,
    FindPrevious,
    Escape,
    CopySelection,
    OpenFind,
    SelectAll,
  };
  Kind kind = Kind::Scroll;
  std::int32_t lines = 0;
  friend bool operator==(const ViewerKeyAction&, const ViewerKeyAction&) = default;
};
// Far enough to reach either end of any file.
inline constexpr std::int32_t kViewerScrollToEnd = 1073741823;
// Rows assumed before the viewer canvas reports its own.
inline constexpr std::uint64_t kViewerDefaultRows = 30;
// `visible_rows` is the active file's row count (kViewerDefaultRows when no
// file is open); a page is one row less.
std::optional<ViewerKeyAction> viewer_key(const msg::KeyEvent& key, std::uint64_t visible_rows);

bool viewer_find_has_escape(const App& app);
KeyResult viewer_find_key(ViewerSlice& self, const App& app, const msg::KeyEvent& key);
bool viewer_has_keys(const App& app);
KeyResult viewer_owner_key(ViewerSlice& self, const App& app, const msg::KeyEvent& key);

}  // namespace brisklane::app
