#pragma once
// The desktop's opener: files, folders and links handed to the user's
// default program for them, and the plain words of its failures.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// The desktop's opener: files, folders and links go to the user's default
// program for them.
inline constexpr std::string_view kOpener = "xdg-open";

// Starts `program` (found on PATH, run by its absolute path) with the one
// argument, without a shell and without waiting; the child is reaped by a
// thread of its own. Returns the error text when it could not be started.
std::optional<std::string> spawn_detached(std::string_view program, const std::string& argument);

// Hands a file to the desktop's opener, which starts the user's default
// program for it. Failure: "could not open {} with {}: {}".
std::optional<std::string> open_with_default_app(const std::filesystem::path& path);

// What an opener was asked to open, for the plain words of its failure.
enum class OpenTarget { Link, Folder };

// How long a job waits for the opener to end. One that still runs then is
// taken to be showing what it opened (a browser run in its place).
inline constexpr std::chrono::milliseconds kOpenerWait{5000};

// Opens a plain http(s) link in the default browser; anything else is
// refused. Waits (at most `kOpenerWait`) for the opener's verdict. Blocks:
// for job threads.
std::optional<std::string> open_link(std::string_view text);

// A job around `open_link`: its outcome comes back as `OpenerDone`.
Task open_link_task(std::string text);

// Why a link may not be opened; none for a plain http(s) link.
std::optional<std::string> link_refusal(std::string_view text);

// Runs `program` (found on PATH) with the one argument and waits at most
// `wait` for it to end. None when it exited with 0, or still runs at the
// limit (it is reaped when it ends); else, in plain words, why it did not
// open the target. Its own first line of error output goes to the log.
// Blocks: for job threads.
std::optional<std::string> run_opener(std::string_view program, const std::string& argument,
                                      OpenTarget target,
                                      std::chrono::milliseconds wait = kOpenerWait);

// Plain words for an opener that ended without opening the target, by its
// exit status (the desktop opener's: 2 missing, 3 no program set up for
// it, 4 that program failed).
std::string opener_reason(OpenTarget target, std::optional<int> exit_code,
                          std::optional<int> signal);

// The first non-blank line of an opener's error output, made printable and
// cut to 200 characters; none when it wrote nothing. For the log.
std::optional<std::string> opener_error_line(std::string_view error_output);

}  // namespace brisklane::app
