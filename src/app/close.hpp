#pragma once
// Close requests: ask which programs still run under the shells concerned,
// confirm when any do, then close the panes, the tab or the program.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

Task request_close(App& app, CloseTarget target);
Task perform_close(App& app, CloseTarget target);

// Removes the tab at `index`; its pane ids, or none past the end.
std::vector<std::uint64_t> remove_tab(App& app, std::size_t index);

Task handle_close_check_done(App& app, CloseTarget target, std::vector<std::string> running);
Task handle_confirm_close(App& app);

}  // namespace brisklane::app
