#pragma once
// The one place where a Command takes effect. Key bindings, menu items,
// palette rows and view buttons all end here. Callers check
// `command_enabled` first where the command came from a list the user saw.

#include <cstddef>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

inline constexpr std::size_t kRecentCommandLimit = 5;

Task run_command(App& app, const Command& command);

// Whether the command closes the full-window pages before it acts: it works
// on the terminals, which those pages hide.
bool closes_pages(const Command& command);
// Whether the command is remembered in the recent list the palette shows.
bool recorded_as_recent(const Command& command);

// The message handlers around the dispatcher, for the update function.
// A palette row: the given index, else the selected row.
Task handle_palette_submit(App& app, std::optional<std::size_t> row);
// An item of the open menu; only an enabled one runs.
Task handle_menu_item_click(App& app, std::size_t item);
// The clipboard's text, pasted into the focused pane.
Task handle_clipboard_read(App& app, std::optional<std::string> text);
// The user confirmed the held multi-line paste.
Task handle_paste_confirmed(App& app);

}  // namespace brisklane::app
