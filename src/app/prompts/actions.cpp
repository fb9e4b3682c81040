/*
 * Turns workspace facts and editor text into a filled prompt for a terminal. Opening seeds the
 * editors and returns a load job; the library it delivers goes through set_prompt_library, which
 * settles the selection and adds the editors that are lacking. From then on rendering reads its
 * values from the editors alone, afresh on each call, so preview, copy and insertion see the same
 * text. With no valid selection rendering gives nothing, and insertion then does nothing.
 */
#include "app/prompts/actions.hpp"

#include <algorithm>
#include <utility>

#include "app/focus.hpp"
#include "app/panes/operations.hpp"
#include "app/prompts_folder.hpp"
#include "base/utf8.hpp"
#include "explorer/tree.hpp"
#include "fs/path_equal.hpp"
#include "fs/path_text.hpp"
#include "fs/repo_root.hpp"
#include "log/log.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::prompts";

bool blank(std::string_view s) {
  return base::trim_unicode_space(s).empty();
}

}  // namespace

void set_studio_focus(App& app, bool focused) {
  // Works only while a studio is open, so a caller that is about to close it has to release the
  // focus first. An unchanged flag returns here and keeps the terminal's caches.
  if (!app.prompt_studio || app.screen.focus.studio == focused) return;
  app.screen.focus.studio = focused;
  if (TerminalPane* pane = focused_terminal(app)) {
    pane->cache.clear();
    pane->preview_cache.clear();
  }
}

bool is_known_prompt_variable(std::string_view name) {
  return name == "cwd" || name == "project_path" || name == "project" || name == "selection" ||
         name == "file";
}

std::map<std::string, std::string> known_prompt_values(App& app) {
  std::map<std::string, std::string> values;
  const std::filesystem::path folder = work_folder(app);
  const std::filesystem::path project = fs::find_repo_root(folder).root;
  // A bare root such as "/" has no filename: "project" is then left out, while "project_path" is
  // still set.
  if (project.has_filename()) values["project"] = fs::path_text(project.filename());
  values["project_path"] = fs::path_text(project);
  values["cwd"] = fs::path_text(folder);
  if (TerminalPane* pane = focused_terminal(app); pane && pane->session) {
    if (auto text = terminal::selection_text(*pane->session))
      values["selection"] = std::move(*text);
  }
  if (const explorer::FolderEntry* entry = explorer::selected_entry(app.explorer.tree);
      entry && !entry->is_dir) {
    // With project /w/app, the entry /w/app/src/a.cpp becomes "src/a.cpp", while /tmp/b.txt lies
    // outside and keeps its full path.
    if (fs::path_starts_with(entry->path, project)) {
      std::string relative = fs::path_text(entry->path.lexically_relative(project));
      // Only a Windows separator would be turned here; on this system "\"
      // is part of a file name and stays.
      if constexpr (std::filesystem::path::preferred_separator == '\\')
        std::replace(relative.begin(), relative.end(), '\\', '/');
      values["file"] = std::move(relative);
    } else {
      values["file"] = fs::path_text(entry->path);
    }
  }
  return values;
}

Task open_prompt_studio(App& app) {
  app.menu_bar = MenuBar{};
  app.palette.reset();
  // Built from scratch, so reopening drops the earlier edits, library and selection.
  PromptStudio studio;
  // A blank value gets no editor here; if a template uses that name, sync_variable_editors adds an
  // empty one later.
  for (auto& [name, value] : known_prompt_values(app))
    if (!blank(value)) studio.editors.emplace(name, ui::TextEditorContent::with_text(value));
  app.prompt_studio = std::move(studio);
  app.screen.focus.studio = false;
  std::optional<std::filesystem::path> folder;
  if (app.settings_path) folder = prompts_folder(*app.settings_path);
  return load_prompts_task(app, folder);
}

Task load_prompts_task(App&, const std::optional<std::filesystem::path>& folder) {
  // The folder is captured by value because the job may run after the caller's optional is gone. A
  // failure comes back as a message too, named by kPromptsLoadJob.
  return Task::job(
      [folder]() -> Message {
        return msg::PromptLibraryLoaded{prompts::load_prompt_library(folder)};
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "the prompt library load failed: {}", what);
        return msg::TaskFailed{kPromptsLoadJob};
      });
}

void set_prompt_library(PromptStudio& studio, PromptLibrary library) {
  // The old id is looked up before the library is replaced, as it refers into the old one. If the
  // template at 2 is found at 4 in the new list, the selection becomes 4; if it is gone, 0. In an
  // empty library 0 is out of range and selects nothing.
  std::size_t selected = 0;
  if (studio.library && studio.selected < studio.library->templates.size()) {
    const std::string& id = studio.library->templates[studio.selected].id;
    const auto it = std::find_if(library.templates.begin(), library.templates.end(),
                                 [&](const PromptTemplate& t) { return t.id == id; });
    if (it != library.templates.end())
      selected = static_cast<std::size_t>(it - library.templates.begin());
  }
  studio.library = std::move(library);
  studio.selected = selected;
  sync_variable_editors(studio);
}

const PromptTemplate* selected_template(const PromptStudio& studio) {
  if (!studio.library || studio.selected >= studio.library->templates.size()) return nullptr;
  return &studio.library->templates[studio.selected];
}

void sync_variable_editors(PromptStudio& studio) {
  const PromptTemplate* t = selected_template(studio);
  if (!t) return;
  // try_emplace leaves an existing editor alone, so text typed for one template carries over to
  // another that uses the same name.
  for (std::string& name : prompts::distinct_variables(t->body)) studio.editors.try_emplace(name);
}

void edit_variable(PromptStudio& studio, const std::string& name,
                   const ui::TextEditorAction& action) {
  // A name without an editor gets an empty one before the action is applied.
  ui::apply(studio.editors[name], action);
}

std::optional<prompts::FilledPrompt> render_selected_template(const PromptStudio& studio) {
  const PromptTemplate* t = selected_template(studio);
  if (!t) return std::nullopt;
  std::map<std::string, std::string> values;
  for (const auto& [name, editor] : studio.editors) {
    // Only line ends at the tail are cut, and only from the view: "a\nb\r\n" fills in as "a\nb",
    // while the editor keeps its text.
    std::string_view v = editor.text;
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n')) v.remove_suffix(1);
    values.emplace(name, std::string(v));
  }
  return prompts::fill_template(t->body, values);
}

std::optional<prompts::FilledPrompt> render_selected_prompt(const App& app) {
  if (!app.prompt_studio) return std::nullopt;
  return render_selected_template(*app.prompt_studio);
}

Task insert_rendered_prompt(App& app) {
  if (!app.prompt_studio) return Task::none();
  std::optional<prompts::FilledPrompt> filled = render_selected_template(*app.prompt_studio);
  // A prompt with unfilled variables is refused whole, never pasted in part.
  if (!filled || !filled->missing.empty() || filled->text.empty()) return Task::none();
  const TerminalPane* pane = focused_terminal(app);
  if (!pane || !pane->session) return Task::none();
  // The id is kept instead of the pointer, as the steps below change the app. The filled text is a
  // copy of its own, so a floating studio can be dropped before the paste.
  const std::uint64_t id = pane->id;
  if (!app.studio_docked) app.prompt_studio.reset();
  set_studio_focus(app, false);
  Task task = focus_pane_by_id(app, app, id);
  paste_into_pane(app, app, id, std::move(filled->text));
  task.append(unfocus_task());
  return task;
}

}  // namespace brisklane::app
