/*
 * Keeps the state of an expandable folder tree, flattens it into display rows and moves the
 * selection through them. A folder that needs reading is marked Loading and handed back by
 * `set_root`, `toggle_folder` or `navigate_tree`; the caller lists it and passes the result to
 * `apply_listing`. Rows are rebuilt from the tree on each request and point into its stored
 * listings, so they must not outlive a change to those folders. The root is not kept in
 * `expanded`, which is why several functions treat it separately.
 */
#include "explorer/tree.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "fs/path_equal.hpp"

namespace brisklane::explorer {
namespace {

// Null means no state is stored for the folder. The pointer leads into the tree and dies with that
// state.
const FolderState* state_of(const ExplorerTree& tree, const std::filesystem::path& folder) {
  auto it = tree.folders.find(folder);
  return it == tree.folders.end() ? nullptr : &it->second;
}

// Adds a folder's rows in display order, each open subfolder followed at once by its own rows one
// level deeper. `navigate_tree` relies on this order to find parents and children.
void add_rows(const ExplorerTree& tree, const std::filesystem::path& folder, std::size_t depth,
              std::vector<ExplorerRow>& rows) {
  const FolderState* state = state_of(tree, folder);
  if (state == nullptr || std::holds_alternative<Loading>(*state)) {
    rows.push_back(PlaceholderRow{"Loading…", depth});
    return;
  }
  if (const auto* failed = std::get_if<Failed>(state)) {
    rows.push_back(PlaceholderRow{"Cannot read: " + failed->text, depth});
    return;
  }
  const FolderListing& listing = std::get<Loaded>(*state).listing;
  bool any_shown = false;
  for (const FolderEntry& entry : listing.entries) {
    // Skipping a hidden folder also skips everything under it, even if it is expanded.
    if (entry.hidden && !tree.show_hidden) continue;
    any_shown = true;
    const bool open = entry.is_dir && tree.expanded.contains(entry.path);
    rows.push_back(EntryRow{&entry, depth, open});
    if (open) add_rows(tree, entry.path, depth + 1, rows);
  }
  // Comes before the empty texts: when entries were cut off, nobody can say that the rest are all
  // hidden.
  if (listing.not_shown > 0) {
    rows.push_back(
        PlaceholderRow{"… " + std::to_string(listing.not_shown) + " more not shown", depth});
  } else if (!any_shown) {
    rows.push_back(
        PlaceholderRow{listing.entries.empty() ? "Empty folder" : "Only hidden items", depth});
  }
}

// Drops the placeholders, so the selection can only land on real entries. The copied rows stay
// usable because their pointers lead into the tree, not into the temporary list.
std::vector<EntryRow> entry_rows(const ExplorerTree& tree) {
  std::vector<EntryRow> out;
  for (ExplorerRow& row : explorer_rows(tree)) {
    if (auto* e = std::get_if<EntryRow>(&row)) out.push_back(*e);
  }
  return out;
}

std::optional<std::size_t> find_selected(const ExplorerTree& tree,
                                         const std::vector<EntryRow>& rows) {
  if (!tree.selected) return std::nullopt;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (fs::paths_equal(rows[i].entry->path, *tree.selected)) return i;
  }
  return std::nullopt;
}

}  // namespace

// Paths that `PathEqual` calls equal must hash alike, or lookups would miss them; hence the hash
// is built from components and not from the raw text. The shifts make the order of components
// count.
std::size_t PathHash::operator()(const std::filesystem::path& p) const {
  std::size_t h = 0;
  for (const std::string& c : fs::path_components(p)) {
    h ^= std::hash<std::string>{}(c) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  }
  return h;
}

bool PathEqual::operator()(const std::filesystem::path& a, const std::filesystem::path& b) const {
  return fs::paths_equal(a, b);
}

ExplorerTree new_explorer_tree(std::filesystem::path start) {
  ExplorerTree tree;
  set_root(tree, std::move(start));
  return tree;
}

// Forgets all expansion, stored listings and the selection, but leaves `show_hidden` as it was.
// The returned root is the folder the caller has to list next.
std::filesystem::path set_root(ExplorerTree& tree, std::filesystem::path folder) {
  tree.root = std::move(folder);
  tree.expanded.clear();
  tree.folders.clear();
  tree.selected.reset();
  tree.folders.emplace(tree.root, Loading{});
  return tree.root;
}

