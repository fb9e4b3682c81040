/*
 * Reads a folder into a sorted, capped listing, tells which watched folders have changed, and
 * turns typed text into a folder path. Both `list_folder` forms go through `list`, which checks
 * that the folder is local, notes its time, collects raw items and builds full entries only for
 * those it keeps. The time stored in a listing is what `changed_paths` later compares with a fresh
 * `folder_time`. Sort keys come from `sort_lower_into`, which reuses the caller's string.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <utility>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "explorer/listing.hpp"

namespace brisklane::explorer {
namespace {

// Tells whether a neighbour of a capital sigma counts as a letter: upper, lower or title case.
// Digits, punctuation and letters without case do not.
bool is_cased_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return cat == UTF8PROC_CATEGORY_LU || cat == UTF8PROC_CATEGORY_LL || cat == UTF8PROC_CATEGORY_LT;
}

// One item read from the folder, before it is sorted: its exact name and
// its lower-cased key, both kept in one shared buffer so that a folder of
// 100,000 items costs no allocation per item.
struct Item {
  // Offsets and not views, because the shared buffer may move as it grows. For a first item "Ab"
  // the buffer holds "Abab": the name at 0 and the key at 2, both of length 2.
  std::size_t name_at = 0, name_len = 0;
  std::size_t lower_at = 0, lower_len = 0;
  bool is_dir = false;
  bool hidden = false;
};

// Decides whether an entry is shown as a folder; a stat only where the
// directory entry does not say.
bool entry_is_dir(int dir_fd, const std::filesystem::path& folder, const dirent& e,
                  const fs::RemoteCheck* is_remote) {
  switch (e.d_type) {
    case DT_DIR:
      return true;
    case DT_LNK: {
      struct stat st {};
      // Flag 0 follows the link, so a dangling link or one to a file ends here as not a folder,
      // before the locality check.
      if (::fstatat(dir_fd, e.d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) return false;
      // A link leads to a folder we show only when it stays on this computer.
      const std::filesystem::path p = folder / e.d_name;
      return is_remote ? fs::is_local_path(p, *is_remote) : fs::is_local_path(p);
    }
    // Some file systems do not report a type. The first stat does not follow links, so that a link
    // is recognised as one and still has to pass the locality check below.
    case DT_UNKNOWN: {
      struct stat st {};
      if (::fstatat(dir_fd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
      if (S_ISDIR(st.st_mode)) return true;
      if (!S_ISLNK(st.st_mode)) return false;
      if (::fstatat(dir_fd, e.d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) return false;
      const std::filesystem::path p = folder / e.d_name;
      return is_remote ? fs::is_local_path(p, *is_remote) : fs::is_local_path(p);
    }
    default:
      return false;
  }
}

base::Result<FolderListing> list(const std::filesystem::path& folder,
                                 const fs::RemoteCheck* is_remote) {
  // Must come before anything that touches the folder itself, so a refused path is neither timed
  // nor opened.
  const fs::LocalAnswer answer =
      is_remote ? fs::local_path_answer(folder, *is_remote) : fs::local_path_answer(folder);
  if (answer != fs::LocalAnswer::Local) {
    // A path ending in "/" has an empty file name, so the whole path is shown instead.
    const std::filesystem::path name = folder.filename().empty() ? folder : folder.filename();
    return base::Result<FolderListing>::failure(
        fs::refusal_reason(answer, base::to_valid_utf8(name.native()))
            .value_or(std::string(kNotLocal)));
  }

  FolderListing listing;
  // Taken before the entries are read: a change during the reading then leaves an older time here,
  // and the next `changed_paths` can notice it. Taken afterwards, the new time would hide the
  // change.
  listing.modified = folder_time(folder);

  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return base::Result<FolderListing>::failure(os_error_line(errno), errno);
  // On success the stream owns the descriptor and `closedir` closes it; only the failure branch
  // closes it directly.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    // Saved first because `close` may overwrite errno.
    const int err = errno;
    ::close(fd);
    return base::Result<FolderListing>::failure(os_error_line(err), err);
  }

  std::vector<Item> items;
  std::string text;
  std::string lower;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (e == nullptr) break;  // the end, or an item that cannot be delivered
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    Item item;
    item.name_at = text.size();
    item.name_len = name.size();
    text.append(name);
    sort_lower_into(name, lower);
    item.lower_at = text.size();
    item.lower_len = lower.size();
    text.append(lower);
    item.is_dir = entry_is_dir(::dirfd(dir), folder, *e, is_remote);
    item.hidden = name.front() == '.';
    items.push_back(item);
  }
  ::closedir(dir);
  const auto name_of = [&text](const Item& i) {
    return std::string_view(text).substr(i.name_at, i.name_len);
  };
  const auto lower_of = [&text](const Item& i) {
    return std::string_view(text).substr(i.lower_at, i.lower_len);
  };

  // Only the kept entries need ordering among themselves; the position in
  // the enumeration breaks the remaining ties, as a stable sort would.
  std::vector<std::uint32_t> order(items.size());
  std::iota(order.begin(), order.end(), 0u);
  // Folders come first, then the lower-cased key, then the exact bytes. "a" and "A" share the key
  // "a", so the bytes decide and "A" goes first.
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    const Item& x = items[a];
    const Item& y = items[b];
    if (x.is_dir != y.is_dir) return x.is_dir;
    if (int c = lower_of(x).compare(lower_of(y)); c != 0) return c < 0;
    if (int c = name_of(x).compare(name_of(y)); c != 0) return c < 0;
    return a < b;
  };
  // With 2500 items, 2000 are kept and sorted and `not_shown` becomes 500. Folders sort first, so
  // files are the first to be left out.
  const std::size_t kept = std::min(items.size(), kMaxListed);
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(),
                    before);
  listing.not_shown = items.size() - kept;
  listing.entries.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    const Item& item = items[order[i]];
    FolderEntry entry;
    entry.name = base::to_valid_utf8(name_of(item));
    // Built from the raw bytes and not from `entry.name`, whose replacement characters would name
    // a different file.
    entry.path = folder / name_of(item);
    entry.is_dir = item.is_dir;
    entry.hidden = item.hidden;
    listing.entries.push_back(std::move(entry));
  }
  return listing;
}

}  // namespace

std::string os_error_line(int error) {
  return base::os_error_text(error) + " (os error " + std::to_string(error) + ")";
}

std::string sort_lower(std::string_view name) {
  std::string out;
  sort_lower_into(name, out);
  return out;
}

void sort_lower_into(std::string_view name, std::string& out) {
  out.clear();
  std::size_t i = 0;
  // Most names are ASCII: lower them byte by byte.
  while (i < name.size() && static_cast<unsigned char>(name[i]) < 0x80) {
    const char c = name[i++];
    out.push_back(base::ascii_lower(c));
  }
  if (i == name.size()) return;

  const std::u32string text = base::decode_utf8(name.substr(i));
  // Seeds the context with the last ASCII character, so in "aΣ" the sigma still sees the letter
  // before it.
  char32_t prev = i > 0 ? static_cast<char32_t>(name[i - 1]) : 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char32_t c = text[k];
    // `utf8proc_tolower` returns a single code point, so this letter, which lowers to two, is
    // written by hand.
    if (c == 0x0130) {
      base::append_utf8(out, U'i');
      base::append_utf8(out, U'\u0307');
    } else if (c == 0x03A3) {
      // "ΑΣ" ends in the final form ς, while a lone "Σ" and the one in "ΣΑ" become σ. Only the
      // directly adjacent characters are looked at.
      const bool after_letter = prev != 0 && is_cased_letter(prev);
      const bool before_letter = k + 1 < text.size() && is_cased_letter(text[k + 1]);
      base::append_utf8(out, after_letter && !before_letter ? U'\u03C2' : U'\u03C3');
    } else {
      base::append_utf8(out,
                        static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
    }
    prev = c;
  }
}

std::optional<FileTime> folder_time(const std::filesystem::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  return FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

base::Result<FolderListing> list_folder(const std::filesystem::path& folder) {
  return list(folder, nullptr);
}

base::Result<FolderListing> list_folder(const std::filesystem::path& folder,
                                        const fs::RemoteCheck& is_remote) {
  return list(folder, &is_remote);
}

std::vector<std::filesystem::path> changed_paths(const std::vector<WatchedFolder>& watched) {
  std::vector<std::filesystem::path> changed;
  for (const WatchedFolder& w : watched) {
    // A folder that has vanished since it was read counts as changed. The remembered time is not
    // updated here, so it is reported again until the caller passes a newer one.
    if (folder_time(w.path) != w.modified) changed.push_back(w.path);
  }
  return changed;
}

base::Result<std::filesystem::path> parse_folder_input(
    std::string_view text, const std::filesystem::path& current,
    const std::optional<std::filesystem::path>& home) {
  using R = base::Result<std::filesystem::path>;
  // Spaces go before quotes, so spaces inside the quotes are kept. Quotes need not match: a lone
  // one is dropped too, and text made only of quotes counts as empty.
  std::string_view t = base::trim_unicode_space(text);
  while (!t.empty() && t.front() == '"') t.remove_prefix(1);
  while (!t.empty() && t.back() == '"') t.remove_suffix(1);
  if (t.empty()) return R::failure("Type a folder path.");

  const auto join = [](const std::filesystem::path& base, std::string_view rest) {
    if (!rest.empty() && rest.front() == '/') return std::filesystem::path(rest);
    std::string out = base.native();
    // Adds the separator only when needed: "/" and "tmp" give "/tmp", "/home/u" and "tmp" give
    // "/home/u/tmp".
    if (out.empty() || out.back() != '/') out.push_back('/');
    out.append(rest);
    return std::filesystem::path(std::move(out));
  };
  // Only a bare "~" or "~/" means home; "~x" is an ordinary name and is joined to the current
  // folder.
  if (t == "~" || t.starts_with("~/")) {
    if (!home || home->empty()) return R::failure("Home folder unknown.");
    if (t == "~" || t == "~/") return *home;
    return join(*home, t.substr(2));
  }
  return join(current, t);
}

}  // namespace brisklane::explorer
