/*
 * Draws the Mission Control page as a tree of views. mission_page_view collects the input from the
 * application state, mission_page lays out the header, the cards or the empty state, the ended
 * agents and the footer, and agent_card stacks one card from the block builders above it. Small
 * helpers turn raw values into text, colour and opacity. Buttons don't act themselves but carry
 * messages. The sparkline and the terminal preview keep pointers into the application state, so
 * that state has to outlive the tree.
 */
#include "app/agents/mission_views.hpp"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "agents/agent_state.hpp"
#include "agents/durations.hpp"
#include "app/agents/ended.hpp"
#include "app/command_table.hpp"
#include "app/keymap.hpp"
#include "app/style/view_text.hpp"
#include "base/utf8.hpp"
#include "ui/sparkline.hpp"
#include "ui/terminal_preview.hpp"

namespace brisklane::app {
namespace {

using agents::format_duration;

constexpr std::string_view kDot = "\u25cf";
constexpr std::size_t kTitleLimit = 56;
constexpr std::size_t kFolderLimit = 68;

// The children of a row or column, moved in: a braced list would copy every
// subtree once more at each level of the card.
template <class... V>
std::vector<View> views(V&&... v) {
  std::vector<View> out;
  // One slot per argument, so nothing is moved again by growth. The fold below pushes from left to
  // right, which keeps the children in the order they are written.
  out.reserve(sizeof...(v));
  (out.push_back(std::forward<V>(v)), ...);
  return out;
}

// Replaces the alpha rather than scaling it, so any transparency the colour already had is lost.
ui::Color with_alpha(ui::Color c, float a) {
  c.a = a;
  return c;
}

View text(std::string s, float size, ui::Color colour) {
  return label(std::move(s), size, colour);
}

// A path's native bytes need not be valid UTF-8, so they are converted before they are shown as
// text.
std::string shown(const std::filesystem::path& p) {
  return base::to_valid_utf8(p.native());
}

// Part seconds are cut off, so 1.9 s gives 1. A negative span becomes 0 before the cast, which
// would otherwise turn -1 into a huge unsigned number.
std::uint64_t whole_seconds(std::chrono::nanoseconds d) {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

bool state_is_live(const MissionCard& card) {
  return card.live;
}

// The command names the pane by id and not by its place on the page, so a click still reaches the
// right pane after the cards have been sorted anew.
Message pane_command(CommandKind kind, std::uint64_t pane) {
  return run(Command::with_key(kind, pane));
}

// Empty when the lookup finds no command for the id. Here and in kind_name, every kind other than
// Codex is treated as Claude Code.
std::optional<Message> start_message(AgentKind kind) {
  if (auto c = command_from_id(kind == AgentKind::Codex ? "start_codex" : "start_claude_code"))
    return run(*c);
  return std::nullopt;
}

std::string kind_name(AgentKind kind) {
  return kind == AgentKind::Codex ? "Codex" : "Claude Code";
}

// The probe result alone isn't enough: an install without a path doesn't count as found, even if a
// version was recorded.
bool found(const AgentInstall& install) {
  return install.path && (install.found == AgentInstall::Found::WithVersion ||
                          install.found == AgentInstall::Found::WithoutVersion);
}

// The status line of an agent tool in the empty state.
std::pair<std::string, UiSlot> detection_status(const AgentInstall& install) {
  switch (install.found) {
    case AgentInstall::Found::NotProbed:
      return {"detecting\u2026", UiSlot::TextDim};
    case AgentInstall::Found::Missing:
      return {"not installed (not on PATH)", UiSlot::TextFaint};
    case AgentInstall::Found::WithoutVersion:
      return {"found, version unknown", UiSlot::Yellow};
    case AgentInstall::Found::WithVersion:
      // With no version stored the text is empty, and only the green dot shows that the tool was
      // found.
      return {install.version.value_or(""), UiSlot::Green};
  }
  return {"", UiSlot::TextDim};
}

// One colour at several strengths: full for the label, faint for the border and fainter for the
// fill. Only the dot follows the glow, so it brightens with fresh output while the rest of the
// chip stays steady.
View state_chip(const MissionCard& card, ui::Color colour, float glow) {
  ui::Color dot = with_alpha(colour, state_dot_alpha(state_is_live(card), glow));
  View chip =
      View::container(
          View::row(views(text(std::string(kDot), 10, dot),
                          text(std::string(agents::agent_state_label(card.state)), 12, colour)))
              .spacing(6)
              .align_y(ui::Align::Center))
          .padding(ui::Padding(4, 10, 4, 10))
          .background(with_alpha(colour, 0.12f))
          .border(with_alpha(colour, 0.4f), 1)
          .radius(12);
  return with_tooltip(std::move(chip), std::string(agents::agent_state_tooltip(card.state)));
}

// Needs card.folder to be set, which mission_cards ensures by skipping panes without a folder. A
// null head reads "no git", and that covers a folder whose head hasn't been read yet as well as
// one outside a repository.
View folder_block(const MissionCard& card) {
  std::vector<View> line;
  line.push_back(text(card_folder_name(*card.folder), 13, slot(UiSlot::Text)));
  if (card.head) {
    line.push_back(text(head_text(*card.head), 12, slot(UiSlot::Purple)));
    if (card.head->linked_worktree) line.push_back(colored_label("worktree", slot(UiSlot::Purple)));
  } else {
    line.push_back(text("no git", 11, slot(UiSlot::TextFaint)));
  }
  return View::column(views(View::row(std::move(line)).spacing(8).align_y(ui::Align::Center),
                            View::container(text(truncate_label(shown(*card.folder), kFolderLimit),
                                                 11, slot(UiSlot::TextDim)))
                                .width(ui::Fill)))
      .spacing(2)
      .width(ui::Fill);
}

// The three columns share the width 3:4:3, with the larger share going to CPU, which has to fit
// the sparkline beside its number. A value that isn't known is shown as a dash.
View measurements(const MissionCard& card, float glow) {
  const bool live = state_is_live(card);
  const std::string run_time =
      card.run_time ? format_duration(whole_seconds(*card.run_time)) : "\u2014";
  // A pane that isn't live gets an empty string instead of one child fewer, so the column keeps
  // its three rows.
  const std::string output = live ? agents::output_age_text(card.output_age) : std::string();
  // The output line is in the accent colour while there is any glow, that is for less than 8
  // seconds after the last output.
  View run_column =
      View::column(views(section_label("RUNTIME"), text(run_time, 14, slot(UiSlot::Text)),
                         text(output, 11, slot(glow > 0 ? UiSlot::Accent : UiSlot::TextDim))))
          .spacing(2)
          .width(ui::FillPortion(3));
  View cpu_column =
      View::column(
          views(section_label("CPU"),
                View::row(views(text(cpu_text(card.process_tree, live), 14, slot(UiSlot::Text)),
                                cpu_sparkline(card.cpu_history)))
                    .spacing(8)
                    .align_y(ui::Align::Center)
                    .width(ui::Fill)))
          .spacing(2)
          .width(ui::FillPortion(4));
  // Null when the monitor has no sample yet or its latest one lacks this process; memory then
  // shows a dash and the process count stays blank.
  const system::ProcessTreeUsage* tree = card.process_tree;
  View memory_column =
      View::column(
          {section_label("MEMORY"),
           text(tree ? memory_text(tree->memory_bytes) : "\u2014", 14, slot(UiSlot::Text)),
           text(tree ? process_count_text(tree->process_count) : "", 11, slot(UiSlot::TextDim))})
          .spacing(2)
          .width(ui::FillPortion(3));
  return with_tooltip(
      View::row(views(std::move(run_column), std::move(cpu_column), std::move(memory_column)))
          .spacing(14)
          .width(ui::Fill),
      "Measured by Brisklane: the agent's process and everything it started (CPU as a share "
      "of the whole machine).");
}

// Stop and Close send the same StopTerminal command; only the label and the tooltip depend on
// whether the process is live. The stretching space before it sets the red button apart from the
// other three.
View card_buttons(const MissionCard& card) {
  const UiSlot accent = UiSlot::Accent;
  const bool live = state_is_live(card);
  return View::row(
             views(
                 action_button("Open", pane_command(CommandKind::GoToTerminal, card.pane_id),
                               accent, true),
                 with_tooltip(
                     action_button("Files", pane_command(CommandKind::TerminalFolder, card.pane_id),
                                   accent, false),
                     "Show this agent's folder in the explorer"),
                 with_tooltip(
                     action_button("Changes", pane_command(CommandKind::TerminalGit, card.pane_id),
                                   accent, false),
                     "Open the terminal with the Git panel: status, diffs, history"),
                 View::space(ui::Fill),
                 with_tooltip(action_button(live ? "Stop" : "Close",
                                            pane_command(CommandKind::StopTerminal, card.pane_id),
                                            UiSlot::Red, false),
                              live ? "Ends the agent (asks first)" : "Closes this pane")))
      .spacing(6)
      .align_y(ui::Align::Center)
      .width(ui::Fill);
}

// Stands in for the cards when there are none. Without a project folder the sentence names the
// focused terminal's folder in words, and without a tool list only the texts are shown.
View empty_state(const MissionPageInput& input) {
  const std::string where =
      input.project_folder ? shown(*input.project_folder) : "the folder of the focused terminal";
  // Begins with its own semicolon so that it can drop out whole: with the shortcut Ctrl+M the text
  // ends "in its own tab; Ctrl+M brings you back here.", and without one "in its own tab."
  const std::string back =
      input.shortcut ? fmt::format("; {} brings you back here", *input.shortcut) : "";
  std::vector<View> rows;
  if (input.agents) {
    for (const AgentInstall& install : *input.agents) {
      auto [status, colour] = detection_status(install);
      rows.push_back(
          View::row(
              views(agent_presence_icon(install.kind),
                    View::column(
                        views(text(kind_name(install.kind), 14, slot(UiSlot::Text)),
                              View::row(views(text(std::string(kDot), 9, slot(colour)),
                                              text(std::move(status), 11, slot(UiSlot::TextDim))))
                                  .spacing(6)
                                  .align_y(ui::Align::Center)))
                        .spacing(2),
                    View::space(ui::Fill), agent_detection_row(install, input.project_folder)))
              .spacing(12)
              .align_y(ui::Align::Center)
              .width(ui::Fill));
    }
  }
  return View::container(
             View::column(
                 {text("No agents running", 18, slot(UiSlot::Text)),
                  text(fmt::format("Start one in {}. It opens in its own tab{}.", where, back), 12,
                       slot(UiSlot::TextDim)),
                  View::container(View::column(std::move(rows)).spacing(8).width(ui::Fill))
                      .padding(ui::Padding(8, 0, 8, 0))
                      .width(ui::Fill)})
                 .spacing(8)
                 .width(ui::Fill))
      .background(slot(UiSlot::Bg2))
      .border(slot(UiSlot::Border), 1)
      .radius(10)
      .padding(22)
      .width(ui::Fill)
      .max_width(620);
}

// Lists the ended agents in the order of the deque, without sorting them.
View ended_section(const std::deque<EndedAgent>& ended, panes::Instant now) {
  std::vector<View> rows;
  rows.push_back(text("RECENTLY ENDED", 10, slot(UiSlot::TextDim)));
  // Each entry is a row of its own, so fixed widths are what line the columns up from one row to
  // the next.
  auto boxed = [](View v, float width) {
    return View::container(std::move(v)).width(ui::Fixed(width));
  };
  for (const EndedAgent& e : ended) {
    auto [outcome, colour] = ended_outcome(e);
    // An end stamped later than `now` counts as 0 seconds ago.
    const auto ago = now > e.ended_at ? now - e.ended_at : std::chrono::nanoseconds(0);
    rows.push_back(
        View::row(
            {text(std::string(kDot), 9, slot(colour)),
             boxed(text(kind_name(e.kind), 12, slot(UiSlot::Text)), 96),
             boxed(text(e.label, 12, slot(UiSlot::Text)), 180),
             boxed(text(std::move(outcome), 12, slot(colour)), 170),
             boxed(text(e.run_time ? "ran " + format_duration(whole_seconds(*e.run_time)) : "", 12,
                        slot(UiSlot::TextDim)),
                   110),
             text(format_duration(whole_seconds(ago)) + " ago", 12, slot(UiSlot::TextDim))})
            .spacing(10)
            .align_y(ui::Align::Center));
  }
  // The widest it gets is 954, which equals two cards of 470 plus the gap of 14 between them in
  // mission_page.
  return View::container(View::column(std::move(rows)).spacing(6))
      .background(slot(UiSlot::Bg1))
      .border(slot(UiSlot::Border), 1)
      .radius(10)
      .padding(ui::Padding(12, 16, 12, 16))
      .width(ui::Fill)
      .max_width(954);
}

}  // namespace

View colored_label(std::string_view s, ui::Color colour) {
  return View::container(text(std::string(s), 10, colour))
      .padding(ui::Padding(1, 6, 1, 6))
      .border(with_alpha(colour, 0.5f), 1)
      .radius(4);
}

// Without the highlight the given colour isn't used at all: dot, text and border turn neutral and
// the fill is left out. That is how a count of zero looks in the page header.
View count_chip(std::string s, ui::Color colour, bool highlight) {
  const ui::Color chip = highlight ? colour : slot(UiSlot::TextDim);
  View box = View::container(
                 View::row(views(text(std::string(kDot), 9, chip), text(std::move(s), 12, chip)))
                     .spacing(6)
                     .align_y(ui::Align::Center))
                 .padding(ui::Padding(4, 10, 4, 10))
                 .radius(12);
  if (highlight)
    return std::move(box)
        .background(with_alpha(colour, 0.12f))
        .border(with_alpha(colour, 0.45f), 1);
  return std::move(box).border(slot(UiSlot::Border), 1);
}

// The drawing runs when the canvas is painted, after this function has returned. The colours are
// therefore copied into it, while the history is only pointed to and must still exist then. A null
// history is passed on as it is.
View cpu_sparkline(const std::deque<float>* history) {
  const ui::Color border = slot(UiSlot::Border);
  const ui::Color line = slot(UiSlot::AccentDark);
  return View::canvas(ui::Fill, ui::Fixed(ui::kSparklineHeight),
                      [history, border, line](const ui::Rect& r, std::vector<Message>&) {
                        ui::draw_sparkline(r, history, border, line);
                      });
}

// Keeps the snapshot's address, not a copy, along with the caller's cache, so both must outlive
// the view. The grid is made inside the callback and costs nothing until the preview asks for it.
View terminal_preview(const terminal::TerminalSnapshot& snapshot, ui::CanvasCache& cache) {
  const terminal::TerminalSnapshot* s = &snapshot;
  return ui::terminal_preview<Message>(
      [s] {
        // Reused between miniatures and frames; the grid borrows it until painted.
        static thread_local panes::PaintScratch scratch;
        return panes::paint_grid(*s, scratch);
      },
      cache);
}

// Fades in a straight line from 1 at the moment of output to 0 at 8 seconds: an age of 2 s gives 1
// - 2/8 = 0.75. No output gives 0, and so does a negative age, which would otherwise come out
// above 1.
float output_glow(std::optional<std::chrono::nanoseconds> age) {
  if (!age || *age < std::chrono::nanoseconds::zero() || *age >= std::chrono::seconds(8)) return 0;
  return 1.0f - static_cast<float>(static_cast<double>(age->count()) / 1e9 / 8.0);
}

// A live dot ranges from 0.45 to 1: a glow of 0.75 gives 0.45 + 0.4125 = 0.8625. A dot that isn't
// live stays at 0.45 even if the pane printed something a moment ago.
float state_dot_alpha(bool live, float glow) {
  return live ? 0.45f + 0.55f * glow : 0.45f;
}

// The units are powers of 1024 despite the MB and GB labels: 314572800 bytes read "300 MB" and
// 1610612736 read "1.5 GB". The unit is chosen before rounding, so one byte below the limit reads
// "1024 MB".
std::string memory_text(std::uint64_t bytes) {
  constexpr double kMiB = 1024.0 * 1024.0, kGiB = kMiB * 1024.0;
  if (static_cast<double>(bytes) < kGiB)
    return fmt::format("{:.0f} MB", static_cast<double>(bytes) / kMiB);
  return fmt::format("{:.1f} GB", static_cast<double>(bytes) / kGiB);
}

std::string process_count_text(std::uint64_t count) {
  return fmt::format("{} process{}", count, count == 1 ? "" : "es");
}

// A reading is shown even if the pane is no longer live. Without one, a live process or an
// existing tree means that a value may still come; the dash is left for a pane that has neither.
std::string cpu_text(const system::ProcessTreeUsage* tree, bool live) {
  if (tree && tree->cpu_percent) return fmt::format("{:.1f} %", *tree->cpu_percent);
  if (tree || live) return "measuring\u2026";
  return "\u2014";
}

// Tabs are counted from 1 here, from 0 in the card. The title is added only if it says something
// new, so a blank one or one equal to the agent's name is left out. Tab index 1, focused, with the
// title "fix tests" reads "tab 2 · focused · fix tests".
std::string card_meta_line(const MissionCard& card) {
  std::string meta = fmt::format("tab {}", card.tab_index + 1);
  if (card.focused) meta += " \u00b7 focused";
  const std::string_view title = base::trim_unicode_space(card.title);
  if (!title.empty() && title != kind_name(card.kind)) {
    meta += " \u00b7 ";
    meta += first_chars(title, kTitleLimit);
    // A title of 57 characters is shown as 56 and an ellipsis; one of exactly 56 stays whole.
    if (char_count(title) > kTitleLimit) meta += "\u2026";
  }
  return meta;
}

// When the path yields no last folder name the whole path is used, so the card's folder line is
// never left without a name.
std::string card_folder_name(const std::filesystem::path& folder) {
  std::string name = last_folder_name(folder);
  return name.empty() ? shown(folder) : name;
}

std::string head_text(const git::HeadInfo& head) {
  return (head.detached ? "\u2387 detached @ " : "\u2387 ") + head.name;
}

// The verb follows the count: "1 needs you", but "0 need you" and "2 need you".
std::string needs_you_text(std::size_t count) {
  return fmt::format("{} need{} you", count, count == 1 ? "s" : "");
}

// The exit code is read only for Exited, the one case in which it decides both text and colour.
// ClosedRunning leaves the switch and takes the return at the end.
std::pair<std::string, UiSlot> ended_outcome(const EndedAgent& e) {
  switch (e.end) {
    case EndedAgent::End::Exited:
      if (e.exit_code == 0) return {"finished \u00b7 exit 0", UiSlot::Green};
      return {fmt::format("exited with code {}", e.exit_code), UiSlot::Red};
    case EndedAgent::End::ExitedWithoutCode:
      return {"ended (no exit code)", UiSlot::Yellow};
    case EndedAgent::End::StartFailed:
      return {"failed to start", UiSlot::Red};
    case EndedAgent::End::ClosedRunning:
      break;
  }
  return {"closed by you", UiSlot::TextDim};
}

// The state's colour is looked up once and used for the stripe, the chip, the agent's quoted text
// and, if the card needs the user, the border. The glow is also worked out once, so the chip's dot
// and the output line fade together.
View agent_card(MissionCard card) {
  const ui::Color colour = slot(agent_state_colour(card.state));
  const float glow = output_glow(card.output_age);
  const bool needs_user = agents::agent_state_needs_user(card.state);

  std::vector<View> blocks;
  blocks.push_back(
      View::row(views(agent_presence_icon(card.kind),
                      View::column(views(text(kind_name(card.kind), 15, slot(UiSlot::Text)),
                                         text(card_meta_line(card), 11, slot(UiSlot::TextDim))))
                          .spacing(1),
                      View::space(ui::Fill), state_chip(card, colour, glow)))
          .spacing(10)
          .align_y(ui::Align::Center)
          .width(ui::Fill));
  blocks.push_back(folder_block(card));
  if (card.reported_text)
    blocks.push_back(View::container(text("\u201c" + *card.reported_text + "\u201d", 12, colour))
                         .padding(ui::Padding(4, 8, 4, 8))
                         .background(with_alpha(colour, 0.08f))
                         .radius(4)
                         .width(ui::Fill));
  // Both pointers are needed: the snapshot is what gets painted and the cache is what the painting
  // is kept in. If either is missing the card simply has no miniature.
  if (card.snapshot && card.preview_cache) {
    View miniature = View::container(terminal_preview(*card.snapshot, *card.preview_cache))
                         .width(ui::Fill)
                         .height(ui::Fixed(150))
                         .background(slot(UiSlot::Bg0))
                         .border(slot(UiSlot::Border), 1)
                         .radius(6);
    // The whole miniature is a button that sends the same command as "Open".
    blocks.push_back(with_tooltip(
        View::button(std::move(miniature), pane_command(CommandKind::GoToTerminal, card.pane_id))
            .padding(0)
            .width(ui::Fill)
            .hand_cursor(),
        "Open this terminal"));
  }
  blocks.push_back(measurements(card, glow));
  blocks.push_back(card_buttons(card));

  ui::Color border = slot(UiSlot::Border);
  float border_width = 1;
  // Selection wins over needing the user, so a selected card has the accent border in either case;
  // its stripe and chip still show the state's colour.
  if (card.selected) {
    border = slot(UiSlot::Accent);
    border_width = 1.5f;
  } else if (needs_user) {
    border = with_alpha(colour, 0.6f);
  }
  View body = View::container(View::column(std::move(blocks)).spacing(12).width(ui::Fill))
                  .padding(ui::Padding(14, 16, 14, 16))
                  .width(ui::Fill);
  View stripe = View::space(ui::Fixed(3), ui::Fill).background(colour).radius(2);
  return View::container(View::row(views(std::move(stripe), std::move(body))).width(ui::Fill))
      .width(ui::Fixed(470))
      .background(slot(UiSlot::Bg2))
      .radius(10)
      .shadow(black(0.35f), 0, 4, 14)
      .border(border, border_width);
}

// The message stays empty unless the tool was found, so the button has nothing to send and its
// tooltip gives the reason.
View agent_detection_row(const AgentInstall& install,
                         const std::optional<std::filesystem::path>& project_folder) {
  const std::string name = kind_name(install.kind);
  std::optional<Message> message;
  std::string tooltip;
  // Tested before found(), which is also false for a tool not probed yet and would have the
  // tooltip claim that it is missing from PATH.
  if (install.found == AgentInstall::Found::NotProbed) {
    tooltip = "Looking for the agent\u2026";
  } else if (!found(install)) {
    tooltip = fmt::format("`{}` was not found on PATH",
                          install.kind == AgentKind::Codex ? "codex" : "claude");
  } else {
    message = start_message(install.kind);
    // The folder appears in the tooltip only; the command that is sent doesn't carry it.
    tooltip = project_folder ? fmt::format("Start {} in {}", name, shown(*project_folder))
                             : fmt::format("Start {} in the project", name);
  }
  return with_tooltip(action_button("+ " + name, std::move(message), UiSlot::Accent, true),
                      std::move(tooltip));
}

// Takes the input by value because the cards are moved out of it further down.
View mission_page(MissionPageInput input) {
  // Counted before the cards are moved away. The two counts are independent: a live agent that is
  // blocked adds to both.
  std::size_t running = 0, needing = 0;
  for (const MissionCard& card : input.cards) {
    running += card.live ? 1 : 0;
    needing += agents::agent_state_needs_user(card.state) ? 1 : 0;
  }
  // A missing list counts as 0, which also keeps the later dereference of recently_ended behind
  // the `ended > 0` test.
  const std::size_t ended = input.recently_ended ? input.recently_ended->size() : 0;

  std::vector<View> chips;
  // The first two chips are there even at zero, only without their highlight; the ended chip
  // appears only when there is something to count.
  chips.push_back(count_chip(fmt::format("{} running", running), slot(UiSlot::Green), running > 0));
  chips.push_back(count_chip(needs_you_text(needing), slot(UiSlot::Yellow), needing > 0));
  if (ended > 0)
    chips.push_back(count_chip(fmt::format("{} ended", ended), slot(UiSlot::TextDim), false));

  std::vector<View> starts;
  // With no cards on the page, empty_state shows these same start buttons again, next to each
  // tool's status.
  if (input.agents)
    for (const AgentInstall& install : *input.agents)
      starts.push_back(agent_detection_row(install, input.project_folder));
  // One flag picks both the message and the tooltip, so a button without a message also says what
  // it needs.
  starts.push_back(with_tooltip(
      action_button("+ In new worktree\u2026",
                    input.worktree_allowed
                        ? std::optional<Message>(run(Command(CommandKind::AgentWorktree)))
                        : std::nullopt,
                    UiSlot::Accent, false),
      input.worktree_allowed ? "New branch in its own folder, so agents work side by side"
                             : "Needs a Git repository (trusted) and an installed agent"));

  View title =
      View::column(views(View::row(views(text("\u25c6", 16, slot(UiSlot::Accent)),
                                         text("Mission Control", 20, slot(UiSlot::Text))))
                             .spacing(10)
                             .align_y(ui::Align::Center),
                         text("Your AI agents in this window, live", 12, slot(UiSlot::TextDim))))
          .spacing(2);
  View header =
      View::container(
          View::row(views(std::move(title), View::space(ui::Fill),
                          View::row(std::move(chips)).spacing(8).align_y(ui::Align::Center),
                          View::space(ui::Fixed(24)),
                          View::row(std::move(starts)).spacing(8).align_y(ui::Align::Center)))
              .align_y(ui::Align::Center)
              .width(ui::Fill))
          .width(ui::Fill)
          .background(slot(UiSlot::Bg1))
          .border(slot(UiSlot::Border), 1)
          .padding(ui::Padding(16, 22, 16, 22));

  std::vector<View> body;
  // empty_state reads the input while it is still whole. In the other branch the cards are left
  // moved-from, and nothing below reads them again.
  if (input.cards.empty()) {
    body.push_back(empty_state(input));
  } else {
    std::vector<View> cards;
    cards.reserve(input.cards.size());
    for (MissionCard& card : input.cards) cards.push_back(agent_card(std::move(card)));
    body.push_back(View::wrap(std::move(cards)).spacing(14).width(ui::Fill));
  }
  if (ended > 0) body.push_back(ended_section(*input.recently_ended, input.now));
  body.push_back(text(
      "Status comes from the agent itself when it reports one; otherwise Brisklane only shows "
      "facts: process state, output time and measured CPU/memory. Esc closes \u00b7 \u2190/\u2192 "
      "select \u00b7 Enter opens.",
      11, slot(UiSlot::TextFaint)));

  // The header stays outside the scrolling part, so the counts and start buttons remain in view
  // however many cards there are.
  View scroll = View::scrollable("mission-control",
                                 View::column(std::move(body))
                                     .spacing(18)
                                     .padding(ui::Padding(4, 22, 4, 22))
                                     .width(ui::Fill),
                                 ui::ScrollAxis::Vertical)
                    .scrollbar_width(6)
                    .width(ui::Fill)
                    .height(ui::Fill);
  return View::container(View::column(views(std::move(header), std::move(scroll)))
                             .spacing(10)
                             .width(ui::Fill)
                             .height(ui::Fill))
      .width(ui::Fill)
      .height(ui::Fill)
      .background(slot(UiSlot::Bg0));
}

// The same `now` goes to the cards and to the ended list, so all times on the page are measured
// from one instant.
View mission_page_view(const App& app, panes::Instant now) {
  MissionPageInput input;
  input.cards = mission_cards(app, now);
  input.shortcut = shortcut_label(app.key_map, Command(CommandKind::MissionControl));
  input.now = now;
  // Both lists are borrowed for the call only: mission_page reads them while it builds and keeps
  // neither pointer in the tree.
  input.recently_ended = &app.recently_ended;
  input.agents = &app.agents.installs;
  if (app.agents.project) input.project_folder = app.agents.project->root;
  input.worktree_allowed = command_enabled(app, Command(CommandKind::AgentWorktree));
  return mission_page(std::move(input));
}

}  // namespace brisklane::app
