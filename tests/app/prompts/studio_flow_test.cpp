// The docked Prompt Studio from a real start-up: settings and session files
// on disk, a prompts folder with files that cannot be templates, and a real
// shell in the restored pane.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../fs/temp_dir.hpp"
#include "../../terminal/session_test_util.hpp"
#include "../agents/agent_fixture.hpp"
#include "app/boot.hpp"
#include "app/command_table.hpp"
#include "app/prompts/actions.hpp"
#include "app/update.hpp"
#include "settings/session.hpp"
#include "terminal/operations.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using fs::test::slurp;
using fs::test::spit;
using terminal::testing::wait_until;
using testing::ScopedEnv;

class StudioFlow : public fs::test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (HasFatalFailure()) return;
    root_ = stdfs::canonical(dir_);
    for (const char* d : {"cfg/prompts", "proj/.git", "proj/src", "home"})
      stdfs::create_directories(root_ / d);
    env_.push_back(std::make_unique<ScopedEnv>("HOME", (root_ / "home").string()));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", std::nullopt));
    env_.push_back(std::make_unique<ScopedEnv>("SHELL", "/bin/bash"));
    env_.push_back(
        std::make_unique<ScopedEnv>("BRISKLANE_SETTINGS", (root_ / "cfg/settings.toml").string()));
  }
  stdfs::path prompts() const { return root_ / "cfg" / "prompts"; }

  stdfs::path root_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// Decoys that sort before the one usable template: a FIFO, a link to a
// device, text that is not UTF-8 and a file over the size limit. None of
// them holds up the load; the studio offers the template and what it
// inserts reaches the program only with Enter.
TEST_F(StudioFlow, RestoredDockedStudioLoadsPastDecoysAndInsertsWithoutEnter) {
  ASSERT_EQ(::mkfifo((prompts() / "0-fifo.md").c_str(), 0644), 0);
  stdfs::create_symlink("/dev/zero", prompts() / "00-zero.md");
  spit(prompts() / "000-latin1.md", "caf\xE9");
  spit(prompts() / "0000-big.md", std::string(262'145, '{'));
  spit(prompts() / "now.md", "---\nname: Now\n---\nReview {{project}} now\n");
  settings::SavedSession saved;
  saved.tabs.push_back(settings::LayoutNode::pane("bash", root_ / "proj" / "src"));
  saved.prompt_studio_docked = true;
  ASSERT_TRUE(settings::write_session(root_ / "cfg" / "session.toml", saved).ok());

  auto [booted, task] = boot();
  App app = std::move(booted);
  ASSERT_TRUE(app.prompt_studio && app.studio_docked);
  for (const auto* job : task.all<Task::Job>()) {
    Message m = job->run();
    if (std::holds_alternative<msg::PromptLibraryLoaded>(m)) update(app, std::move(m));
  }
  ASSERT_TRUE(app.prompt_studio->library);
  const auto* chosen = selected_template(*app.prompt_studio);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->id, "now");
  EXPECT_GE(app.prompt_studio->library->skipped.size(), 2u);

  ASSERT_EQ(app.tabs.size(), 1u);
  const std::uint64_t pane = app.tabs[0].focused;
  update(app, msg::Pane{pane, PaneAction::Resize{100, 20}});
  ASSERT_TRUE(app.terminals.at(pane).session);
  terminal::TerminalSession& session = *app.terminals.at(pane).session;
  ASSERT_TRUE(wait_until([&] { return terminal::waiting_at_prompt(session); }));
  const stdfs::path out = root_ / "received";
  terminal::write_input(session, "cat > '" + out.string() + "'\r");
  // The shell gives the terminal back to line mode before it opens the file;
  // the pane knows once its parser has read that far.
  ASSERT_TRUE(wait_until(
      [&] { return stdfs::exists(out) && !terminal::input_modes(session).bracketed_paste; }));

  const auto insert = command_from_id("insert_prompt");
  ASSERT_TRUE(insert && command_enabled(app, *insert));
  EXPECT_EQ(command_title(*insert), "Insert Prompt (no Enter)");
  update(app, Message{msg::RunCommand{*insert}});
  ASSERT_TRUE(wait_until([&] {
    return terminal::testing::grid_text(session).find("Review proj now") != std::string::npos;
  }));
  EXPECT_EQ(slurp(out), "");
  msg::KeyEvent enter;
  enter.key = ui::NamedKey::Enter;
  update(app, Message{enter});
  EXPECT_TRUE(wait_until([&] { return slurp(out) == "Review proj now\n"; })) << slurp(out);
}

}  // namespace
}  // namespace brisklane::app
