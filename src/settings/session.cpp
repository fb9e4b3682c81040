/*
 * Turns a saved session into TOML text and back, and reads and writes it as a file. Each tab's
 * split tree is stored as a flat array, a split before its two children, and rebuilt by one
 * recursive pass over that array. Reading is lenient: a bad tab or value is dropped while the rest
 * is kept, and a reason is recorded when the file as a whole gave nothing. The restoring load then
 * renames such a file out of the way, so it has to run before the next save to the same path.
 */
#include "settings/session.hpp"

#include <fmt/format.h>

#include <toml++/toml.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "base/utf8.hpp"
#include "fs/file_io.hpp"
#include "settings/settings.hpp"
#include "settings/text.hpp"

namespace brisklane::settings {

namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view kHeader =
    "# Brisklane session: written automatically, read at startup when\n"
    "# [workspace] restore_session = true. Safe to delete.\n"
    "\n";

// Reads one node of a tab's pre-order layout array, starting at `next`.
std::optional<LayoutNode> parse_layout_node(const toml::array& layout, std::size_t& next,
                                            std::size_t& panes, std::size_t depth) {
  if (next >= layout.size()) return std::nullopt;
  // `next` is shared by the whole recursion and moves on even when the element is then refused.
  const toml::node& element = layout[next++];
  // Bounds the recursion on hostile or damaged input. The root has depth 0, so a node at depth 16
  // still passes and one at 17 drops the whole tab.
  if (depth > kSessionMaxDepth) return std::nullopt;
  const toml::table* table = element.as_table();
  if (table == nullptr) return std::nullopt;

  if (const auto* split = table->get_as<std::string>("split")) {
    bool right;
    if (split->get() == "right") {
      right = true;
    } else if (split->get() == "down") {
      right = false;
    } else {
      return std::nullopt;
    }
    float ratio = 0.5f;
    // Clamping before the cast keeps a huge double from overflowing float. An infinite or NaN
    // ratio matches neither branch and leaves 0.5.
    if (const auto* f = table->get_as<double>("ratio"); f != nullptr && std::isfinite(f->get())) {
      ratio = static_cast<float>(std::clamp(f->get(), -1.0, 2.0));
    } else if (const auto* i = table->get_as<std::int64_t>("ratio")) {
      ratio = static_cast<float>(std::clamp<std::int64_t>(i->get(), -1, 2));
    }
    // The first child uses up its whole subtree before the second starts. For right, A, down, B, C
    // the outer split takes element 0, A takes 1, the inner split takes 2 to 4, and `next` ends at
    // 5.
    auto first = parse_layout_node(layout, next, panes, depth + 1);
    if (!first) return std::nullopt;
    auto second = parse_layout_node(layout, next, panes, depth + 1);
    if (!second) return std::nullopt;
    // The final range is applied here for both number types: an integer 1 becomes 0.9 and a
    // negative ratio 0.1.
    ratio = std::clamp(ratio, kSplitRatioMin, kSplitRatioMax);
    return LayoutNode::split(right, ratio, std::move(*first), std::move(*second));
  }

  const auto* shell = table->get_as<std::string>("shell");
  if (shell == nullptr) return std::nullopt;
  std::string_view name = base::trim_unicode_space(shell->get());
  if (name.empty()) return std::nullopt;
  // The count runs over the whole tab, so a 17th pane refuses the tab instead of cutting it short.
  if (++panes > kSessionMaxPanesPerTab) return std::nullopt;
  std::optional<stdfs::path> cwd;
  // Trimming only decides whether the folder is blank; the path is stored as written, since spaces
  // can belong to a folder name.
  if (const auto* c = table->get_as<std::string>("cwd");
      c != nullptr && !base::trim_unicode_space(c->get()).empty()) {
    cwd = stdfs::path(c->get());
  }
  return LayoutNode::pane(std::string(name), std::move(cwd));
}

// Appends the node's tables to `layout` in pre-order.
void write_layout_node(const LayoutNode& node, toml::array& layout) {
  if (const auto* split = node.as_split()) {
    toml::table t;
    t.insert("split", split->right ? "right" : "down");
    t.insert("ratio", static_cast<double>(split->ratio));
    layout.push_back(std::move(t));
    write_layout_node(*split->first, layout);
    write_layout_node(*split->second, layout);
    return;
  }
  const auto* pane = node.as_pane();
  toml::table t;
  // load_session refuses a whole file that is not UTF-8, so one stray byte in a name must not get
  // into the text.
  t.insert("shell", base::to_valid_utf8(pane->shell));
  if (pane->cwd) t.insert("cwd", base::to_valid_utf8(pane->cwd->native()));
  layout.push_back(std::move(t));
}

}  // namespace

std::optional<stdfs::path> session_path(const stdfs::path& settings_path) {
  stdfs::path parent = settings_path.parent_path();
  // A bare file name such as "settings.toml" has no parent and ends here.
  if (parent.empty()) return std::nullopt;
  return parent / "session.toml";
}

