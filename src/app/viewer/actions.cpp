/*
 * Applies viewer messages to the open files and returns the follow-up work as a Task.
 * handle_viewer sends a message to its overload in ViewerMessageHandler, which changes ViewerState
 * directly. Reading and colouring run as jobs on their own copies; their answers come back as
 * Opened and Highlighted messages and are matched by path, because tabs can open and close in
 * between. Paths in `reloads` tell a repeated read from a first one. A change to what a file shows
 * must also clear its geometry_cache, and top_line must stay within largest_top.
 */
#include "app/viewer/actions.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/utf8.hpp"
#include "explorer/file_jobs.hpp"
#include "fs/path_equal.hpp"

namespace brisklane::app {
namespace {

namespace vm = viewer_msg;

std::uint64_t line_count(const ViewerFile& f) {
  return f.document.lines.size();
}

// Counting at least one row keeps largest_top on a real line: with 10 lines and 0 rows it would
// otherwise be 10, past the last line.
std::uint64_t rows_of(const ViewerFile& f) {
  return std::max<std::uint64_t>(f.visible_rows, 1);
}

// 100 lines in 30 rows give 70, while 20 lines give 0; the comparison keeps the unsigned
// subtraction from wrapping.
std::uint64_t largest_top(const ViewerFile& f) {
  const std::uint64_t n = line_count(f), r = rows_of(f);
  return n > r ? n - r : 0;
}

void clamp_top(ViewerFile& f) {
  f.top_line = std::min(f.top_line, largest_top(f));
}

void center(ViewerFile& f, std::uint64_t line) {
  const std::uint64_t half = rows_of(f) / 2;
  f.top_line = std::min(line > half ? line - half : 0, largest_top(f));
}

void go_to_line(ViewerFile& f, std::uint64_t line) {
  const std::uint64_t n = line_count(f);
  line = n == 0 ? 0 : std::min(line, n - 1);
  f.selected_lines = std::pair{line, line};
  center(f, line);
}

// The keys move once the viewer's own change is made, within the same update.
Task take_keys() {
  return Task::now(msg::MoveKeys{KeyMove::ToViewer});
}

Task give_up_keys() {
  return Task::now(msg::MoveKeys{KeyMove::ViewerLetsGo});
}

bool highlight_wanted(const ViewerDocument& d) {
  return d.size <= viewer::kHighlightMaxBytes && d.lines.size() <= viewer::kHighlightMaxLines &&
         d.syntax != "Plain Text";
}

// The job owns its copy, as the file may be replaced or closed while it runs. Path and time go
// back with the result so highlighted() can find the version it belongs to.
Task highlight_task(ViewerDocument copy) {
  return Task::job(
      [doc = std::move(copy)]() -> Message {
        vm::Highlighted h{doc.path, doc.modified, viewer::highlight_document(doc)};
        return msg::Viewer{ViewerMessage{std::move(h)}};
      },
      [](const std::string&) -> Message { return msg::TaskFailed{kViewerHighlightJob}; });
}

Task start_highlight(ViewerFile& f) {
  if (!highlight_wanted(f.document)) return Task::none();
  f.highlighting = true;
  return highlight_task(f.document);
}

// Keeps the scroll position and selection where they still fit. Going from 100 lines to 40 drops a
// selection of 30 to 50 but keeps one of 10 to 20. The old colours go, so the caller must start
// highlighting again.
void replace_document(ViewerFile& f, ViewerDocument doc) {
  f.document = std::move(doc);
  f.highlights.reset();
  f.highlighting = false;
  f.reloading = false;
  const std::uint64_t n = line_count(f);
  if (f.selected_lines && (f.selected_lines->first >= n || f.selected_lines->second >= n))
    f.selected_lines.reset();
  clamp_top(f);
  f.geometry_cache.clear();
}

bool is_active(const ViewerState& v, std::size_t index) {
  return v.active && *v.active == index;
}

// Takes the pending jump for this file, if there is one.
void take_pending_goto(ViewerState& v, std::size_t index) {
  auto& pending = v.pending_goto;
  ViewerFile& f = v.files[index];
  if (pending && fs::paths_equal(pending->first, f.document.path)) {
    go_to_line(f, pending->second);
    f.geometry_cache.clear();
    pending.reset();
  }
}

// Removes a single entry, so two requests for one path wait for two answers.
bool take_reload(ViewerState& v, const std::filesystem::path& path) {
  auto& reloads = v.reloads;
  auto it = std::find_if(reloads.begin(), reloads.end(),
                         [&](const std::filesystem::path& p) { return fs::paths_equal(p, path); });
  if (it == reloads.end()) return false;
  reloads.erase(it);
  return true;
}

Task opened(ViewerSlice& self, vm::Opened& m) {
  auto& v = self.viewer;
  const bool was_reload = take_reload(v, m.path);
  const std::optional<std::size_t> open = viewer_file_index(v.files, m.path);
  if (!m.result.ok()) {
    if (v.pending_goto && fs::paths_equal(v.pending_goto->first, m.path)) v.pending_goto.reset();
    // A failed reload leaves the old text in place. If its tab is gone, the failure is dropped
    // without an error.
    if (open) {
      v.files[*open].reloading = false;
    } else if (!was_reload) {
      v.error = m.result.error();
      // It took the keys when asked; with nothing to show, it gives them back.
      if (v.files.empty()) return give_up_keys();
    }
    return Task::none();
  }
  std::size_t index;
  Task task;
  if (open) {
    index = *open;
    replace_document(v.files[index], std::move(m.result).value());
  } else if (was_reload) {
    // Its tab was closed while the file was read again.
    return Task::none();
  } else {
    ViewerFile f;
    f.document = std::move(m.result).value();
    v.files.push_back(std::move(f));
    index = v.files.size() - 1;
    v.active = index;
  }
  if (is_active(v, index) && v.find_open) viewer_find(self);
  // The jump follows the find because both can move top_line, and this way the jump decides the
  // final position.
  take_pending_goto(v, index);
  task.append(start_highlight(v.files[index]));
  return task;
}

Task highlighted(ViewerState& v, vm::Highlighted& m) {
  for (ViewerFile& f : v.files) {
    // An answer whose time differs belongs to another version of the file and is passed over.
    if (!fs::paths_equal(f.document.path, m.path) || f.document.modified != m.modified) continue;
    // Spans for another version of the text would colour the wrong lines.
    if (m.lines && m.lines->size() != f.document.lines.size()) return Task::none();
    f.highlights = std::move(m.lines);
    f.highlighting = false;
    f.geometry_cache.clear();
    return Task::none();
  }
  return Task::none();
}

// Steps wrap around: of 5 hits, forward from 4 gives (4 + 1) % 5 = 0 and back from 0 gives (0 + 5
// - 1) % 5 = 4. Adding count first keeps the unsigned value from wrapping. Without a current hit,
// both directions start at 0.
void step_hit(ViewerSlice& self, bool forward) {
  auto& v = self.viewer;
  ViewerFile* f = active_viewer_file(self);
  const std::size_t count = v.find_hits.size();
  if (f == nullptr || count == 0) return;
  std::size_t next = 0;
  if (v.find_current && *v.find_current < count)
    next = forward ? (*v.find_current + 1) % count : (*v.find_current + count - 1) % count;
  v.find_current = next;
  const std::uint64_t line = v.find_hits[next];
  center(*f, line);
  f->selected_lines = std::pair{line, line};
  f->geometry_cache.clear();
}

}  // namespace

const ViewerFile* active_viewer_file(const ViewerSlice& self) {
  const auto& v = self.viewer;
  return v.active && *v.active < v.files.size() ? &v.files[*v.active] : nullptr;
}

// The pointer goes into v.files, so adding or erasing a file can leave it dangling.
ViewerFile* active_viewer_file(ViewerSlice& self) {
  auto& v = self.viewer;
  return v.active && *v.active < v.files.size() ? &v.files[*v.active] : nullptr;
}

std::optional<std::size_t> viewer_file_index(const std::vector<ViewerFile>& files,
                                             const std::filesystem::path& path) {
  for (std::size_t i = 0; i < files.size(); ++i)
    if (fs::paths_equal(files[i].document.path, path)) return i;
  return std::nullopt;
}

Task open_file_task(const std::filesystem::path& path) {
  return Task::job(
      [path]() -> Message {
        return msg::Viewer{ViewerMessage{vm::Opened{path, viewer::open_for_viewing(path)}}};
      },
      [](const std::string&) -> Message { return msg::TaskFailed{kViewerOpenJob}; });
}

// The current hit becomes the first at or below top_line, or hit 0 when none follows: with hits on
// 5, 40 and 90, a top of 30 picks 40 and a top of 95 picks 5. lower_bound needs the hits in
// ascending order.
void viewer_find(ViewerSlice& self) {
  auto& v = self.viewer;
  ViewerFile* f = active_viewer_file(self);
  if (f == nullptr) {
    v.find_hits.clear();
    v.find_current.reset();
    return;
  }
  v.find_hits = viewer::find_matches_ignore_case(f->document, v.find_query);
  if (v.find_hits.empty()) {
    v.find_current.reset();
  } else {
    auto at = std::lower_bound(v.find_hits.begin(), v.find_hits.end(), f->top_line);
    const std::size_t current =
        at == v.find_hits.end() ? 0 : static_cast<std::size_t>(at - v.find_hits.begin());
    v.find_current = current;
    const std::uint64_t line = v.find_hits[current];
    if (line < f->top_line || line >= f->top_line + f->visible_rows) center(*f, line);
  }
  f->geometry_cache.clear();
}

Task view_file(ViewerSlice& self, const App& app, const std::filesystem::path& path) {
  return handle_viewer(self, app, vm::Open{path});
}

namespace {

// One operator() per viewer message. Those past `Escape`/`Hide` act on the
// active file and do nothing without one.
struct ViewerMessageHandler {
  ViewerSlice& self;
  const App& app;
  ViewerState& v = self.viewer;
  // Looked up once, before the message is applied. A handler that adds, erases or switches files
  // must look again, as CloseTab does. It reads `self`, which must be declared earlier.
  ViewerFile* f = active_viewer_file(self);

