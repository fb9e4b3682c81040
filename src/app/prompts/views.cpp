/*
 * Draws the studio as a panel beside the main view or as a modal card, from the same three parts:
 * template picker, variables with preview, and insert area. Nothing here changes state: clicks and
 * edits become messages or commands, and the next drawing shows their effect. The filled text is
 * rendered from the editors during each drawing, so the preview and the buttons follow every edit.
 * Until a library has arrived, a loading line stands in for the picker and editors, while the
 * insert area is drawn regardless.
 */
#include "app/prompts/views.hpp"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "app/prompts/actions.hpp"
#include "app/style/dialog.hpp"
#include "app/style/widgets.hpp"
#include "ui/text_editor.hpp"

namespace brisklane::app {
namespace {

// Picker and editors share the body 2 to 5 with a gap of 10, so at this height they get about 117
// and 293.
inline constexpr float kDockedStudioBodyMinHeight = 420;

// The message is optional so that a button can be drawn with no action behind it, as Copy is when
// there is no text.
View small_button(std::string s, std::optional<Message> m) {
  return button(std::move(s), std::move(m), ButtonLook::Bordered, 11, ui::Padding(3, 8));
}

// Names the focused pane even when it has no session; whether text can go there is decided by
// has_insert_target.
std::string target_label(const App& app) {
  const TerminalPane* pane = focused_terminal(app);
  return pane ? pane->profile.name : "no terminal";
}

// A pane whose shell could not start takes no text.
bool has_insert_target(const App& app) {
  const TerminalPane* pane = focused_terminal(app);
  return pane && pane->session;
}

std::string join(const std::vector<std::string>& names) {
  std::string out;
  // The separator goes in front of each name but the first: "cwd" and "file" give "cwd, file".
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The name ties the parts together: it makes the widget id distinct for each variable and travels
// in the edit message, which finds the editor by it. The callback holds its own copy, as it is
// called after this function has returned.
View variable_editor(const std::string& name, const ui::TextEditorContent& content) {
  return multi_line_editor("prompt-var-" + name, content, "type a value\u2026", {13, 4, 30, 110},
                           [name](ui::TextEditorAction a) -> Message {
                             return msg::StudioVariableEdit{name, std::move(a)};
                           });
}

}  // namespace

// An out-of-range selection is harmless here: no row matches it, so no card is highlighted. Rows
// are identified by their position, so after a reload the same id can belong to another template.
View prompt_template_picker(std::size_t selected, const PromptLibrary& library, ui::Length width) {
  std::vector<View> entries;
  for (std::size_t i = 0; i < library.templates.size(); ++i) {
    const PromptTemplate& t = library.templates[i];
    // A template with a path came from the user's folder; one without a path is marked as
    // built-in.
    View row = View::row({label(t.name, 13, slot(UiSlot::Text)),
                          t.path ? label("yours", 10, slot(UiSlot::Green))
                                 : label("built-in", 10, slot(UiSlot::TextDim))})
                   .spacing(6)
                   .align_y(ui::Align::Center);
    View b = View::button(std::move(row), Message{msg::StudioSelectTemplate{i}})
                 .padding(ui::Padding(7, 10, 7, 10))
                 .width(ui::Fill)
                 .hover_background(slot(UiSlot::Bg3))
                 .id("prompt-template-" + std::to_string(i));
    entries.push_back(styled(std::move(b), selected_card_style(i == selected)));
  }
  std::vector<View> column;
  column.push_back(View::scrollable("brisklane-prompt-templates",
                                    View::column(std::move(entries)).spacing(2).width(ui::Fill),
                                    ui::ScrollAxis::Vertical)
                       .scrollbar_width(6)
                       .width(ui::Fill)
                       .height(ui::Fill));
  // At most three notes are shown, to leave room for the list: with five skipped entries the last
  // two are not mentioned.
  for (std::size_t i = 0; i < library.skipped.size() && i < 3; ++i)
    column.push_back(label(library.skipped[i], 11, slot(UiSlot::Yellow)));
  column.push_back(
      View::row({small_button("Open prompts folder", run(Command(CommandKind::OpenPromptsFolder))),
                 small_button("\u21bb Reload", run(Command(CommandKind::ReloadPrompts)))})
          .spacing(6));
  column.push_back(label("Your own templates: .md files in that folder, with {{variables}}.", 11,
                         slot(UiSlot::TextDim)));
  return View::column(std::move(column)).spacing(8).width(width).height(ui::Fill);
}

View prompt_studio_view(const PromptStudio& studio, bool docked) {
  const PromptTemplate* t = selected_template(studio);
  // Reached for an empty library as well as for a selection past its end.
  if (!t) return label("No templates", 13, slot(UiSlot::TextDim));
  std::vector<View> vars;
  if (t->description) vars.push_back(label(*t->description, 12, slot(UiSlot::TextDim)));
  // Only the selected template's variables are listed. Editors seeded at opening or made for other
  // templates stay in the studio unseen, and show up again when a template uses their name.
  for (const std::string& name : prompts::distinct_variables(t->body)) {
    const auto editor = studio.editors.find(name);
    // The studio is const here, so a lacking editor cannot be added while drawing.
    // sync_variable_editors does that whenever the library or the selection changes.
    if (editor == studio.editors.end()) continue;
    std::vector<View> head{label(name, 12, slot(UiSlot::Accent))};
    if (is_known_prompt_variable(name))
      head.push_back(
          label("filled in by Brisklane when known, editable", 10, slot(UiSlot::TextDim)));
    vars.push_back(View::column({View::row(std::move(head)).spacing(8).align_y(ui::Align::Center),
                                 variable_editor(name, editor->second)})
                       .spacing(3)
                       .width(ui::Fill));
  }
  // The same function feeds copying and insertion, so what is previewed is what gets sent, with
  // trailing line ends of the values already cut.
  const auto filled = render_selected_template(studio);
  View preview = styled(
      View::container(
          View::scrollable("brisklane-prompt-preview",
                           label(filled ? filled->text : std::string(), 12, slot(UiSlot::Text))
                               .font(ui::FontFace::Mono),
                           ui::ScrollAxis::Vertical)
              .scrollbar_width(6)
              .width(ui::Fill)
              .height(ui::Fill))
          .padding(10)
          .width(ui::Fill)
          .height(ui::FillPortion(2)),
      selected_card_style(false));
  preview = std::move(preview).background(slot(UiSlot::Bg2)).border(slot(UiSlot::Border), 1);
  // Docked, the variables take 3 parts of the height to the preview's 2; floating, both take 2 and
  // are equal.
  View variables = View::scrollable("brisklane-prompt-variables",
                                    View::column(std::move(vars)).spacing(8).width(ui::Fill),
                                    ui::ScrollAxis::Vertical)
                       .scrollbar_width(6)
                       .width(ui::Fill)
                       .height(ui::FillPortion(docked ? 3 : 2));
  return View::column({std::move(variables), label("PREVIEW", 11, slot(UiSlot::TextDim)),
                       std::move(preview)})
      .spacing(8)
      .width(ui::Fill)
      .height(ui::Fill);
}

// The terminal state is passed in as a flag, so this part depends on the studio and its layout
// alone. Missing values, a missing terminal and a missing template each change the status line and
// the buttons.
View prompt_insert_view(const PromptStudio& studio, bool has_focused_terminal, bool docked) {
  const auto filled = render_selected_template(studio);
  View status = View::text("").size(12);
  // Missing values are reported first, even when there is no terminal either, since they block
  // insertion in any case. Without a selected template the status stays empty.
  if (filled && !filled->missing.empty()) {
    status = label("Fill in: " + join(filled->missing), 12, slot(UiSlot::Yellow));
  } else if (filled && has_focused_terminal) {
    status = label("Inserted at the prompt without Enter: you decide when to send it.", 12,
                   slot(UiSlot::TextDim));
  } else if (filled) {
    status = label("No terminal to insert into; Copy still works.", 12, slot(UiSlot::Yellow));
  }
  std::optional<Message> copy;
  // Copy asks only for some text, so a prompt with unfilled variables can be copied. Insert also
  // needs every value and a terminal that can take it.
  if (filled && !filled->text.empty()) copy = run(Command(CommandKind::CopyPrompt));
  std::optional<Message> insert;
  if (filled && filled->missing.empty() && has_focused_terminal)
    insert = run(Command(CommandKind::InsertPrompt));
  // Read before the message is moved into the button, whose colour depends on it.
  const bool active = insert.has_value();
  View insert_button = accent_button("Insert (no Enter)", std::move(insert),
                                     active ? slot(UiSlot::Accent) : slot(UiSlot::TextFaint), 12,
                                     ui::Padding(6, 14));
  View buttons =
      View::row({small_button("Copy", std::move(copy)), std::move(insert_button)}).spacing(8);
  // The narrow panel stacks the status above the buttons; the wide card puts them side by side and
  // lets the status take the spare width.
  if (docked) return View::column({std::move(status), std::move(buttons)}).spacing(6);
  return View::row({std::move(status).width(ui::Fill), std::move(buttons)})
      .spacing(8)
      .align_y(ui::Align::Center)
      .width(ui::Fill);
}

View docked_prompt_studio(const App& app, View main) {
  // With the studio closed or floating, the main view is handed back unchanged, so callers can
  // wrap it without checking first.
  if (!app.prompt_studio || !app.studio_docked) return main;
  const PromptStudio& studio = *app.prompt_studio;
  View header =
      View::row({label("Prompt Studio", 14, slot(UiSlot::Text)), View::space(ui::Fill, ui::Shrink),
                 small_button("Float", run(Command(CommandKind::PromptStudioDock))),
                 small_button("\u00d7", Message{msg::StudioClose{}})})
          .spacing(6)
          .align_y(ui::Align::Center)
          .width(ui::Fill);
  // Shown only while the studio holds the keys, as that is when Escape gives them back through
  // studio_focus_key.
  const std::string hint = app.screen.focus.studio ? "  \u00b7  Esc returns to the terminal" : "";
  std::vector<View> head;
  head.push_back(std::move(header));
  head.push_back(
      label(fmt::format("Inserts into: {}{}", target_label(app), hint), 11, slot(UiSlot::TextDim)));
  // The loading line appears after each opening, because that starts with a studio that has no
  // library. A reload does not bring it back: the old list stays until the new one is there.
  View body = studio.library
                  ? View::column({prompt_template_picker(studio.selected, *studio.library, ui::Fill)
                                      .height(ui::FillPortion(2)),
                                  View::container(prompt_studio_view(studio, true))
                                      .width(ui::Fill)
                                      .height(ui::FillPortion(5))})
                        .spacing(10)
                        .width(ui::Fill)
                        .height(ui::Fill)
                        // Below this the lists and editors get too short to use: the
                        // body scrolls between the title and the insert area instead.
                        .min_height(kDockedStudioBodyMinHeight)
                  : View::column({label("Loading templates\u2026", 13, slot(UiSlot::TextDim)),
                                  View::space(ui::Fill, ui::Fill)})
                        .width(ui::Fill);
  std::vector<View> foot;
  // Kept outside the body, so the status and buttons stay in view while the body scrolls.
  foot.push_back(prompt_insert_view(studio, has_insert_target(app), true));
  View panel = styled(View::container(card_column("brisklane-prompt-studio-body", std::move(head),
                                                  std::move(body), std::move(foot), 8))
                          .width(ui::Fixed(400))
                          .height(ui::Fill)
                          .padding(12),
                      studio_frame_style(app.screen.focus.studio))
                   .id("brisklane-prompt-studio");
  // In a narrow window it narrows, then goes, before what lies beside it
  // does; not while it holds the keys.
  if (!app.screen.focus.studio) panel = std::move(panel).gives_way(1, 280);
  return View::row({std::move(main), std::move(panel)}).spacing(0);
}

// The studio must be open, since it is dereferenced without a check; studio_floating is the
// matching test. Unlike the docked panel, the card has a fixed size and does not depend on the
// focus flag.
View prompt_studio_overlay(const App& app) {
  const PromptStudio& studio = *app.prompt_studio;
  View header =
      View::row(
          {label("Prompt Studio", 16, slot(UiSlot::Text)),
           label(fmt::format("Inserts into: {}", target_label(app)), 12, slot(UiSlot::TextDim)),
           View::space(ui::Fill, ui::Shrink),
           small_button("Dock beside terminal", run(Command(CommandKind::PromptStudioDock))),
           small_button("\u00d7", Message{msg::StudioClose{}})})
          .spacing(10)
          .align_y(ui::Align::Center)
          .width(ui::Fill);
  // The picker keeps a fixed width of 270 and the editors take the rest, so long template names
  // cannot squeeze them.
  View body =
      studio.library
          ? View::row({prompt_template_picker(studio.selected, *studio.library, ui::Fixed(270)),
                       View::container(prompt_studio_view(studio, false))
                           .width(ui::Fill)
                           .height(ui::Fill)})
                .spacing(14)
                .width(ui::Fill)
                .height(ui::Fill)
          : View::container(label("Loading templates\u2026", 13, slot(UiSlot::TextDim)))
                .width(ui::Fill)
                .height(ui::Fill);
  View card =
      styled(
          View::container(View::column({std::move(header), std::move(body),
                                        prompt_insert_view(studio, has_insert_target(app), false)})
                              .spacing(12)
                              .width(ui::Fill)
                              .height(ui::Fill))
              .width(ui::Fixed(940))
              .height(ui::Fixed(620))
              .padding(16),
          modal_style())
          .opaque();
  return modal_layer("brisklane-prompt-studio", std::move(card), dialog_scrim_style(),
                     std::nullopt);
}

}  // namespace brisklane::app
