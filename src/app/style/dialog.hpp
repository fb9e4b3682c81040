#pragma once
// Pieces the dialogs and pages of several subsystems share: the modal frame,
// the caption-and-colour button, section captions, the agent chips and a
// path shortener that keeps the end visible.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/agent_kind.hpp"
#include "app/style/view_style.hpp"
#include "app/style/view_text.hpp"

namespace brisklane::app {

inline constexpr float kDialogMaxWidth = 620;
inline constexpr float kDialogPadding = 22;

// A dialog's layer: the scrim (a press on it sends `dismiss`) and the card,
// centred, at most 620 px wide, holding `content`.
View modal_frame(std::string id, View content, Message dismiss);

// A card's column, `spacing` apart: `head` at the top and `foot` at the
// bottom stay in view, and `body` between them scrolls (scroll id `id`)
// when the card is shorter than all of it.
View card_column(std::string id, std::vector<View> head, View body, std::vector<View> foot,
                 float spacing);

// The looks of an action button: disabled ignores the colour; primary is
// tinted with it.
struct ActionButtonLook {
  ui::Color background;
  ui::Color hot_background;
  ui::Color text;
  ui::Color hot_text;
  ui::Color border;
  ui::Color hot_border;
};
ActionButtonLook action_button_style(UiSlot colour, bool enabled, bool primary);

// A caption button in a colour; without a message it is disabled.
View action_button(std::string caption, std::optional<Message> on_press, UiSlot colour,
                   bool primary);

// Size 10, dimmed: the heading of a group.
View section_label(std::string text);

// A 34 x 34 chip with the agent's glyph.
View agent_presence_icon(AgentKind kind);

// The look of an agent choice: selected shows in every state; an
// unavailable one has faint text and no hover change.
struct AgentChoiceLook {
  ui::Color background;
  ui::Color hot_background;
  ui::Color border;
  ui::Color text;
};
AgentChoiceLook agent_choice_style(bool selected, bool available);

// The card that stands in for a git page while it has nothing to show: the
// title and, when given, the detail under it.
View git_placeholder(std::string title, std::optional<std::string> detail);

// A full-window page in its vertically scrolling frame (scroll id `id`); the
// page keeps its own width, or fills the frame when it fills.
View page_frame(std::string id, View page);

}  // namespace brisklane::app