namespace {

SessionLoad parse_checked(std::string_view text) {
  SessionLoad load;
  SavedSession& out = load.session;
  toml::table doc;
  // Runs before the parser, so text with a reported hazard never reaches toml::parse.
  if (auto hazard = find_toml_hazard(text)) {
    load.unreadable = "it is not valid TOML: " + toml_hazard_text(*hazard);
    return load;
  }
  try {
    doc = toml::parse(text);
  } catch (const toml::parse_error& e) {
    load.unreadable = fmt::format("it is not valid TOML (line {}, column {})",
                                  e.source().begin.line, e.source().begin.column);
    return load;
  } catch (const std::exception&) {
    load.unreadable = "it is not valid TOML";
    return load;
  }

  const auto* tabs = doc.get_as<toml::array>("tab");
  if (tabs != nullptr) {
    // The limit counts listed tabs, not usable ones: a dropped tab among the first 32 still takes
    // up a place.
    const std::size_t n = std::min(tabs->size(), kSessionMaxTabs);
    for (std::size_t i = 0; i < n; ++i) {
      const auto* tab = (*tabs)[i].as_table();
      if (tab == nullptr) continue;
      const auto* layout = tab->get_as<toml::array>("layout");
      if (layout == nullptr) continue;
      std::size_t next = 0;
      std::size_t panes = 0;
      auto root = parse_layout_node(*layout, next, panes, 0);
      // A leftover element means the layout is not one well-formed tree.
      if (root && next == layout->size()) out.tabs.push_back(std::move(*root));
    }
  }
  // A missing "tab" key counts as a failure but an empty array does not. Reading goes on either
  // way, so viewer files can be filled in even when `unreadable` is set.
  if (out.tabs.empty() && (tabs == nullptr || !tabs->empty())) {
    load.unreadable = "no tab in it could be used";
  }

  if (const auto* a = doc.get_as<std::int64_t>("active")) {
    out.active = a->get() < 0 ? 0 : static_cast<std::size_t>(a->get());
  }
  // Keeps the index inside the tabs that survived: 5 with three tabs gives 2. The empty case is
  // split off because size() - 1 would wrap around.
  out.active = out.tabs.empty() ? 0 : std::min(out.active, out.tabs.size() - 1);

  if (const auto* files = doc.get_as<toml::array>("viewer_files")) {
    for (const auto& f : *files) {
      // Unlike the tab limit, this one counts accepted entries, so blank or non-text ones use up
      // no place.
      if (out.viewer_files.size() >= kSessionMaxViewerFiles) break;
      const auto* s = f.as_string();
      if (s == nullptr || base::trim_unicode_space(s->get()).empty()) continue;
      out.viewer_files.emplace_back(s->get());
    }
  }

  if (const auto* p = doc.get_as<std::string>("prompt_studio")) {
    out.prompt_studio_docked = p->get() == "docked";
  }
  return load;
}

}  // namespace

SavedSession parse_session(std::string_view text) {
  return parse_checked(text).session;
}

SessionLoad load_session(const stdfs::path& path) {
  fs::FileRead file = fs::read_file(path, kFileSizeLimit);
  SessionLoad load;
  // Missing, or a file where a folder above it should be: there is nothing
  // to keep.
  if (file.not_found() || file.error == ENOTDIR) return load;
  // Tested ahead of the general failure so that an oversized file gets its own wording.
  if (file.error == EFBIG) {
    load.unreadable = "it is larger than 1 MiB";
  } else if (!file.ok()) {
    load.unreadable = file.error_text;
  } else if (!base::is_valid_utf8(file.data)) {
    load.unreadable = "it is not valid UTF-8";
  } else {
    return parse_checked(file.data);
  }
  return load;
}

SavedSession read_session(const stdfs::path& path) {
  return load_session(path).session;
}

SessionLoad load_session_for_restore(const stdfs::path& path) {
  SessionLoad load = load_session(path);
  if (!load.unreadable) return load;
  stdfs::path bad = path;
  // Appends to the full name without a separator: session.toml becomes session.toml.bad in the
  // same folder.
  bad += ".bad";
  // A rename keeps the file whatever it is (even one that cannot be read)
  // and replaces an older kept file in one step.
  if (::rename(path.c_str(), bad.c_str()) == 0) {
    load.kept_as = std::move(bad);
  } else {
    // errno must be read before another call can change it.
    load.keep_error = std::generic_category().message(errno);
  }
  return load;
}

std::string session_text(const SavedSession& session) {
  std::string body;
  try {
    toml::table doc;
    doc.insert("active", static_cast<std::int64_t>(session.active));
    if (!session.viewer_files.empty()) {
      toml::array files;
      for (const auto& f : session.viewer_files) files.push_back(base::to_valid_utf8(f.native()));
      doc.insert("viewer_files", std::move(files));
    }
    // Left out when false, because a missing key reads back as not docked.
    if (session.prompt_studio_docked) doc.insert("prompt_studio", "docked");
    toml::array tabs;
    for (const auto& root : session.tabs) {
      toml::array layout;
      write_layout_node(root, layout);
      toml::table tab;
      tab.insert("layout", std::move(layout));
      tabs.push_back(std::move(tab));
    }
    // Written even when empty: `tab = []` tells the next load that there were no tabs on purpose,
    // while a missing key would be reported as unreadable.
    doc.insert("tab", std::move(tabs));
    std::ostringstream os;
    os << doc << '\n';
    body = os.str();
  } catch (const std::exception&) {
    // If building the document throws, the result is the header alone, never half a document.
    body.clear();
  }
  return std::string(kHeader) + body;
}

base::Status write_session(const stdfs::path& path, const SavedSession& session) {
  // A unique temporary name: two running instances never write into each
  // other's temporary file, and a killed writer never leaves a partial file.
  base::Status st = fs::write_file_atomically(path, session_text(session));
  // Writers killed mid-save leave their temporary files; sweep old ones.
  if (st.ok()) fs::remove_stale_temporaries(path);
  // The result is that of the write; the sweep of old files does not affect it.
  return st;
}

}  // namespace brisklane::settings