  // The active file is drawn again; `then` follows.
  Task changed(Task then = Task::none()) {
    if (f) f->geometry_cache.clear();
    return then;
  }

  Task operator()(vm::Open& m) {
    v.shown = true;
    v.error.reset();
    if (auto i = viewer_file_index(v.files, m.path)) {
      v.active = *i;
      take_pending_goto(v, *i);
      if (v.find_open) viewer_find(self);
      return take_keys();
    }
    // The keys move when the user asks, not when the read ends: keys typed
    // meanwhile, after moving the keys elsewhere, stay where they were sent.
    Task task = take_keys();
    task.append(open_file_task(m.path));
    return task;
  }
  Task operator()(vm::Opened& m) { return opened(self, m); }
  Task operator()(vm::Highlighted& m) { return highlighted(v, m); }
  Task operator()(vm::FindQuery& m) {
    v.find_query = std::move(m.text);
    viewer_find(self);
    return Task::none();
  }
  Task operator()(vm::OpenFind&) {
    v.shown = true;
    v.find_open = true;
    viewer_find(self);
    return Task::focus(std::string(kViewerFindId));
  }
  Task operator()(vm::CloseFind&) {
    v.find_open = false;
    return changed(v.files.empty() ? give_up_keys() : Task::none());
  }
  Task operator()(vm::FindNext&) {
    step_hit(self, true);
    return Task::none();
  }
  Task operator()(vm::FindPrevious&) {
    step_hit(self, false);
    return Task::none();
  }
  Task operator()(vm::SelectTab& m) {
    if (m.index >= v.files.size()) return Task::none();
    v.active = m.index;
    if (v.find_open) viewer_find(self);
    v.files[m.index].geometry_cache.clear();
    return take_keys();
  }
  Task operator()(vm::CloseTab& m) {
    if (m.index >= v.files.size()) return Task::none();
    v.files.erase(v.files.begin() + static_cast<std::ptrdiff_t>(m.index));
    // Closing a file before the active one shifts it: with active 2, closing 0 makes it 1. Closing
    // the active file leaves the index, so the next file takes its place, or the last one when
    // none comes after it.
    if (v.active && m.index < *v.active) --*v.active;
    Task task;
    if (v.files.empty()) {
      v.active.reset();
      task = give_up_keys();
    } else if (!v.active || *v.active >= v.files.size()) {
      v.active = v.files.size() - 1;
    }
    if (auto* now = active_viewer_file(self)) now->geometry_cache.clear();
    // Run even with the find closed, because find_hits may belong to the closed file.
    viewer_find(self);
    return task;
  }
  Task operator()(vm::Escape&) {
    // Without a selection there is nothing to clear: the keys go back.
    if (f != nullptr && f->selected_lines) {
      f->selected_lines.reset();
      return changed();
    }
    return give_up_keys();
  }
  Task operator()(vm::Hide&) {
    v.shown = false;
    return give_up_keys();
  }

