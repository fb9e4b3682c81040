#pragma once
// The top-level view: the whole window drawn from the state through the
// element layer, and the toolkit theme of the current colour theme.

#include "app/app.hpp"
#include "app/message.hpp"
#include "ui/element.hpp"
#include "ui/geometry.hpp"

namespace brisklane::app {

using View = ui::Element<Message>;

View app_view(const App& app);
// What the middle area shows where the pane grid goes: the shell error, a
// full-window page, or the pane grid itself.
View page_view(const App& app);
ui::Theme app_theme(const App& app);

}  // namespace brisklane::app
