#pragma once
// How the update function reaches the subsystems. Each slice of the
// application (a folder of src/app) has one handler set: a struct with an
// `operator()` for each message it handles. The message visitor offers a
// message to every slice in the list, in order, and joins the tasks they
// return. A message most slices ignore reaches only the one that handles
// it; a message several slices follow (a tick, a failed job) reaches each,
// so such handlers take it by const reference.
//
// A handler set names its slice's record (`using Record = DockerSlice;`)
// and holds that record to change and the whole `App` only to read
// (`DockerSlice& self; const App& app;`), so writing another slice's field
// does not compile, nor does a handler set that names no record. What it
// needs of another slice it asks with `Task::now(message)`, which that slice
// handles within the same update.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Told to every slice once the message itself was handled, for the state
// that follows other state (a strip scrolled to the active tab, a panel
// following the focused terminal). `failed`: the message was a failed job.
struct Settled {
  bool failed = false;
};

// Told to every slice after a command ran, so that a subsystem can follow a
// command of another (the palette opening asks Docker for containers).
struct CommandRan {
  Command command;
};

// A handler set that changes only its own record.
template <class S>
concept OwnsItsRecord = requires {
  typename S::Record;
};

template <class... Slices>
struct SliceList {
  static_assert((OwnsItsRecord<Slices> && ...),
                "a slice's handler set changes its own record and only reads the rest");

  template <class M>
  static constexpr std::size_t handlers = (std::size_t{std::is_invocable_v<Slices, M&>} + ...);

  // Offers `m` to each slice that handles it; at least one must when
  // `required`. With more than one, none may take the message apart.
  template <bool required, class M>
  static Task offer(App& app, M& m) {
    static_assert(!required || handlers<M> > 0, "no slice handles this message");
    static_assert(handlers<M> < 2 || (... && (!std::is_invocable_v<Slices, M&> ||
                                              std::is_invocable_v<Slices, const M&>)),
                  "a message several slices handle must be taken by const reference");
    Task task = Task::none();
    (offer_one<Slices>(app, m, task), ...);
    return task;
  }

 private:
  template <class S, class M>
  static void offer_one(App& app, M& m, Task& task) {
    if constexpr (std::is_invocable_v<S, M&>)
      task.append(S{static_cast<typename S::Record&>(app), std::as_const(app)}(m));
  }
};

}  // namespace brisklane::app
