/*
 * Offers the worktree dialog, the diff, the history and the dashboard page each as a pair: a test
 * whether it is open, and the function for its keys meanwhile.
 */
#pragma once
// The git overlays' and the Git Control Center's keys.

#include "app/keys.hpp"

namespace brisklane::app {

bool remove_worktree_open(const App& app);
KeyResult remove_worktree_key(GitSlice& self, const App& app, const msg::KeyEvent& key);
bool diff_open(const App& app);
KeyResult diff_key(GitSlice& self, const App& app, const msg::KeyEvent& key);
bool history_open(const App& app);
KeyResult history_key(GitSlice& self, const App& app, const msg::KeyEvent& key);
bool git_dashboard_open(const App& app);
KeyResult git_dashboard_key(GitSlice& self, const App& app, const msg::KeyEvent& key);

}  // namespace brisklane::app
