/*
 * Gives each message its own call operator, so the message's type picks the handler. Most messages
 * arrive non-const because their text, paths or events may be moved out, which leaves them spent
 * after the call.
 */
#pragma once
// The tabs and panes: session events, pane actions, focus, splits, paste
// and close confirmations.

#include "app/app.hpp"
#include "app/message.hpp"
#include "app/slices.hpp"

namespace brisklane::app {

struct PanesHandlers {
  using Record = PanesSlice;
  // Both are references, so a handler object must not outlive the state it was built on.
  PanesSlice& self;
  const App& app;
  Task operator()(msg::Session& m);
  Task operator()(msg::Pane& m);
  Task operator()(msg::FocusPane& m);
  Task operator()(msg::PaneResized& m);
  Task operator()(msg::PasteRequested& m);
  Task operator()(msg::ClipboardRead& m);
  Task operator()(msg::PasteConfirmed&);
  Task operator()(msg::PasteCancelled&);
  Task operator()(msg::CloseRequested&);
  Task operator()(msg::CloseCheckDone& m);
  Task operator()(msg::ConfirmClose&);
  Task operator()(msg::CancelClose&);
  Task operator()(msg::InsertPath& m);
  Task operator()(msg::OpenTab& m);
  Task operator()(msg::PasteIntoPane& m);
  Task operator()(msg::InsertQuotedPath& m);
  Task operator()(msg::GoToPane& m);
  Task operator()(msg::RefreshPanes& m);
  Task operator()(const msg::SettingsApplied& m);
  Task operator()(const Settled&);
};

}  // namespace brisklane::app