std::optional<std::filesystem::path> toggle_folder(ExplorerTree& tree,
                                                   const std::filesystem::path& folder) {
  if (tree.expanded.contains(folder)) {
    // Collapsing also forgets the listings and expansion below the folder, so opening it again
    // asks for a fresh read and shows its subfolders closed.
    std::erase_if(tree.folders,
                  [&](const auto& kv) { return fs::path_starts_with(kv.first, folder); });
    std::erase_if(tree.expanded, [&](const auto& p) { return fs::path_starts_with(p, folder); });
    return std::nullopt;
  }
  tree.expanded.insert(folder);
  // A state is already stored, as it is for the root, so there is nothing to request.
  if (tree.folders.contains(folder)) return std::nullopt;
  tree.folders.emplace(folder, Loading{});
  return folder;
}

// Returns the state that was replaced, or none when the folder had no state before.
std::optional<FolderState> insert_folder_state(ExplorerTree& tree, std::filesystem::path folder,
                                               FolderState state) {
  std::optional<FolderState> old;
  if (auto it = tree.folders.find(folder); it != tree.folders.end()) {
    old = std::move(it->second);
    it->second = std::move(state);
    return old;
  }
  tree.folders.emplace(std::move(folder), std::move(state));
  return old;
}

void apply_listing(ExplorerTree& tree, const std::filesystem::path& folder,
                   base::Result<FolderListing> result) {
  // Drops a late result whose folder was collapsed, or left behind by a new root, while it was
  // being read. Storing it would leave a state for a folder that is not open.
  if (!fs::paths_equal(folder, tree.root) && !tree.expanded.contains(folder)) return;
  if (result.ok()) {
    insert_folder_state(tree, folder, Loaded{std::move(result).value()});
  } else {
    insert_folder_state(tree, folder, Failed{result.error()});
  }
}

std::vector<ExplorerRow> explorer_rows(const ExplorerTree& tree) {
  std::vector<ExplorerRow> rows;
  add_rows(tree, tree.root, 0, rows);
  return rows;
}

ExplorerAction navigate_tree(ExplorerTree& tree, ExplorerMove move, std::size_t page_size) {
  const std::vector<EntryRow> rows = entry_rows(tree);
  const std::size_t n = rows.size();
  if (n == 0) return NoAction{};
  const auto select = [&](std::size_t i) { tree.selected = rows[i].entry->path; };
  const std::optional<std::size_t> at = find_selected(tree, rows);
  // Without a visible selection, a key only picks a row: the last for End, the first for any
  // other, Enter included.
  if (!at) {
    select(move == ExplorerMove::End ? n - 1 : 0);
    return NoAction{};
  }
  const std::size_t j = *at;
  const std::size_t last = n - 1;
  // A page size of zero would leave the page keys without effect, so it counts as one.
  const std::size_t p = page_size == 0 ? 1 : page_size;
  const EntryRow& row = rows[j];
  const bool is_dir = row.entry->is_dir;
  switch (move) {
    case ExplorerMove::Up:
      select(j == 0 ? 0 : j - 1);
      break;
    case ExplorerMove::Down:
      select(std::min(j + 1, last));
      break;
    case ExplorerMove::PageUp:
      // Compares before subtracting because the indexes are unsigned: from row 3 with a page of 10
      // the result is 0, not a wrapped number.
      select(j < p ? 0 : j - p);
      break;
    case ExplorerMove::PageDown:
      // With 20 rows, row 15 and a page of 10, only 4 rows remain below, so the last row, 19, is
      // chosen.
      select(last - j < p ? last : j + p);
      break;
    case ExplorerMove::Home:
      select(0);
      break;
    case ExplorerMove::End:
      select(last);
      break;
    case ExplorerMove::Left:
      if (is_dir && row.expanded) {
        // The path belongs to the parent's listing, which the collapse leaves alone, so the
        // reference stays valid throughout.
        toggle_folder(tree, row.entry->path);
        break;
      }
      if (row.depth == 0) break;
      // The nearest earlier row one level up is the parent, since children directly follow their
      // folder.
      for (std::size_t k = j; k-- > 0;) {
        if (rows[k].depth + 1 == row.depth) {
          select(k);
          break;
        }
      }
      break;
    case ExplorerMove::Right:
      if (!is_dir) break;
      if (!row.expanded) {
        const std::filesystem::path folder = row.entry->path;
        if (auto list = toggle_folder(tree, folder)) return ListFolder{std::move(*list)};
        break;
      }
      // Steps into the folder only if an entry of it is shown. One that is loading, empty or
      // unreadable has just a placeholder, which is not among these rows.
      if (j + 1 <= last && rows[j + 1].depth == row.depth + 1) select(j + 1);
      break;
    case ExplorerMove::Enter:
      if (is_dir) {
        const std::filesystem::path folder = row.entry->path;
        if (auto list = toggle_folder(tree, folder)) return ListFolder{std::move(*list)};
        break;
      }
      return OpenFile{row.entry->path};
  }
  return NoAction{};
}

