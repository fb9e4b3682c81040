#pragma once
// The find bar's search over a session's whole grid, scrollback included: the
// typed text always matches literally; each step selects the next (or
// previous) occurrence and scrolls it into view, wrapping at the ends.

#include <string>
#include <string_view>

#include "vt/terminal.hpp"

namespace brisklane::terminal {

class TerminalSession;

// Every ASCII punctuation character gets a backslash in front.
std::string escape_search_query(std::string_view query);
// Case matters only when the query holds an upper-case letter.
bool search_is_case_sensitive(std::string_view query);

// One search step on a locked terminal; answers whether a match was found.
bool search_terminal(vt::Terminal& term, std::string_view query, bool backward);

bool search_grid(TerminalSession& session, std::string_view query, bool backward);

}  // namespace brisklane::terminal
