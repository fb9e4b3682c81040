/*
 * Drives the Prompt Studio through the app's own `update` function: commands and editor messages
 * go in, and the tests read the state left behind, the task returned and the text of the built
 * views. Loading the library is a job inside such a task and does nothing until `settle` runs it
 * and feeds its message back. Selecting or rendering a template therefore needs a settled open
 * first. One test puts a real `cat` behind pane 1 to see what reaches a program and when.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../fs/temp_dir.hpp"
#include "../../terminal/session_test_util.hpp"
#include "../view_fixture.hpp"
#include "app/command_table.hpp"
#include "app/panes/terminal_pane.hpp"
#include "app/panes/views.hpp"
#include "app/prompts/actions.hpp"
#include "app/prompts/views.hpp"
#include "app/update.hpp"
#include "terminal/operations.hpp"
#include "ui/headless.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using fs::test::slurp;
using fs::test::spit;
using terminal::testing::wait_until;
using ui::TextEditorAction;

// Runs every job of the task in place and feeds its message back.
void settle(App& app, Task task) {
  // Twenty rounds bound a chain in which each update returns another job; the test then fails on
  // its expectations instead of looping for good.
  for (int round = 0; round < 20 && !task.empty(); ++round) {
    Task next;
    // Follow-up tasks gather in `next`, so the list being walked does not change under the loop.
    // Operations other than jobs, such as a clipboard write, are dropped here, so a test that
    // checks them must look at the task before settling it.
    for (auto& op : task.ops())
      if (auto* job = std::get_if<Task::Job>(&op)) next.append(update(app, job->run()));
    task = std::move(next);
  }
}

// Walks depth first, a parent's text before its children's, so positions in the result follow the
// order of the view tree.
void texts(const View& v, std::vector<std::string>& out) {
  if (!v.text().empty()) out.push_back(v.text());
  for (const View& c : v.children()) texts(c, out);
}
// The newline after each text lets a search pin the end of one, as in "file\n", or span two
// neighbours, as in "file\nfilled in".
std::string shown(const View& v) {
  std::vector<std::string> all;
  texts(v, all);
  std::string out;
  for (const auto& t : all) out += t + "\n";
  return out;
}

// Hands back the task unrun: what `update` changes directly is visible at once, what a job
// delivers is not.
Task command(App& app, CommandKind kind) {
  return update(app, Message{msg::RunCommand{Command(kind)}});
}

bool enabled(const App& app, CommandKind kind) {
  return command_enabled(app, Command(kind));
}

// A workspace whose focused pane sits in src/ of a repository "proj", with
// a settings file (and so a prompts folder) in a folder of its own.
class Studio : public fs::test::TempDirTest {
 protected:
  // The base class makes `dir_`. A fatal failure there returns only from the base's own SetUp, so
  // it has to be checked before the folder is used. Links in the temporary path are resolved
  // because expected strings are built from `root_`.
  void SetUp() override {
    TempDirTest::SetUp();
    if (HasFatalFailure()) return;
    root_ = stdfs::canonical(dir_);
    stdfs::create_directories(root_ / "proj" / ".git");
    stdfs::create_directories(root_ / "proj" / "src");
    stdfs::create_directories(root_ / "cfg" / "prompts");
    app = testing::workspace(1);
    app.settings_path = root_ / "cfg" / "settings.toml";
    // Pane 1 has no session, so its start folder is what supplies the `cwd` value.
    app.terminals.at(1).start_folder = root_ / "proj" / "src";
  }
  stdfs::path prompts() const { return root_ / "cfg" / "prompts"; }
  // The command is a toggle, so call this only while no studio is open; otherwise it closes the
  // one there.
  void open() { settle(app, command(app, CommandKind::PromptStudio)); }
  // The message carries an index, so the id is looked up in the library loaded now, which must
  // exist. An unknown id sends nothing and fails the assertion, which leaves this helper but not
  // the calling test.
  void select(const std::string& id) {
    const auto& t = app.prompt_studio->library->templates;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i].id == id) update(app, Message{msg::StudioSelectTemplate{i}});
    ASSERT_EQ(selected_template(*app.prompt_studio)->id, id);
  }
  // Replaces the editor's whole text instead of adding to it.
  void type(const std::string& name, const std::string& text) {
    update(app,
           Message{msg::StudioVariableEdit{name, TextEditorAction::replace(text, text.size())}});
  }
  std::string editor(const std::string& name) const {
    const auto& e = app.prompt_studio->editors;
    return e.count(name) ? e.at(name).text : "<none>";
  }

  stdfs::path root_;
  App app;
};

TEST_F(Studio, OpensWithTheKnownValuesAndTheLoadedLibrary) {
  spit(prompts() / "mine.md", "---\nname: Mine\n---\n{{file}} {{project}} {{file}}");
  app.prompt_studio.emplace();  // an open studio is replaced, not kept
  app.prompt_studio->editors["file"] = ui::TextEditorContent::with_text("old");
  Task t = command(app, CommandKind::PromptStudio);  // closes the open one
  EXPECT_FALSE(app.prompt_studio);
  settle(app, command(app, CommandKind::PromptStudio));
  ASSERT_TRUE(app.prompt_studio && app.prompt_studio->library);
  EXPECT_EQ(editor("cwd"), (root_ / "proj" / "src").string());
  EXPECT_EQ(editor("project_path"), (root_ / "proj").string());
  EXPECT_EQ(editor("project"), "proj");
  EXPECT_EQ(editor("selection"), "<none>");
  EXPECT_EQ(editor("file"), "");  // created for the selected template, empty
  // Nothing was selected by hand: the studio starts at index 0, and the folder's template comes
  // ahead of the built-in ones.
  EXPECT_EQ(selected_template(*app.prompt_studio)->id, "mine");
  // Its variables in order of first use, each once.
  const std::string view = shown(prompt_studio_view(*app.prompt_studio, false));
  EXPECT_LT(view.find("file\n"), view.find("project\n"));
  std::size_t editors = 0;
  // Each search resumes one character after the last hit, so a second editor for the repeated
  // {{file}} would be counted.
  for (auto at = view.find("file\nfilled in"); at != std::string::npos;
       at = view.find("file\nfilled in", at + 1))
    ++editors;
  EXPECT_EQ(editors, 1u) << view;
  EXPECT_NE(shown(prompt_insert_view(*app.prompt_studio, true, false)).find("Fill in: file"),
            std::string::npos);
  EXPECT_FALSE(enabled(app, CommandKind::InsertPrompt));
  EXPECT_TRUE(enabled(app, CommandKind::CopyPrompt));  // placeholders stay in the copy
}

TEST_F(Studio, TheExplorersFileIsRelativeToTheProject) {
  const stdfs::path file = root_ / "proj" / "src" / "a\\b.cpp";
  spit(file, "x");
  explorer::FolderListing listing;
  listing.entries.push_back({"a\\b.cpp", file, false, false});
  // The tree is rooted at proj/src, so a path taken relative to the explorer would lack the "src/"
  // that the project-relative one has.
  app.explorer.tree.root = root_ / "proj" / "src";
  explorer::apply_listing(app.explorer.tree, root_ / "proj" / "src", listing);
  explorer::set_selection(app.explorer.tree, file);
  const auto values = known_prompt_values(app);
  ASSERT_TRUE(values.count("file"));
  EXPECT_EQ(values.at("file"), "src/a\\b.cpp");  // "\" is part of the name here
}

TEST_F(Studio, EditorsAreSharedByNameAndStartAgainOnReopening) {
  open();
  select("review-file");
  type("file", "main.cpp");
  // This template has no placeholders; passing through it shows that an editor survives a template
  // that does not use it.
  select("check-thoroughly");
  select("explain-code");
  EXPECT_EQ(editor("file"), "main.cpp");
  auto filled = render_selected_template(*app.prompt_studio);
  EXPECT_EQ(filled->text,
            "Explain what main.cpp does, how it fits into the proj project, and point out anything "
            "surprising.");
  // Blanks alone count as missing, the same as no text.
  type("file", "   ");
  filled = render_selected_template(*app.prompt_studio);
  EXPECT_EQ(filled->missing, std::vector<std::string>{"file"});
  // Line breaks at the end of a value are cut, so "x.cpp\r\n\n" still reads as "what x.cpp does"
  // within one line.
  type("file", "x.cpp\r\n\n");
  EXPECT_NE(render_selected_template(*app.prompt_studio)->text.find("what x.cpp does"),
            std::string::npos);

  // Closes the studio and its editors with it, so the following open starts from nothing.
  command(app, CommandKind::PromptStudio);
  open();
  EXPECT_EQ(editor("file"), "<none>");
  EXPECT_EQ(app.prompt_studio->selected, 0u);
}

TEST_F(Studio, ReloadKeepsTheSelectionByIdOnly) {
  spit(prompts() / "a.md", "A {{x}}");
  spit(prompts() / "b.md", "B");
  open();
  select("b");
  spit(prompts() / "b.md", "B edited");
  settle(app, command(app, CommandKind::ReloadPrompts));
  EXPECT_EQ(selected_template(*app.prompt_studio)->body, "B edited");
  // The id comes from the file name, so a rename makes a new template even with the same text. "b"
  // was at index 1, where "c" now stands; keeping the index would select "c", hence the check for
  // 0.
  stdfs::rename(prompts() / "b.md", prompts() / "c.md");
  settle(app, command(app, CommandKind::ReloadPrompts));
  EXPECT_EQ(app.prompt_studio->selected, 0u);
  EXPECT_EQ(selected_template(*app.prompt_studio)->id, "a");
  // Out-of-range choices and a closed studio change nothing.
  update(app, Message{msg::StudioSelectTemplate{999}});
  EXPECT_EQ(app.prompt_studio->selected, 0u);
  update(app, Message{msg::StudioClose{}});
  // A library that arrives after the studio was closed must not bring it back.
  update(app, Message{msg::PromptLibraryLoaded{prompts::load_prompt_library(std::nullopt)}});
  EXPECT_FALSE(app.prompt_studio);
  EXPECT_FALSE(enabled(app, CommandKind::ReloadPrompts));
}

TEST_F(Studio, FourUnreadableFilesShowThreeSkipLines) {
  // The byte 0xFF never occurs in UTF-8. The files are written out of order, so the lines a, b, c
  // show that the list is sorted before it is cut to three.
  for (const char* name : {"d.md", "b.md", "c.md", "a.md"}) spit(prompts() / name, "\xFF");
  open();
  const std::string picker =
      shown(prompt_template_picker(0, *app.prompt_studio->library, ui::Fill));
  EXPECT_NE(picker.find("a.md: not UTF-8 text, skipped\nb.md: not UTF-8 text, skipped\n"
                        "c.md: not UTF-8 text, skipped\n"),
            std::string::npos)
      << picker;
  EXPECT_EQ(picker.find("d.md"), std::string::npos);
}

TEST_F(Studio, NoSettingsPathGivesTheBuiltInsOnly) {
  app.settings_path.reset();
  open();
  EXPECT_EQ(app.prompt_studio->library->templates, prompts::builtin_templates());
  EXPECT_FALSE(enabled(app, CommandKind::OpenPromptsFolder));
}

TEST_F(Studio, CopyClosesTheFloatingStudioOnly) {
  open();
  select("check-thoroughly");
  // Kept unsettled, since `settle` would discard the clipboard write checked below.
  Task copied = command(app, CommandKind::CopyPrompt);
  EXPECT_FALSE(app.prompt_studio);
  ASSERT_EQ(copied.all<Task::WriteClipboard>().size(), 1u);
  EXPECT_EQ(copied.all<Task::WriteClipboard>()[0]->text,
            "Check, verify and test everything very thoroughly. Keep going until you really need "
            "me.");
  settle(app, command(app, CommandKind::PromptStudioDock));
  ASSERT_TRUE(app.prompt_studio && app.studio_docked);
  select("check-thoroughly");
  command(app, CommandKind::CopyPrompt);
  EXPECT_TRUE(app.prompt_studio);
}

TEST_F(Studio, DockedEditingTakesTheKeysAndEscapeGivesThemBack) {
  settle(app, command(app, CommandKind::PromptStudioDock));
  // An edit in the docked studio is what sets the focus flag; the first Escape clears it and
  // leaves the studio open.
  type("file", "f");
  EXPECT_TRUE(app.screen.focus.studio);
  const std::string docked = shown(docked_prompt_studio(app, View::text("main")));
  EXPECT_NE(docked.find("Inserts into: bash  \u00b7  Esc returns to the terminal"),
            std::string::npos)
      << docked;
  msg::KeyEvent esc;
  esc.key = ui::NamedKey::Escape;
  update(app, Message{esc});
  EXPECT_FALSE(app.screen.focus.studio);
  EXPECT_TRUE(app.prompt_studio);
  // Floating, an edit leaves the flag clear.
  settle(app, command(app, CommandKind::PromptStudioDock));
  type("file", "g");
  EXPECT_FALSE(app.screen.focus.studio);
}

// While the docked studio has the keys its edge is the accent and the focus
// pane keeps its place but draws a hollow cursor; without them, neither.
TEST_F(Studio, DockedWithTheKeysTheEdgeIsAccentAndTheCursorHollow) {
  app.terminal_widgets = true;
  TerminalPane& pane = app.terminals.at(1);
  // Without a session nothing fills the pane, so a blank grid gives the view something to draw.
  pane.snapshot = panes::blank_snapshot(40, 4, panes::session_palette(app.terminal_palette));
  settle(app, command(app, CommandKind::PromptStudioDock));
  ui::Headless h;
  auto draw = [&](bool keys) {
    app.screen.focus.studio = keys;
    // Clearing the cache makes the key read below come from this frame and not from the previous
    // call.
    pane.cache.clear();
    h.frame(pane_grid_view(app));
    // A pane that was not drawn counts as not solid; the later check that the cursor is solid
    // without the keys rules out that this is why the first one passes.
    const bool cursor_solid = pane.cache.key && pane.cache.key->focused;
    h.frame(docked_prompt_studio(app, View::space(ui::Fill, ui::Fill)));
    return std::pair{cursor_solid, h.vertices_colored(slot(UiSlot::Accent))};
  };
  const auto [solid_with_keys, accent_with_keys] = draw(true);
  const auto [solid_without, accent_without] = draw(false);
  EXPECT_FALSE(solid_with_keys);
  EXPECT_TRUE(solid_without);
  // Compares the two states because the accent may colour other parts of the studio in both.
  EXPECT_GT(accent_with_keys, accent_without);
}

// A real program reading its terminal: the prompt arrives as typed text and
// nothing reaches the program before Enter.
TEST_F(Studio, InsertTypesThePromptWithoutEnter) {
  // The file ends in a newline. Passed on, it would act as Enter and `cat` would receive the line
  // at once.
  spit(prompts() / "now.md", "---\nname: Now\n---\nReview {{project}} now\n");
  // Opening a FIFO that has no writer blocks, and /dev/zero has no end, so a loader that read
  // either would hang the `settle` below.
  ASSERT_EQ(::mkfifo((prompts() / "0-fifo.md").c_str(), 0644), 0);
  stdfs::create_symlink("/dev/zero", prompts() / "00-zero.md");
  const stdfs::path out = root_ / "received";
  terminal::testing::EventLog log;
  auto started = terminal::spawn_session(
      terminal::testing::script_options("cat > '" + out.string() + "'"), log.sender());
  ASSERT_TRUE(started.ok());
  // The session moves into the pane, and the reference is valid only while the pane keeps it.
  terminal::TerminalSession& session =
      app.terminals.at(1).session.emplace(std::move(started).value());
  settle(app, command(app, CommandKind::PromptStudioDock));
  ASSERT_EQ(selected_template(*app.prompt_studio)->id, "now");
  ASSERT_TRUE(enabled(app, CommandKind::InsertPrompt));
  type("project", "proj");
  // Not settled: the text is sent to the session within `update` itself.
  Task t = command(app, CommandKind::InsertPrompt);
  EXPECT_TRUE(app.prompt_studio);  // docked: stays open
  EXPECT_FALSE(app.screen.focus.studio);
  EXPECT_EQ(t.all<Task::UnfocusAll>().size(), 1u);
  EXPECT_FALSE(app.pending_paste);
  // The line sits in the terminal's line editor until Enter.
  ASSERT_TRUE(wait_until([&] {
    return terminal::testing::grid_text(session).find("Review proj now") != std::string::npos;
  }));
  EXPECT_EQ(slurp(out), "");
  // The terminal turns the carriage return into a newline, which completes the line for `cat` and
  // ends the text in the file.
  terminal::write_input(session, "\r");
  EXPECT_TRUE(wait_until([&] { return slurp(out) == "Review proj now\n"; })) << slurp(out);
}

TEST_F(Studio, InsertNeedsALiveSessionAndAFilledText) {
  settle(app, command(app, CommandKind::PromptStudio));
  // With no placeholders to fill, the missing session is the only thing left to keep Insert off.
  select("check-thoroughly");
  EXPECT_FALSE(enabled(app, CommandKind::InsertPrompt));  // the pane has no session
  // Sent although disabled, since `update` has to refuse it by itself.
  command(app, CommandKind::InsertPrompt);
  EXPECT_TRUE(app.prompt_studio);  // nothing happened
  // Nor does either form offer the pane as a target.
  const View overlay = prompt_studio_overlay(app);
  EXPECT_NE(shown(overlay).find("Inserts into: bash"), std::string::npos);
  EXPECT_NE(shown(overlay).find("No terminal to insert into; Copy still works."),
            std::string::npos);
  // The result points into `overlay`, so that view must stay alive while the button is checked.
  const View* insert = testing::button_with(overlay, "Insert (no Enter)");
  ASSERT_NE(insert, nullptr);
  EXPECT_FALSE(insert->on_press());
  settle(app, command(app, CommandKind::PromptStudioDock));
  const View docked = docked_prompt_studio(app, View::text("main"));
  EXPECT_NE(shown(docked).find("No terminal to insert into; Copy still works."), std::string::npos);
  insert = testing::button_with(docked, "Insert (no Enter)");
  ASSERT_NE(insert, nullptr);
  EXPECT_FALSE(insert->on_press());
}

}  // namespace
}  // namespace brisklane::app
