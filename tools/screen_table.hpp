#pragma once
// Every screen a user can get the window into, one row each: how to reach it
// through the program's own messages from a freshly booted window, over
// real files (a temporary git repository made with git, plain folders, a
// settings file). The layout test checks each row's geometry; `screen-shots`
// draws each row to a PNG.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::screens {

using app::App;
using app::Message;

// The folders and files the screens are reached over, made on construction
// in a fresh temporary folder and removed with it. The process's HOME and
// configuration folder point into it meanwhile, so that neither the user's
// settings nor their git configuration reach the screens.
class ScreenFiles {
 public:
  ScreenFiles();
  ~ScreenFiles();
  ScreenFiles(const ScreenFiles&) = delete;
  ScreenFiles& operator=(const ScreenFiles&) = delete;

  // Empty when everything was made; else what failed.
  const std::string& error() const { return error_; }

  std::filesystem::path root;
  // A shop's repository: commits, a staged change, an unstaged change with a
  // 300-column line, an untracked file, a folder of many files and a linked
  // worktree beside it.
  std::filesystem::path repo;
  std::filesystem::path linked;  // the linked worktree
  std::filesystem::path solo;    // a repository with one worktree
  std::filesystem::path plain;   // a folder that is no repository
  std::filesystem::path paused;  // its own configuration names a program
  std::filesystem::path broken;  // git fails on its corrupt index
  std::filesystem::path settings;
  std::filesystem::path agent;  // an executable standing where an agent would be installed

 private:
  void make();
  void git(const std::filesystem::path& at, std::vector<std::string> args);
  std::string error_;
  std::vector<std::pair<std::string, std::string>> saved_env_;
};

// Feeds messages to the application as the event loop would, but runs each
// job of the tasks they return on this thread, so that a state is reached
// without waiting on anything.
class ScreenDriver {
 public:
  ScreenDriver(App& app, const ScreenFiles& files) : app(app), files(files) {}

  // The message and everything its tasks lead to.
  void send(Message m);
  // The message alone: its jobs are dropped, as if they were still running.
  void post(Message m);
  void command(app::CommandKind kind);
  void run(app::Task task);

  App& app;
  const ScreenFiles& files;

 private:
  std::size_t budget_ = 2000;  // messages; a loop of jobs ends here
};

// What a row's state must and must not show, so that a row that lands in
// another state (a page stuck on its placeholder, an empty overlay) fails.
// Each entry matches any text of the window that contains it: a label, an
// input's value (its placeholder while empty) or a canvas's widest line.
struct ScreenTexts {
  // Laid out with a size, inside the window and inside every scroll area
  // around it (at its start), at the default size and at the smallest.
  std::vector<std::string> shown;
  // The same at the default size only: at the smallest the text lies below
  // the end of its scroll area, or sits in what gives way to keep the rest.
  std::vector<std::string> shown_wide;
  // Nowhere to be seen at either size.
  std::vector<std::string> hidden;
};

struct Screen {
  std::string name;  // also the PNG's name: lower case and dashes
  std::function<void(ScreenDriver&)> reach;
  ScreenTexts texts;
  // The folder the window starts in.
  std::filesystem::path ScreenFiles::*folder = &ScreenFiles::repo;
  // Whether the boot's own jobs (listing the folder, looking for agents) ran.
  bool boot_settled = true;
};

const std::vector<Screen>& screen_table();

// A window booted in the row's folder with one shell, brought to the row's
// state. `terminal_widgets` draws the terminals (off for layout alone).
App reach_screen(const Screen& screen, const ScreenFiles& files, bool terminal_widgets);

}  // namespace brisklane::screens
