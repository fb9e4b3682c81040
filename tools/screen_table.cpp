/*
 * Builds a set of small Git repositories in a temporary folder and brings a freshly booted window
 * to any screen of a fixed table, with the texts that should and should not be seen there.
 * ScreenFiles comes first: it points HOME and the configuration folders at its own tree until it
 * is destroyed. reach_screen then boots a window in the folder a row names and hands it to a
 * ScreenDriver, which feeds messages to the program's update function and runs the resulting jobs
 * at once, on the calling thread. The rows' expected texts depend on the exact file contents,
 * commit messages and change states made here, so the two have to be changed together.
 */
#include "screen_table.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <utility>
#include <variant>

#include "app/boot.hpp"
#include "app/update.hpp"
#include "git/paths.hpp"
#include "git/runner.hpp"
#include "terminal/shell.hpp"

namespace brisklane::screens {

namespace stdfs = std::filesystem;
using app::Command;
using app::CommandKind;
namespace msg = app::msg;
namespace vm = app::viewer_msg;

namespace {

// Makes missing parent folders and replaces an existing file. A folder that cannot be made throws,
// which the ScreenFiles constructor turns into its error text.
void write(const stdfs::path& path, const std::string& text) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The viewer rows count on this text. It has 22 lines, and make() appends an empty line and a
// comment in the working tree, which gives the "24 lines" they expect.
const char* const kMain = R"(#include <iostream>
#include <string>
#include <vector>

#include "cart.hpp"

// Reads an order from the command line and prints its total.
int main(int argc, char** argv) {
  shop::Cart cart;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string item = argv[i];
    const int quantity = std::stoi(argv[i + 1]);
    if (quantity <= 0) {
      std::cerr << "skipping " << item << ": quantity must be positive\n";
      continue;
    }
    cart.add(item, quantity);
  }
  std::cout << "items: " << cart.count() << "\n";
  std::cout << "total: " << cart.total_cents() / 100 << "." << cart.total_cents() % 100 << "\n";
  return cart.empty() ? 1 : 0;
}
)";

// Committed once as it is and once with a comment at its end; that second version is the change
// the history-commit row looks for.
const char* const kCart = R"(#include "cart.hpp"

namespace shop {

void Cart::add(const std::string& item, int quantity) {
  lines_.push_back({item, quantity});
}

int Cart::count() const {
  int n = 0;
  for (const auto& line : lines_) n += line.quantity;
  return n;
}

}  // namespace shop
)";

// The version without the long line is committed and the one with it is left in the working tree,
// so the long line shows up as an added line in the diff.
std::string prices(bool with_long_line) {
  std::string out =
      "#include \"prices.hpp\"\n\nnamespace shop {\n\nint price_cents(const std::string& item) "
      "{\n  if (item == \"apple\") return 45;\n  if (item == \"bread\") return 260;\n";
  if (with_long_line) {
    // One line of 300 columns: a table a formatter would not break.
    std::string line = "  static const char* const kCodes[] = {";
    // The opening is 39 characters and each entry adds 12, so the loop stops after 22 entries at
    // 303. The cut to 296 and the 4 closing characters then make exactly 300.
    for (int i = 0; line.size() < 292; ++i) line += "\"SKU-" + std::to_string(1000 + i) + "\", ";
    line.resize(296);
    line += "\"\"};";
    out += line + "\n";
  }
  return out + "  return 0;\n}\n\n}  // namespace shop\n";
}

}  // namespace