void set_selection(ExplorerTree& tree, std::filesystem::path path) {
  tree.selected = std::move(path);
}

// Searches the stored listings and not the rows, so it also finds an entry that is currently
// hidden. The pointer is valid until that listing is replaced or erased.
const FolderEntry* selected_entry(const ExplorerTree& tree) {
  if (!tree.selected) return nullptr;
  for (const auto& [folder, state] : tree.folders) {
    const auto* loaded = std::get_if<Loaded>(&state);
    if (loaded == nullptr) continue;
    for (const FolderEntry& e : loaded->listing.entries) {
      if (fs::paths_equal(e.path, *tree.selected)) return &e;
    }
  }
  return nullptr;
}

// Counts placeholders, unlike the indexes in `navigate_tree`: if the first entry is an open folder
// still loading, the second entry has index 2 here and 1 there.
std::optional<std::size_t> selected_row_index(const ExplorerTree& tree) {
  if (!tree.selected) return std::nullopt;
  const std::vector<ExplorerRow> rows = explorer_rows(tree);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto* e = std::get_if<EntryRow>(&rows[i]);
    if (e && fs::paths_equal(e->entry->path, *tree.selected)) return i;
  }
  return std::nullopt;
}

void set_show_hidden(ExplorerTree& tree, bool show) {
  tree.show_hidden = show;
  if (show || !tree.selected) return;
  // Hiding may remove the selected row, or a hidden folder above it; a selection without a row is
  // cleared.
  if (!find_selected(tree, entry_rows(tree))) tree.selected.reset();
}

std::optional<std::filesystem::path> root_parent(const ExplorerTree& tree) {
  const std::vector<std::string> names = fs::path_components(tree.root);
  if (names.size() < 2) return std::nullopt;
  std::filesystem::path parent;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) parent /= names[i];
  return parent;
}

// Gives the root and the expanded folders whatever their state. Sorting by component lists puts a
// folder directly before its contents: "a", "a/b", "a-b", where plain text order would put "a-b"
// before "a/b".
std::vector<std::filesystem::path> loaded_folders(const ExplorerTree& tree) {
  std::vector<std::filesystem::path> out;
  out.push_back(tree.root);
  out.insert(out.end(), tree.expanded.begin(), tree.expanded.end());
  std::vector<std::pair<std::vector<std::string>, std::size_t>> keys;
  keys.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) keys.emplace_back(fs::path_components(out[i]), i);
  std::sort(keys.begin(), keys.end());
  std::vector<std::filesystem::path> sorted;
  sorted.reserve(out.size());
  for (const auto& k : keys) sorted.push_back(std::move(out[k.second]));
  return sorted;
}

std::vector<WatchedFolder> watched_folders(const ExplorerTree& tree) {
  std::vector<WatchedFolder> out;
  for (std::filesystem::path& folder : loaded_folders(tree)) {
    const FolderState* state = state_of(tree, folder);
    const auto* loaded = state ? std::get_if<Loaded>(state) : nullptr;
    // Folders still loading or failed are left out, as they have no listing time to compare.
    if (loaded) out.push_back({std::move(folder), loaded->listing.modified});
  }
  return out;
}

}  // namespace brisklane::explorer