  Task operator()(vm::Scroll& m) {
    if (!f) return Task::none();
    const std::int64_t top = static_cast<std::int64_t>(std::min<std::uint64_t>(
                                 f->top_line, std::numeric_limits<std::int64_t>::max())) -
                             static_cast<std::int64_t>(m.lines);
    f->top_line =
        std::min(static_cast<std::uint64_t>(std::max<std::int64_t>(top, 0)), largest_top(*f));
    return changed();
  }
  Task operator()(vm::CenterOn& m) {
    if (!f) return Task::none();
    center(*f, m.line);
    return changed(take_keys());
  }
  Task operator()(vm::ScrollTo& m) {
    if (!f) return Task::none();
    const double fraction =
        std::isnan(m.fraction) ? 0.0 : std::clamp(static_cast<double>(m.fraction), 0.0, 1.0);
    f->top_line =
        static_cast<std::uint64_t>(std::round(static_cast<double>(largest_top(*f)) * fraction));
    return changed(take_keys());
  }
  Task operator()(vm::Rows& m) {
    if (!f) return Task::none();
    f->visible_rows = std::max<std::uint64_t>(m.rows, 1);
    // A taller view lowers the largest top: 100 lines at top 70 move to 50 when the rows grow from
    // 30 to 50.
    clamp_top(*f);
    return changed();
  }
  Task operator()(vm::Pointer& m) {
    if (!f) return Task::none();
    const std::uint64_t anchor = m.extend && f->selected_lines ? f->selected_lines->first : m.line;
    f->selected_lines = std::pair{anchor, m.line};
    return changed(take_keys());
  }
  Task operator()(vm::MoveTo& m) {
    if (!f) return Task::none();
    const std::uint64_t n = line_count(*f);
    const std::uint64_t line = n == 0 ? 0 : std::min(m.line, n - 1);
    if (f->selected_lines) f->selected_lines->second = line;
    if (line < f->top_line) f->top_line = line;
    if (line >= f->top_line + rows_of(*f)) f->top_line = line - rows_of(*f) + 1;
    clamp_top(*f);
    return changed();
  }
  Task operator()(vm::SelectAll&) {
    if (!f) return Task::none();
    const std::uint64_t n = line_count(*f);
    f->selected_lines = std::pair<std::uint64_t, std::uint64_t>{0, n == 0 ? 0 : n - 1};
    return changed();
  }
  Task operator()(vm::CopySelection&) {
    if (!f || !f->selected_lines) return Task::none();
    return Task::write_clipboard(
        viewer::lines_text(f->document, f->selected_lines->first, f->selected_lines->second));
  }
  Task operator()(vm::CopyPath&) {
    if (!f) return Task::none();
    return Task::write_clipboard(base::to_valid_utf8(f->document.path.native()));
  }
  Task operator()(vm::InsertPath&) {
    if (!f) return Task::none();
    return Task::now(msg::InsertQuotedPath{f->document.path});
  }
  Task operator()(vm::Reload&) {
    if (!f) return Task::none();
    f->reloading = true;
    // Listed before the read starts, so opened() knows the answer as a reload. The old text stays
    // until then.
    v.reloads.push_back(f->document.path);
    return open_file_task(f->document.path);
  }
};

}  // namespace

Task handle_viewer(ViewerSlice& self, const App& app, ViewerMessage message) {
  return std::visit(ViewerMessageHandler{self, app}, message);
}

std::vector<std::filesystem::path> reopenable_viewer_files(
    const std::vector<std::filesystem::path>& saved) {
  std::vector<std::filesystem::path> out;
  for (const auto& p : saved)
    if (explorer::is_local_regular_file(p)) out.push_back(p);
  return out;
}

// The keys aren't moved here. Every file added becomes active, so the last read to finish decides
// the active tab.
Task reopen_viewer_files(ViewerSlice& self, const std::vector<std::filesystem::path>& saved) {
  Task task;
  for (const auto& p : reopenable_viewer_files(saved)) {
    self.viewer.shown = true;
    task.append(open_file_task(p));
  }
  return task;
}

Task reload_changed_files(ViewerSlice& self) {
  Task task;
  for (ViewerFile& f : self.viewer.files) {
    if (f.reloading) continue;
    struct stat st {};
    if (::stat(f.document.path.c_str(), &st) != 0) continue;
    const viewer::FileTime now{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    // Any difference counts, not just a later time, so a file put back with an older time is read
    // again too.
    if (f.document.modified && *f.document.modified == now) continue;
    f.reloading = true;
    self.viewer.reloads.push_back(f.document.path);
    task.append(open_file_task(f.document.path));
  }
  return task;
}

}  // namespace brisklane::app