// Never throws for a failed setup: the reason goes to error_, which callers have to check before
// using the folders. If an exception left the constructor, the destructor would not run, and the
// changed environment and the temporary folder would stay behind.
ScreenFiles::ScreenFiles() {
  std::string tmpl = (stdfs::temp_directory_path() / "brisklane-screens-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a buffer of its own to change. On
  // failure root and saved_env_ stay empty, and the destructor then has nothing to undo.
  if (!::mkdtemp(tmpl.data())) {
    error_ = "no temporary folder";
    return;
  }
  root = tmpl;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "GIT_CONFIG_NOSYSTEM"}) {
    const char* v = std::getenv(name);
    // The one-byte mark stands for a variable that was not set, because an empty string is a value
    // a variable can really have. The destructor unsets the marked ones instead of setting them
    // empty.
    saved_env_.emplace_back(name, v ? std::string(v) : std::string("\x01"));
  }
  ::setenv("HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "home" / ".config").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (root / "home" / ".local" / "state").c_str(), 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  // Runs after the environment is changed, so that the git commands inside read the configuration
  // in root and not the user's own.
  try {
    make();
  } catch (const std::exception& e) {
    // A git error recorded earlier is kept, since it is nearer to the cause than what threw
    // afterwards.
    if (error_.empty()) error_ = e.what();
  }
}

