#pragma once
// The explorer's model: one root folder shown as a lazily listed tree. Every
// operation is synchronous and reads no file system; listings arrive from
// `list_folder` run elsewhere and are stored with `apply_listing`.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "explorer/listing.hpp"

namespace brisklane::explorer {

// Hash and equality of paths by components ("/a//b/" is "/a/b").
struct PathHash {
  std::size_t operator()(const std::filesystem::path& p) const;
};
struct PathEqual {
  bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const;
};

struct Loading {};
struct Loaded {
  FolderListing listing;
};
struct Failed {
  std::string text;
};
using FolderState = std::variant<Loading, Loaded, Failed>;

struct ExplorerTree {
  std::filesystem::path root;
  std::optional<std::filesystem::path> selected;
  std::unordered_set<std::filesystem::path, PathHash, PathEqual> expanded;
  std::unordered_map<std::filesystem::path, FolderState, PathHash, PathEqual> folders;
  bool show_hidden = false;
};

struct EntryRow {
  const FolderEntry* entry = nullptr;  // valid until the tree next changes
  std::size_t depth = 0;
  bool expanded = false;
};
struct PlaceholderRow {
  std::string text;
  std::size_t depth = 0;
};
using ExplorerRow = std::variant<EntryRow, PlaceholderRow>;

enum class ExplorerMove : std::uint8_t {
  Up,
  Down,
  PageUp,
  PageDown,
  Home,
  End,
  Left,
  Right,
  Enter
};

struct NoAction {};
struct ListFolder {
  std::filesystem::path folder;
};
struct OpenFile {
  std::filesystem::path file;
};
using ExplorerAction = std::variant<NoAction, ListFolder, OpenFile>;

// A tree of `start` with nothing listed yet; the caller lists the root.
ExplorerTree new_explorer_tree(std::filesystem::path start);
// Makes `folder` the root, forgetting every listing, expansion and the
// selection; gives the folder, which the caller must list.
std::filesystem::path set_root(ExplorerTree& tree, std::filesystem::path folder);
// Collapses an expanded folder (dropping its listings and those below it),
// else expands it; gives the folder back when it must be listed.
std::optional<std::filesystem::path> toggle_folder(ExplorerTree& tree,
                                                   const std::filesystem::path& folder);
std::optional<FolderState> insert_folder_state(ExplorerTree& tree, std::filesystem::path folder,
                                               FolderState state);
// Stores a listing result for the root or an expanded folder; drops others.
void apply_listing(ExplorerTree& tree, const std::filesystem::path& folder,
                   base::Result<FolderListing> result);
std::vector<ExplorerRow> explorer_rows(const ExplorerTree& tree);
ExplorerAction navigate_tree(ExplorerTree& tree, ExplorerMove move, std::size_t page_size);
void set_selection(ExplorerTree& tree, std::filesystem::path path);
const FolderEntry* selected_entry(const ExplorerTree& tree);
std::optional<std::size_t> selected_row_index(const ExplorerTree& tree);
void set_show_hidden(ExplorerTree& tree, bool show);
std::optional<std::filesystem::path> root_parent(const ExplorerTree& tree);
// The root and every expanded folder, in path order.
std::vector<std::filesystem::path> loaded_folders(const ExplorerTree& tree);
// The loaded folders whose listing succeeded, with the listing's time.
std::vector<WatchedFolder> watched_folders(const ExplorerTree& tree);

}  // namespace brisklane::explorer
