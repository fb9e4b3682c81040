/*
 * Drives an App from the test's own thread. The wake sink only records pane ids in a mutex-guarded
 * list; pump() empties that list and sends each id back through update() as a session wakeup until
 * a condition holds or time runs out. run_jobs() does the same for tasks: it runs their jobs in
 * place and feeds the answers to update(), which may yield more tasks. Tests therefore see App
 * state change only inside calls they make themselves.
 */
#pragma once
// An App whose panes run real programs in real pseudo-terminals, with the
// fake agent tools installed in a temporary search path.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../agents/fake_agents.hpp"
#include "../../terminal/session_test_util.hpp"
#include "app/panes/pane_events.hpp"
#include "app/update.hpp"
#include "scoped_env.hpp"

namespace brisklane::app::testing {

using agents::testing::install_fake_agent;
using agents::testing::read_text;
using agents::testing::TempFolder;
using agents::testing::write_text;

using test_support::ScopedEnv;

// Runs every job of a task on this thread and dispatches what it answers,
// with the tasks that follow, until no job is left.
inline void run_jobs(App& app, Task task) {
  // Used as a stack: the newest task is followed first. The loop ends once updates stop answering
  // with jobs or sends.
  std::vector<Task> pending{std::move(task)};
  while (!pending.empty()) {
    Task t = std::move(pending.back());
    pending.pop_back();
    for (auto& op : t.ops()) {
      // A job's return value is itself a message, so it goes straight into update(). Operations of
      // other kinds are passed over.
      if (auto* job = std::get_if<Task::Job>(&op)) pending.push_back(update(app, job->run()));
      if (auto* send = std::get_if<Task::Send>(&op)) pending.push_back(update(app, send->message));
    }
  }
}

class AgentApp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda holds its own shared_ptr copy, so the list stays valid for as long as a copy of
    // the sink exists, even after the fixture is gone.
    app.wake_sink = [wakes = wakes](std::uint64_t id) {
      std::lock_guard lock(wakes->mutex);
      wakes->panes.push_back(id);
    };
    app.shells = {terminal::shell_profile_new("bash", "/bin/bash", {"--norc", "--noprofile"})};
  }

  Task resize(std::uint64_t id, std::uint16_t cols = 80, std::uint16_t rows = 20) {
    return update(app, msg::Pane{id, PaneAction::Resize{cols, rows}});
  }

  // Delivers pane wakes until `done` holds.
  bool pump(const std::function<bool()>& done,
            std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      std::vector<std::uint64_t> ids;
      {
        std::lock_guard lock(wakes->mutex);
        // Taking the ids out under the lock lets update() run without it, so a wake that arrives
        // meanwhile can be recorded for the next round instead of blocking.
        ids = std::exchange(wakes->panes, {});
      }
      for (std::uint64_t id : ids)
        update(app, msg::Session{id, kWakeGeneration,
                                 SessionEvent{SessionEvent::Value{SessionEvent::Wakeup{}}}});
      // Checked after the wakes of this round are delivered, so the condition sees their effect.
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  bool shows(std::uint64_t id, const std::string& text) {
    auto it = app.terminals.find(id);
    return it != app.terminals.end() &&
           terminal::testing::screen_text(it->second.snapshot).find(text) != std::string::npos;
  }

  Task run(const char* id) {
    auto c = command_from_id(id);
    EXPECT_TRUE(c) << id;
    return c ? update(app, msg::RunCommand{*c}) : Task::none();
  }

  struct Wakes {
    std::mutex mutex;
    std::vector<std::uint64_t> panes;
  };
  std::shared_ptr<Wakes> wakes = std::make_shared<Wakes>();
  App app;
};

}  // namespace brisklane::app::testing