ScreenFiles::~ScreenFiles() {
  for (const auto& [name, value] : saved_env_) {
    if (value == "\x01")
      ::unsetenv(name.c_str());
    else
      ::setenv(name.c_str(), value.c_str(), 1);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor. root is
  // empty when no temporary folder was made.
  std::error_code ec;
  if (!root.empty()) stdfs::remove_all(root, ec);
}

// The first failure sticks: later calls return at once, so error_ names the command that went
// wrong and not one that failed as a result. args must not be empty, since its first word goes
// into the message. An error from run_git itself and a nonzero exit code are both failures.
void ScreenFiles::git(const stdfs::path& at, std::vector<std::string> args) {
  if (!error_.empty()) return;
  auto run = git::run_git(at, args, std::chrono::seconds(30));
  if (!run.ok())
    error_ = "git " + args.front() + ": " + run.error();
  else if (run.value().code != 0)
    error_ = "git " + args.front() + ": " + run.value().stderr;
}

// The steps depend on their order, as each commit takes the files as they are at that moment.
// Changing a name, a message or a file here can make a row of the table fail.
void ScreenFiles::make() {
  // Commits need a name and an address, which the changed HOME would otherwise not supply. The
  // default branch is fixed because the history rows expect "main" in their title.
  write(root / "home" / ".gitconfig",
        "[user]\n\tname = Dana Reyes\n\temail = dana@example.org\n"
        "[init]\n\tdefaultBranch = main\n");
  settings = root / "home" / ".config" / "Brisklane" / "settings.toml";
  write(settings, "");

  repo = root / "shop";
  stdfs::create_directories(repo);
  git(repo, {"init", "-q"});
  write(repo / "README.md", "# shop\n\nA small cart and price list.\n");
  write(repo / "src" / "main.cpp", kMain);
  write(repo / "src" / "cart.cpp", kCart);
  write(repo / "src" / "prices.cpp", prices(false));
  git(repo, {"add", "-A"});
  git(repo, {"commit", "-q", "-m", "Cart and prices"});
  // A folder of many files, for long listings.
  for (int i = 1; i <= 160; ++i) {
    char name[32];
    // Padding to three digits keeps the names in number order when sorted as text: orders-002.csv
    // comes before orders-010.csv.
    std::snprintf(name, sizeof name, "orders-%03d.csv", i);
    write(repo / "data" / name, "item,quantity\napple,3\nbread,1\n");
  }
  git(repo, {"add", "-A"});
  git(repo, {"commit", "-q", "-m", "Sample orders"});
  write(repo / "src" / "cart.cpp",
        std::string(kCart) +
            "\n// Lines keep the order items came in, so a receipt lists them as they were "
            "bought.\n");
  // The last commit on main, and so the one history_with_commit finds at the front of the log.
  // With -a only tracked files are taken, which is enough because cart.cpp was committed before.
  git(repo, {"commit", "-q", "-am", "Note on the order of lines"});
  linked = root / "shop-discounts";
  // git makes the folder itself, so it is not created beforehand. The branch starts at the latest
  // commit on main, which becomes the common commit of the compare page; the commit that follows
  // moves only the branch.
  git(repo, {"worktree", "add", "-q", "-b", "feature/discounts", linked.string()});
  write(linked / "src" / "discounts.cpp", "// Ten percent off from ten items on.\n");
  git(linked, {"add", "-A"});
  git(linked, {"commit", "-q", "-m", "Discounts"});
  // The working tree's changes: one staged, one not, one untracked.
  write(repo / "src" / "main.cpp", std::string(kMain) + "\n// Exit code 1: nothing was bought.\n");
  // Only main.cpp is staged, by name. The git panel row expects "Commit 1 staged file", so a wider
  // add here would break it.
  git(repo, {"add", "src/main.cpp"});
  write(repo / "src" / "prices.cpp", prices(true));
  write(repo / "notes.txt", "ask about bulk prices\n");

  // A repository with no linked worktree, for the compare page's message that it needs two.
  solo = root / "notes-repo";
  stdfs::create_directories(solo);
  git(solo, {"init", "-q"});
  write(solo / "todo.md", "- price list\n");
  git(solo, {"add", "-A"});
  git(solo, {"commit", "-q", "-m", "Start"});

  // Stays without a repository of its own. git also looks in parent folders, so root must not
  // become a repository either, or the "not in a Git repository" rows would fail.
  plain = root / "downloads";
  write(plain / "invoice.txt", "Invoice 2041\n");

  paused = root / "vendor-lib";
  stdfs::create_directories(paused);
  git(paused, {"init", "-q"});
  // This setting in the repository's own configuration is what the paused rows expect to see
  // named. No commit is needed for that.
  git(paused, {"config", "core.pager", "less -R"});

  broken = root / "old-shop";
  stdfs::create_directories(broken);
  git(broken, {"init", "-q"});
  write(broken / "a.txt", "a\n");
  git(broken, {"add", "-A"});
  git(broken, {"commit", "-q", "-m", "a"});
  // Has to come last, since add and commit need a readable index. The folder is still a
  // repository, so the page shows a git error rather than the text for a plain folder.
  write(broken / ".git" / "index", "not an index");

  // A stand-alone script in place of the real program; it prints the same version that agent_found
  // reports.
  agent = root / "agents" / "claude";
  write(agent, "#!/bin/sh\necho 1.0.0\n");
  ::chmod(agent.c_str(), 0755);
}

// Handles the message and what follows from it before it returns, because run() calls back into
// send(). Each message takes one from the budget, and at zero further ones are dropped; this ends
// a chain in which updates keep asking for more work.
void ScreenDriver::send(Message m) {
  if (budget_ == 0) return;
  --budget_;
  run(app::update(app, std::move(m)));
}

// Drops the task that the update returns, so its jobs never run and the window stays in its
// waiting state. Use send() where the result should arrive.
void ScreenDriver::post(Message m) {
  (void)app::update(app, std::move(m));
}

void ScreenDriver::command(CommandKind kind) {
  send(msg::RunCommand{Command(kind)});
}

// Works through the operations in order and depth first: the message from one is fully handled
// before the next starts. Operations that are neither a message nor a job are passed over, so a
// row that needs a timer's message sends it itself.
void ScreenDriver::run(app::Task task) {
  for (auto& op : task.ops()) {
    if (auto* s = std::get_if<app::Task::Send>(&op)) {
      send(std::move(s->message));
    } else if (auto* job = std::get_if<app::Task::Job>(&op)) {
      // Stays empty when the job has nothing to report, and then no message is sent. A standard
      // exception from the job becomes its failure message; one thrown by the update that follows
      // is not caught here.
      std::optional<Message> out;
      try {
        out = job->run();
      } catch (const std::exception& e) {
        out = job->on_failure(e.what());
      }
      if (out) send(std::move(*out));
    }
  }
}

namespace {

void viewer(ScreenDriver& d, app::ViewerMessage m) {
  d.send(msg::Viewer{std::move(m)});
}

void open_file(ScreenDriver& d) {
  viewer(d, vm::Open{d.files.repo / "src" / "main.cpp"});
}

// Reports a fixed result, one agent found with a version and one missing, so that the rows using
// it do not depend on what the machine has installed.
void agent_found(ScreenDriver& d) {
  app::AgentInstall claude{app::AgentKind::Claude};
  claude.found = app::AgentInstall::Found::WithVersion;
  claude.path = d.files.agent;
  claude.version = "1.0.0";
  app::AgentInstall codex{app::AgentKind::Codex};
  codex.found = app::AgentInstall::Found::Missing;
  d.send(msg::AgentsProbed{{claude, codex}});
}

// The dashboard's jobs have run by the time the second message is sent, as command() does not
// return before. The worktree is named by the key made from its path.
void remove_worktree_dialog(ScreenDriver& d) {
  d.command(CommandKind::GitDashboard);
  d.send(msg::RunCommand{
      Command::with_key(CommandKind::RemoveWorktree, git::path_key(d.files.linked))});
}

void history_with_commit(ScreenDriver& d) {
  d.command(CommandKind::ToggleGitPanel);
  d.command(CommandKind::GitHistory);
  // Read after both commands, when the log has arrived. If it failed or is empty, no commit is
  // opened and the row's expected texts will be missing.
  const auto& history = d.app.git.history;
  if (history && history->history && history->history->log.ok() &&
      !history->history->log.value().empty())
    d.send(msg::ShowCommit{history->history->log.value().front().hash});
}

// The focused pane's shell starts when the pane widget gives the pane its
// first size; a paste before that has no shell to go to.
void start_shell(ScreenDriver& d) {
  const auto& tab = d.app.tabs.at(d.app.active_tab);
  // Any size that gives the pane some room would do to start the shell; 80 by 24 is the usual
  // terminal size.
  d.send(msg::Pane{tab.focused, app::PaneAction::Resize{80, 24}});
}

// The text has two line feeds, one after each command, which is the "Paste 2 lines?" that the rows
// expect.
void paste(ScreenDriver& d) {
  start_shell(d);
  d.send(msg::ClipboardRead{"make clean\nmake test\n", std::nullopt, false});
}

// Text where a number belongs gives the one problem the banner counts. The file stays like this
// until reach_screen empties it for the next screen.
void settings_problem(ScreenDriver& d) {
  write(d.files.settings, "[terminal]\nfont_size = \"large\"\n");
  d.command(CommandKind::ReloadSettings);
}

void notice(ScreenDriver& d) {
  d.send(msg::FileLinkResolved{"src/checkout.cpp", std::nullopt, std::nullopt});
}

using Files = ScreenFiles;

// The helpers build the step functions of the rows. These outlive this call, so they capture
// commands and functions by value. A row's shown texts are expected at any size, shown_wide only
// where the window has room, and hidden ones, often a loading text, must be gone.
std::vector<Screen> make_table() {
  auto cmd = [](CommandKind k) { return [k](ScreenDriver& d) { d.command(k); }; };
  auto panel_and = [](CommandKind panel, std::function<void(ScreenDriver&)> then) {
    return [panel, then](ScreenDriver& d) {
      d.command(panel);
      then(d);
    };
  };
  // The folder is a pointer to a member of ScreenFiles, so the table can be built before any
  // folders exist; reach_screen applies it to the actual object.
  auto page = [](std::string name, CommandKind k, stdfs::path Files::*folder, ScreenTexts texts) {
    return Screen{std::move(name), [k](ScreenDriver& d) { d.command(k); }, std::move(texts),
                  folder};
  };
  // Holds a page in its loading state in two ways: post() drops the page's own jobs, and the false
  // at the end keeps the boot task from running.
  auto page_loading = [](std::string name, CommandKind k, ScreenTexts texts) {
    return Screen{std::move(name), [k](ScreenDriver& d) { d.post(msg::RunCommand{Command(k)}); },
                  std::move(texts), &Files::repo, false};
  };
  // What a page shows while the git panel reads the folder, and where the
  // compare page waits for its first comparison.
  const std::string reading = "Reading the repository\u2026";
  const std::string reading_worktrees = "Reading the worktrees\u2026";
  std::vector<Screen> t = {
      // The workspace and its side panels.
      {"workspace",
       [](ScreenDriver&) {},
       // The status bar's last items give way in a narrow window.
       {.shown = {"\u25cf Running"}, .shown_wide = {"Tab 1/1 \u00b7 1 pane", "Brisklane 0.2.1"}}},
      {"explorer",
       [](ScreenDriver& d) {
         // The explorer has to be open before its data folder is unfolded; the row then looks for
         // the first of the 160 files in it.
         d.command(CommandKind::ToggleExplorer);
         d.send(msg::ExplorerToggle{d.files.repo / "data"});
       },
       {.shown = {"EXPLORER", "data", "orders-001.csv", "Open tab here"},
        .hidden = {"Loading\u2026"}}},
      {"ai-workspace",
       cmd(CommandKind::ToggleAiPanel),
       // Whether the agents are installed is the machine's: the row only
       // asks that their lookup ended.
       {.shown = {"AI WORKSPACE", "AGENTS", "Claude Code", "PROJECT"},
        .shown_wide = {"Git repository root", "No agent files"},
        .hidden = {"Detecting\u2026"}}},
      {"git-panel",
       cmd(CommandKind::ToggleGitPanel),
       {.shown = {"GIT", "main.cpp", "prices.cpp", "notes.txt"},
        .shown_wide = {"BRANCHES", "feature/discounts", "RECENT COMMITS",
                       "Note on the order of lines", "History & activity\u2026"},
        .hidden = {reading}}},
      // The message is painted by the editor's canvas, out of the layout's
      // sight: the row checks the block around it.
      {"git-panel-commit-message",
       panel_and(CommandKind::ToggleGitPanel,
                 [](ScreenDriver& d) {
                   d.send(msg::CommitEditorAction{
                       ui::TextEditorAction::insert("Say why an order is empty")});
                 }),
       {.shown = {"COMMIT"}, .shown_wide = {"Commit 1 staged file"}}},
      {"git-panel-new-branch",
       panel_and(CommandKind::ToggleGitPanel,
                 [](ScreenDriver& d) { d.send(msg::NewBranchNameChanged{"fix/rounding"}); }),
       {.shown = {"GIT"}, .shown_wide = {"fix/rounding"}}},
      {"monitor",
       panel_and(CommandKind::ToggleMonitor,
                 [](ScreenDriver& d) {
                   d.send(msg::Tick{});
                   d.send(msg::Tick{});
                 }),
       {.shown = {"MONITOR", "SYSTEM", "Memory"},
        .shown_wide = {"TERMINALS"},
        .hidden = {"Measuring\u2026"}}},
      // The file viewer. Its tab strip takes what the toolbar leaves: none
      // in a narrow window.
      {"viewer-empty",
       cmd(CommandKind::ToggleViewer),
       {.shown = {"Find", "Open a file from the explorer (View) or from a Git diff."}}},
      {"viewer-file",
       open_file,
       {.shown = {"C++ \u00b7 24 lines \u00b7 UTF-8 \u00b7 LF"},
        .shown_wide = {"main.cpp"},
        .hidden = {"Open a file from the explorer"}}},
      {"viewer-find",
       [](ScreenDriver& d) {
         // "cart" stands on six lines of main.cpp: the include, the declaration, the add call, the
         // two prints and the return. The search starts at the first, hence "1 of 6 lines".
         open_file(d);
         viewer(d, vm::OpenFind{});
         viewer(d, vm::FindQuery{"cart"});
       },
       {.shown = {"cart", "1 of 6 lines"}, .shown_wide = {"main.cpp"}}},
      // In a narrow window the explorer gives way beside the viewer.
      {"viewer-beside-explorer",
       panel_and(CommandKind::ToggleExplorer, open_file),
       {.shown = {"C++ \u00b7 24 lines"}, .shown_wide = {"EXPLORER", "README.md", "main.cpp"}}},
      // The Prompt Studio. Docked in a low window, its template list lies
      // below the end of its scroll area.
      {"studio-docked",
       [](ScreenDriver& d) {
         d.command(CommandKind::PromptStudio);
         // The first command opens the studio floating, as the studio-floating row shows, and this
         // one moves it beside the terminal.
         d.command(CommandKind::PromptStudioDock);
       },
       {.shown = {"Prompt Studio", "Inserts into: sh", "Float", "Insert (no Enter)"},
        .shown_wide = {"Explain error", "PREVIEW"}}},
      {"studio-floating",
       cmd(CommandKind::PromptStudio),
       {.shown = {"Prompt Studio", "Dock beside terminal", "Explain error", "Insert (no Enter)"}}},
      {"studio-docked-beside-viewer",
       [](ScreenDriver& d) {
         open_file(d);
         d.command(CommandKind::PromptStudio);
         d.command(CommandKind::PromptStudioDock);
       },
       // In a narrow window the docked studio narrows, then gives way to
       // the viewer.
       {.shown = {"C++ \u00b7 24 lines"},
        .shown_wide = {"Prompt Studio", "Inserts into: sh", "main.cpp", "Explain error"}}},
      // The pages, ready and in each placeholder state. In a low window the
      // Control Center's sections lie below the end of the page.
      page("control-center", CommandKind::GitDashboard, &Files::repo,
           {.shown = {"Git Control Center", "Refresh", "STAGED"},
            .shown_wide = {"WORKTREES", "shop-discounts", "LOCAL BRANCHES",
                           "Note on the order of lines", "prices.cpp"},
            .hidden = {reading, "Loading\u2026", "loading\u2026", "counting\u2026"}}),
      page_loading("control-center-reading", CommandKind::GitDashboard, {.shown = {reading}}),
      page("control-center-not-repository", CommandKind::GitDashboard, &Files::plain,
           {.shown = {"The focused terminal is not in a Git repository"}, .hidden = {reading}}),
      page("control-center-paused", CommandKind::GitDashboard, &Files::paused,
           {.shown = {"Git is paused for this repository", "core.pager", "Trust this repository"},
            .hidden = {reading}}),
      page("control-center-failed", CommandKind::GitDashboard, &Files::broken,
           {.shown = {"git reported an error"}, .hidden = {reading}}),
      page("mission-control", CommandKind::MissionControl, &Files::repo,
           {.shown = {"Mission Control", "No agents running", "Claude Code"},
            .hidden = {"detecting\u2026"}}),
      page_loading("mission-control-looking-for-agents", CommandKind::MissionControl,
                   {.shown = {"Mission Control", "detecting\u2026"}, .hidden = {"not installed"}}),
      {"mission-control-agent-found",
       [](ScreenDriver& d) {
         agent_found(d);
         d.command(CommandKind::MissionControl);
       },
       // Codex's card lies below the end of the page in a low window.
       {.shown = {"1.0.0"},
        .shown_wide = {"not installed (not on PATH)"},
        .hidden = {"detecting\u2026"}}},
      {"compare",
       [](ScreenDriver& d) {
         d.command(CommandKind::CompareWorktrees);
         // The page's first comparison waits for the git panel's read of
         // the repository; a refresh asked for then compares at once.
         d.command(CommandKind::GitRefresh);
       },
       // The file table's rows are painted by its list, out of the layout's
       // sight; the cards above it count them.
       {.shown = {"Compare Worktrees", "common commit", "lines \u00b7 feature/discounts"},
        .shown_wide = {"A \u00b7 CHANGED", "FILES CHANGED SINCE THE COMMON COMMIT",
                       "Click a file to see it in A beside B."},
        .hidden = {reading, reading_worktrees}}},
      page_loading("compare-reading", CommandKind::CompareWorktrees, {.shown = {reading}}),
      {"compare-one-worktree",
       [](ScreenDriver& d) {
         d.command(CommandKind::CompareWorktrees);
         // The open page's tick compares once the git panel has read the
         // repository.
         d.send(msg::FastTick{});
       },
       {.shown = {"Compare needs two worktrees", "Agent in new worktree\u2026"},
        .hidden = {reading_worktrees}},
       &Files::solo},
      page("compare-not-repository", CommandKind::CompareWorktrees, &Files::plain,
           {.shown = {"The focused terminal is not in a Git repository"},
            .hidden = {reading, reading_worktrees}}),
      page("compare-paused", CommandKind::CompareWorktrees, &Files::paused,
           {.shown = {"Git is paused for this repository", "Trust this repository"},
            .hidden = {reading, reading_worktrees}}),
      page("compare-failed", CommandKind::CompareWorktrees, &Files::broken,
           {.shown = {"git reported an error"}, .hidden = {reading, reading_worktrees}}),
      // Overlays and dialogs. A card taller than a low window scrolls its
      // body between its title and its actions; the last menus' titles and
      // dropdowns give way in a narrow window.
      {"palette",
       cmd(CommandKind::CommandPalette),
       {.shown = {"Type a command\u2026", "New Tab",
                  "\u2191\u2193 select \u00b7 Enter run \u00b7 Esc close"}}},
      {"menu-first",
       [](ScreenDriver& d) { d.send(msg::MenuOpen{0}); },
       {.shown = {"New Tab", "Open Settings File"}, .shown_wide = {"Quit Brisklane"}}},
      {"menu-last",
       [](ScreenDriver& d) { d.send(msg::MenuOpen{d.app.menus.size() - 1}); },
       {.shown_wide = {"Keyboard Shortcuts", "About Brisklane"}}},
      {"shortcuts",
       cmd(CommandKind::KeyboardShortcuts),
       {.shown = {"Keyboard Shortcuts", "Close (Esc)", "Ctrl+Shift+A"}}},
      {"about",
       cmd(CommandKind::About),
       {.shown = {"Version 0.2.1", "Terminal font: JetBrains Mono (SIL Open Font License 1.1).",
                  "Close (Esc)"}}},
      {"history",
       panel_and(CommandKind::ToggleGitPanel,
                 [](ScreenDriver& d) { d.command(CommandKind::GitHistory); }),
       {.shown = {"History \u00b7 main", "Note on the order of lines",
                  "Select a commit to see its changes."},
        .hidden = {"Loading\u2026"}}},
      // The commit's widest line is its added comment.
      {"history-commit",
       history_with_commit,
       {.shown = {"History \u00b7 main", "Lines keep the order items came in"},
        .hidden = {"Select a commit to see its changes.", "Loading\u2026"}}},
      {"diff-long-line",
       panel_and(CommandKind::ToggleGitPanel,
                 [](ScreenDriver& d) {
                   // Asks for the working tree's diff, because the long line in prices.cpp is
                   // never staged.
                   d.send(msg::ShowDiff{"src/prices.cpp", app::DiffMode::WorkingTree});
                 }),
       {.shown = {"src/prices.cpp", "unstaged changes", "\"SKU-1000\""},
        .hidden = {"Loading\u2026", "cut off after"}}},
      {"worktree-new",
       [](ScreenDriver& d) {
         agent_found(d);
         d.command(CommandKind::GitRefresh);  // the dialog needs a repository read
         d.command(CommandKind::AgentWorktree);
         d.send(msg::WorktreeBranchInput{"agent/claude-1"});
       },
       {.shown = {"Agent in a new worktree", "NEW BRANCH", "agent/claude-1",
                  "Create and start (Enter)"}}},
      {"worktree-remove",
       remove_worktree_dialog,
       {.shown = {"Remove this worktree?", "Cancel (Esc)", "Remove (Enter)"}}},
      {"close-confirmation",
       [](ScreenDriver& d) {
         // The result of the check for running programs is sent directly, so nothing called top
         // has to run in the shell.
         d.send(msg::CloseCheckDone{{app::CloseTarget::Quit{}}, {"top"}});
       },
       {.shown = {"Quit Brisklane?", "This program is still running", "\u2022 top",
                  "Quit (Enter)"}}},
      {"drop",
       [](ScreenDriver& d) { d.send(msg::FileHovered{}); },
       {.shown = {"Drop to insert the path",
                  "Quoted for sh \u00b7 inserted at the prompt, not executed"}}},
      {"every-overlay",
       [](ScreenDriver& d) {
         // Opens the overlays over one another without closing any. The row then checks that the
         // menu, the palette and the quit dialog are still all laid out.
         agent_found(d);
         d.command(CommandKind::ToggleGitPanel);
         d.command(CommandKind::GitHistory);
         d.send(msg::ShowDiff{"src/prices.cpp", app::DiffMode::WorkingTree});
         remove_worktree_dialog(d);
         d.command(CommandKind::AgentWorktree);
         d.command(CommandKind::PromptStudio);
         d.command(CommandKind::About);
         d.command(CommandKind::KeyboardShortcuts);
         d.send(msg::CloseCheckDone{{app::CloseTarget::Quit{}}, {"top"}});
         d.command(CommandKind::CommandPalette);
         d.send(msg::MenuOpen{1});
       },
       {.shown = {"Copy Selection", "Type a command\u2026", "Quit Brisklane?"}}},
      // The strips under the header. The find bar's input keeps its width
      // and its result text gives way in a narrow window.
      {"paste-confirmation",
       paste,
       {.shown = {"Paste 2 lines?", "Paste and run (Enter)", "Cancel (Esc)"},
        .shown_wide = {"This shell has not enabled bracketed paste"}}},
      {"find-bar",
       [](ScreenDriver& d) {
         d.command(CommandKind::FindInTerminal);
         d.send(msg::FindQueryChanged{"make"});
       },
       {.shown = {"make", "\u00d7 (Esc)"}, .shown_wide = {"Not found"}}},
      {"settings-banner",
       settings_problem,
       {.shown = {"settings.toml: 1 problem", "terminal.font_size", "Open settings"}}},
      {"notice",
       notice,
       {.shown = {"Not opened: src/checkout.cpp is not a file in this terminal's folder"}}},
      {"every-strip",
       [](ScreenDriver& d) {
         settings_problem(d);
         paste(d);
         notice(d);
         // No query follows, unlike in the find-bar row, so the bar still shows its hint.
         d.command(CommandKind::FindInTerminal);
       },
       {.shown = {"settings.toml: 1 problem", "Paste 2 lines?", "Not opened: src/checkout.cpp",
                  "in terminal output"},
        .shown_wide = {"Type to search the output and scrollback"}}},
  };
  return t;
}

// The detected shell that keeps the screens alike from machine to machine:
// a plain `sh` (no bracketed paste, no user start-up files); else the first.
std::vector<terminal::ShellProfile> plain_shell() {
  auto shells = terminal::detect_shells();
  // Compares the file name alone, so /bin/sh and /usr/bin/sh both match, while bash does not.
  for (const auto& s : shells)
    if (stdfs::path(s.program).filename() == "sh") return {s};
  // Without the check, resizing an empty list would add a profile with no program in it.
  if (!shells.empty()) shells.resize(1);
  return shells;
}

}  // namespace

// Built on the first call and kept until the program ends, so pointers to its rows stay valid.
const std::vector<Screen>& screen_table() {
  static const std::vector<Screen> table = make_table();
  return table;
}

// Starts from the machine's boot inputs, then replaces those that would make screens differ: the
// shell, the folder, the settings and the saved session, as well as ssh and docker. The files
// object must have been set up without an error.
App reach_screen(const Screen& screen, const ScreenFiles& files, bool terminal_widgets) {
  app::BootInputs in = app::environment_boot_inputs();
  in.shells = plain_shell();
  in.current_folder = files.*screen.folder;
  in.settings_path = files.settings;
  in.read_session = nullptr;
  in.ssh_config.reset();
  in.docker_program.reset();
  // Clears what an earlier screen, such as settings-banner, left in the shared file. It has to
  // happen before the boot.
  write(files.settings, "");
  auto booted = app::boot(in);
  App& window = booted.first;
  window.terminal_widgets = terminal_widgets;
  ScreenDriver d(window, files);
  // Skipped for the loading pages, whose window must not get the answers to its first requests.
  if (screen.boot_settled) d.run(std::move(booted.second));
  screen.reach(d);
  // window is a reference into the pair, so a plain return would not move it out; the driver is
  // not used after this.
  return std::move(window);
}

}  // namespace brisklane::screens
