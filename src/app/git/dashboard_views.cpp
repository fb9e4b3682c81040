#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <variant>

#include "app/git/actions.hpp"
#include "app/git/views.hpp"
#include "app/keymap.hpp"
#include "app/style/view_text.hpp"
#include "fs/path_equal.hpp"
#include "git/paths.hpp"
#include "git/status.hpp"

namespace brisklane::app {
namespace {

constexpr std::size_t kPageFileRows = 150;
constexpr std::size_t kPageCommitRows = 8;
constexpr std::size_t kPageBranchRows = 8;
constexpr std::size_t kBannerLines = 12;

View text(std::string s, float size, UiSlot colour) {
  return label(std::move(s), size, slot(colour));
}
View mono(std::string s, float size, UiSlot colour) {
  return text(std::move(s), size, colour).font(ui::FontFace::Mono);
}
View dim_label(std::string s) {
  return text(std::move(s), 11, UiSlot::TextDim);
}
View loading() {
  return dim_label("Loading\u2026");
}
View not_available(const std::string& error) {
  return dim_label("Not available: " + error);
}

BoxStyle dashboard_card_style(bool highlight) {
  return {slot(UiSlot::Bg1),
          highlight ? slot(UiSlot::Accent, 0.5f) : slot(UiSlot::Border),
          1,
          8,
          {},
          0,
          0,
          0};
}

View colored_label(std::string s, UiSlot colour) {
  return View::container(text(std::move(s), 10, colour))
      .padding(ui::Padding(1, 6))
      .border(slot(colour, 0.6f), 1)
      .radius(4);
}

View count_chip(std::string s, UiSlot colour, bool highlight) {
  return styled(View::container(View::row({text("\u25cf", 9, highlight ? colour : UiSlot::TextDim),
                                           text(std::move(s), 12, UiSlot::Text)})
                                    .spacing(6))
                    .padding(ui::Padding(4, 10)),
                panel_card_style(UiSlot::Bg2));
}

std::string last_name(const std::filesystem::path& p) {
  std::string name = p.filename().string();
  if (name.empty()) name = p.parent_path().filename().string();
  return name.empty() ? p.string() : name;
}

struct Counts {
  std::size_t entries = 0, conflicts = 0, staged = 0, unstaged = 0, untracked = 0;
};
Counts count_status(const git::GitStatus& status) {
  Counts c;
  c.entries = status.entries.size();
  for (const auto& e : status.entries) {
    if (e.conflicted) ++c.conflicts;
    if (!e.conflicted && e.index) ++c.staged;
    if (!e.conflicted && e.worktree) ++c.unstaged;
    if (e.untracked) ++c.untracked;
  }
  return c;
}

// ---- header, chips and cards ----

View header_card(const std::filesystem::path& root, const git::GitStatus& status,
                 const DashboardData* data, const GitDashboardContext& ctx, const Counts& counts) {
  View title = View::column({View::row({text("\u2387", 18, UiSlot::Purple),
                                        text("Git Control Center", 20, UiSlot::Text)})
                                 .spacing(10),
                             View::row({text(last_name(root), 13, UiSlot::Text),
                                        dim_label(truncate_label(root.string(), 46))})
                                 .spacing(10)})
                   .spacing(3);
  std::string updated = "loading\u2026";
  if (data) {
    const auto age = ctx.now - data->loaded_at;
    const auto secs =
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(age).count());
    updated = fmt::format("updated {} ago", format_duration(static_cast<std::uint64_t>(secs)));
  }
  std::string compare_tip = "Two worktrees side by side: changed files, diffs, tests";
  if (ctx.compare_shortcut) compare_tip += fmt::format(" ({})", *ctx.compare_shortcut);
  // On a narrow page the buttons go on to another line.
  View toolbar =
      View::wrap(
          {dim_label(updated),
           action_button("Refresh", run(Command(CommandKind::GitRefresh)), UiSlot::Accent, false),
           action_button("History\u2026", run(Command(CommandKind::GitHistory)), UiSlot::Accent,
                         false),
           with_tooltip(
               action_button("Agent in new worktree\u2026",
                             run(Command(CommandKind::AgentWorktree)), UiSlot::Accent, false),
               "New branch in its own folder beside the repository, with an agent "
               "started in it (asks first)"),
           with_tooltip(action_button("Compare\u2026", run(Command(CommandKind::CompareWorktrees)),
                                      UiSlot::Accent, false),
                        std::move(compare_tip)),
           with_tooltip(action_button("Stage & commit", run(Command(CommandKind::ToggleGitPanel)),
                                      UiSlot::Accent, true),
                        "Opens the Git panel beside this page")})
          .spacing(8)
          .align_y(ui::Align::Center);

  std::vector<View> chips;
  chips.push_back(count_chip("\u2387 " + git::branch_label(status.branch), UiSlot::Accent, true));
  const auto& b = status.branch;
  if (!b.upstream)
    chips.push_back(count_chip("no upstream", UiSlot::TextDim, false));
  else if (b.ahead == 0 && b.behind == 0)
    chips.push_back(count_chip("in sync with " + *b.upstream, UiSlot::Green, true));
  else
    chips.push_back(count_chip(fmt::format("\u2191{} \u2193{} {}", b.ahead, b.behind, *b.upstream),
                               UiSlot::Yellow, true));
  if (counts.entries == 0) {
    chips.push_back(count_chip("clean", UiSlot::Green, true));
  } else {
    if (counts.conflicts > 0)
      chips.push_back(
          count_chip(fmt::format("{} conflict{}", counts.conflicts, plural(counts.conflicts)),
                     UiSlot::Red, true));
    chips.push_back(count_chip(fmt::format("{} change{}", counts.entries, plural(counts.entries)),
                               UiSlot::Yellow, true));
  }
  return styled(View::container(
                    View::column({View::row({std::move(title), View::space(), std::move(toolbar)}),
                                  View::wrap(std::move(chips)).spacing(8)})
                        .spacing(12))
                    .padding(ui::Padding(16, 18))
                    .width(ui::Fill),
                panel_card_style(UiSlot::Bg1));
}

View summary_cards(const DashboardData* data, const Counts& counts) {
  std::vector<View> cards;
  cards.push_back(section_card("STAGED", std::to_string(counts.staged),
                               line_counts_text(data ? &data->staged : nullptr), UiSlot::Green));
  cards.push_back(section_card("UNSTAGED", std::to_string(counts.unstaged),
                               line_counts_text(data ? &data->unstaged : nullptr), UiSlot::Yellow));
  cards.push_back(
      section_card("UNTRACKED", std::to_string(counts.untracked), "new files", UiSlot::Purple));
  std::string commits = "\u2026", commits_caption = "loading";
  if (data && !data->activity.ok()) {
    commits = "\u2014";
    commits_caption = "not available";
  } else if (data) {
    const auto& a = data->activity.value();
    std::uint32_t max = 0;
    for (const auto& d : a.days) max = std::max(max, d.count);
    commits = std::to_string(a.total);
    commits_caption = fmt::format("max {}/day", max);
  }
  cards.push_back(section_card("COMMITS \u00b7 30 DAYS", std::move(commits),
                               std::move(commits_caption), UiSlot::AccentDark));
  std::string trees = "\u2026", trees_caption = "loading";
  if (data && !data->worktrees.ok()) {
    trees = "\u2014";
    trees_caption = "not available";
  } else if (data) {
    const std::size_t n = data->worktrees.value().size();
    trees = std::to_string(n);
    trees_caption = n >= 2 ? fmt::format("main + {} linked", n - 1) : "main only";
  }
  cards.push_back(
      section_card("WORKTREES", std::move(trees), std::move(trees_caption), UiSlot::Accent));
  return View::row(std::move(cards)).spacing(12).width(ui::Fill);
}

// ---- working tree ----

const git::DiffStat* stat_for(const Result<std::vector<git::DiffStat>>* list,
                              const std::string& path) {
  if (!list || !list->ok()) return nullptr;
  for (const auto& s : list->value())
    if (s.path == path) return &s;
  return nullptr;
}

View page_file_row(const git::FileChange& e, char letter, UiSlot colour, DiffMode mode,
                   const Result<std::vector<git::DiffStat>>* stats, bool untracked,
                   std::uint64_t scale) {
  const std::string_view p = e.path;
  std::string_view trimmed = p;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  const auto slash = trimmed.rfind('/');
  std::string name(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
  if (name.empty()) name = e.path;
  std::string folder(slash == std::string_view::npos ? std::string_view{}
                                                     : trimmed.substr(0, slash));
  std::vector<View> row;
  // In a narrow page the name keeps its room: the folder, then the bar
  // and the counts give way.
  row.push_back(View::row({mono(std::string(1, letter), 12, colour),
                           mono(name, 12, UiSlot::Text).single_line().id("file-name"),
                           mono(folder, 12, UiSlot::TextDim).single_line().gives_way(1)})
                    .spacing(8)
                    .width(ui::Fill)
                    .keep_room_for("file-name"));
  View bar = View::space(ui::Fixed(120), ui::Fixed(6));
  std::string counts;
  if (untracked) {
    counts = "new";
  } else if (const git::DiffStat* s = stat_for(stats, e.path)) {
    if (s->added && s->removed) {
      bar = View::container(change_bar(*s->added, *s->removed, scale)).width(ui::Fixed(120));
      counts = fmt::format("+{} \u2212{}", *s->added, *s->removed);
    } else {
      counts = "binary";
    }
  }
  row.push_back(std::move(bar).gives_way(2, 40));
  row.push_back(View::container(mono(counts, 11, UiSlot::TextDim).single_line())
                    .width(ui::Fixed(90))
                    .align_x(ui::Align::End)
                    .gives_way(1, 40));
  return with_tooltip(View::button(View::row(std::move(row)).spacing(10).align_y(ui::Align::Center),
                                   Message{msg::ShowDiff{e.path, mode}}),
                      file_row_tooltip(e))
      .padding(ui::Padding(2, 4))
      .hover_background(slot(UiSlot::Bg2))
      .radius(5)
      .width(ui::Fill);
}

View working_tree_section(const git::GitStatus& status, const DashboardData* data) {
  std::vector<View> col{section_label("WORKING TREE")};
  if (status.entries.empty()) {
    col.push_back(View::container(View::column({text("\u2713", 22, UiSlot::Green),
                                                text("Working tree clean", 13, UiSlot::Text),
                                                dim_label("Nothing to stage or commit.")})
                                      .spacing(4)
                                      .align_x(ui::Align::Center))
                      .padding(24)
                      .width(ui::Fill)
                      .center());
    return View::column(std::move(col)).spacing(6).width(ui::Fill);
  }
  std::uint64_t scale = 1;
  if (data)
    for (const auto* list : {&data->staged, &data->unstaged})
      if (list->ok())
        for (const auto& s : list->value())
          scale = std::max<std::uint64_t>(
              scale, std::uint64_t{s.added.value_or(0)} + s.removed.value_or(0));
  struct Group {
    const char* label;
    std::vector<const git::FileChange*> entries;
    UiSlot colour;
    DiffMode mode;
    int kind;  // 0 conflicts, 1 staged, 2 unstaged, 3 untracked
  };
  const Group groups[] = {
      {"CONFLICTS", git::conflicted_entries(status.entries), UiSlot::Red, DiffMode::WorkingTree, 0},
      {"STAGED", git::staged_entries(status.entries), UiSlot::Green, DiffMode::Staged, 1},
      {"UNSTAGED", git::unstaged_entries(status.entries), UiSlot::Yellow, DiffMode::WorkingTree, 2},
      {"UNTRACKED", git::untracked_entries(status.entries), UiSlot::Purple, DiffMode::Untracked, 3},
  };
  std::size_t drawn = 0, left_out = 0;
  for (const Group& g : groups) {
    if (g.entries.empty()) continue;
    col.push_back(
        text(fmt::format("{} \u00b7 {}", g.label, g.entries.size()), 10, UiSlot::TextDim));
    for (const git::FileChange* e : g.entries) {
      if (drawn >= kPageFileRows) {
        ++left_out;
        continue;
      }
      ++drawn;
      const char letter = file_row_mark(*e, g.kind).letter;
      const Result<std::vector<git::DiffStat>>* stats = nullptr;
      if (data && g.kind == 1) stats = &data->staged;
      if (data && g.kind == 2) stats = &data->unstaged;
      col.push_back(page_file_row(*e, letter, g.colour, g.mode, stats, g.kind == 3, scale));
    }
  }
  if (left_out > 0)
    col.push_back(dim_label(
        fmt::format("\u2026 and {} more (not drawn; the Git panel lists them too)", left_out)));
  return View::column(std::move(col)).spacing(4).width(ui::Fill);
}

// ---- worktrees ----

struct StateLine {
  std::string text;
  UiSlot colour;
};
StateLine state_line(const WorktreeState& state, const Counts& counts) {
  if (std::holds_alternative<WorktreeCurrent>(state)) {
    auto [t, c] = change_summary_label(counts.entries, counts.conflicts);
    return {std::move(t), c};
  }
  if (const auto* r = std::get_if<WorktreeRead>(&state)) {
    auto [t, c] = change_summary_label(r->changes, r->conflicts);
    return {std::move(t), c};
  }
  if (std::holds_alternative<WorktreeNeedsTrust>(state))
    return {"not read: its config runs programs (trust it in the Git panel)", UiSlot::Yellow};
  if (std::holds_alternative<WorktreeFolderMissing>(state))
    return {"folder not found", UiSlot::Red};
  if (std::holds_alternative<WorktreeNotLocal>(state))
    return {"network folder: not read", UiSlot::TextDim};
  if (std::holds_alternative<WorktreeNotRead>(state))
    return {"not read (too many worktrees)", UiSlot::TextDim};
  return {"git: " + std::get<WorktreeFailed>(state).message, UiSlot::Red};
}

std::string branch_text(const git::Worktree& wt) {
  if (wt.branch) return "\u2387 " + *wt.branch;
  if (wt.head && wt.detached) return "detached @ " + first_chars(*wt.head, 8);
  if (wt.bare) return "bare";
  return "\u2014";
}

View worktrees_section(const std::filesystem::path& root, const DashboardData* data,
                       const GitDashboardContext& ctx, const Counts& counts) {
  std::vector<View> col{section_label("WORKTREES")};
  if (!data) {
    col.push_back(loading());
    return View::column(std::move(col)).spacing(10).width(ui::Fill);
  }
  if (!data->worktrees.ok()) {
    col.push_back(not_available(data->worktrees.error()));
    return View::column(std::move(col)).spacing(10).width(ui::Fill);
  }
  const auto& list = data->worktrees.value();
  std::vector<std::filesystem::path> folders;
  for (const auto& e : list) folders.emplace_back(e.worktree.path);
  std::vector<std::vector<const AgentPaneRef*>> agents(list.size());
  std::size_t elsewhere = 0;
  for (const auto& a : ctx.agents) {
    if (auto i = git::worktree_containing(a.folder, folders))
      agents[*i].push_back(&a);
    else
      ++elsewhere;
  }
  std::vector<std::size_t> terminals(list.size(), 0);
  for (const auto& f : ctx.terminal_folders)
    if (auto i = git::worktree_containing(f, folders)) ++terminals[*i];
  const std::string root_text = git::slash_path(root);

  for (std::size_t i = 0; i < list.size(); ++i) {
    const git::Worktree& wt = list[i].worktree;
    const WorktreeState& state = list[i].state;
    const bool shown = git::slash_path(wt.path) == root_text;
    std::vector<View> title{text(last_name(wt.path), 13, UiSlot::Text),
                            text(branch_text(wt), 12, UiSlot::Purple)};
    if (shown) title.push_back(colored_label("shown", UiSlot::Accent));
    if (wt.locked) title.push_back(colored_label("locked", UiSlot::Yellow));
    if (wt.prunable) title.push_back(colored_label("prunable", UiSlot::Red));
    StateLine line = state_line(state, counts);

    std::vector<View> actions;
    for (const AgentPaneRef* a : agents[i]) {
      const std::string name(agent_display_name(static_cast<std::uint8_t>(a->kind)));
      actions.push_back(with_tooltip(
          View::button(View::row({agent_presence_icon(a->kind),
                                  text(fmt::format("{} \u00b7 tab {}", name, a->tab_index + 1), 11,
                                       UiSlot::Text)})
                           .spacing(4),
                       run(Command::with_key(CommandKind::GoToTerminal, a->pane_id)))
              .padding(ui::Padding(2, 6))
              .background(slot(UiSlot::Bg2))
              .hover_background(slot(UiSlot::Bg3))
              .radius(5),
          fmt::format("{} works in this worktree \u2014 click to open its terminal", name)));
    }
    const bool missing = std::holds_alternative<WorktreeFolderMissing>(state) ||
                         std::holds_alternative<WorktreeNotLocal>(state);
    const std::uint64_t key = git::path_key(wt.path);
    if (!missing && !wt.bare)
      actions.push_back(with_tooltip(
          action_button("Terminal here", run(Command::with_key(CommandKind::WorktreeTerminal, key)),
                        UiSlot::Accent, false),
          "New tab with your default shell in this worktree"));
    const bool removable = (std::holds_alternative<WorktreeCurrent>(state) ||
                            std::holds_alternative<WorktreeRead>(state)) &&
                           i != 0 && !shown && !wt.bare && !wt.locked;
    if (removable) {
      std::optional<Message> remove;
      if (terminals[i] == 0) remove = run(Command::with_key(CommandKind::RemoveWorktree, key));
      const char* tip = remove ? "Removes the folder (asks first; git refuses if it has changes). "
                                 "The branch is kept."
                               : "A terminal of this window is in this worktree: close it first";
      actions.push_back(
          with_tooltip(action_button("Remove\u2026", std::move(remove), UiSlot::Red, false), tip));
    }
    col.push_back(
        styled(View::container(
                   View::column({View::row(std::move(title)).spacing(8).align_y(ui::Align::Center),
                                 dim_label(truncate_label(wt.path, 60)),
                                 text(std::move(line.text), 12, line.colour),
                                 View::row(std::move(actions)).spacing(6)})
                       .spacing(3))
                   .padding(ui::Padding(10, 12))
                   .width(ui::Fill),
               dashboard_card_style(shown)));
  }
  if (list.size() == 1)
    col.push_back(dim_label(
        "Only the main worktree. Agents can work side by side in linked worktrees (git worktree "
        "add), each on its own branch."));
  if (elsewhere > 0)
    col.push_back(dim_label(fmt::format("{} agent{} in other folders (see Mission Control).",
                                        elsewhere, plural(elsewhere))));
  return View::column(std::move(col)).spacing(10).width(ui::Fill);
}

// ---- activity, commits, branches ----

View activity_section(const DashboardData* data) {
  std::vector<View> col{section_label("ACTIVITY")};
  if (!data)
    col.push_back(loading());
  else if (!data->activity.ok())
    col.push_back(not_available(data->activity.error()));
  else
    col.push_back(activity_chart(data->activity.value()));
  return View::column(std::move(col)).spacing(6).width(ui::Fill);
}

View commits_section(const DashboardData* data) {
  std::vector<View> col{section_label("RECENT COMMITS")};
  if (!data) {
    col.push_back(loading());
  } else if (!data->commits.ok()) {
    col.push_back(not_available(data->commits.error()));
  } else if (data->commits.value().empty()) {
    col.push_back(dim_label("No commits yet."));
  } else {
    const auto& commits = data->commits.value();
    for (std::size_t i = 0; i < commits.size() && i < kPageCommitRows; ++i) {
      const auto& c = commits[i];
      col.push_back(
          View::row({mono(c.short_hash, 11, UiSlot::Accent),
                     View::column({text(c.subject, 12, UiSlot::Text),
                                   text(fmt::format("{} \u00b7 {}", c.author, c.relative_date), 10,
                                        UiSlot::TextDim)})
                         .spacing(1)})
              .spacing(10));
    }
  }
  return View::column(std::move(col)).spacing(6).width(ui::Fill);
}

View branches_section(const DashboardData* data) {
  std::vector<View> col{section_label("LOCAL BRANCHES")};
  if (!data) {
    col.push_back(loading());
  } else if (!data->branches.ok()) {
    col.push_back(not_available(data->branches.error()));
  } else {
    std::size_t locals = 0;
    for (const auto& b : data->branches.value()) {
      if (b.remote) continue;
      if (locals++ >= kPageBranchRows) continue;
      std::vector<View> row{
          text(b.head ? "\u25cf" : "\u25cb", 10, b.head ? UiSlot::Accent : UiSlot::TextFaint),
          text(b.name, 12, b.head ? UiSlot::Accent : UiSlot::Text)};
      if (b.upstream_gone) row.push_back(text("upstream gone", 11, UiSlot::Red));
      if (b.ahead != 0 || b.behind != 0)
        row.push_back(
            text(fmt::format("\u2191{} \u2193{}", b.ahead, b.behind), 11, UiSlot::Yellow));
      col.push_back(View::row(std::move(row)).spacing(8).align_y(ui::Align::Center));
    }
    if (locals > kPageBranchRows)
      col.push_back(dim_label(fmt::format("\u2026 and {} more", locals - kPageBranchRows)));
  }
  return View::column(std::move(col)).spacing(6).width(ui::Fill);
}

}  // namespace

std::string format_duration(std::uint64_t s) {
  if (s < 60) return fmt::format("{}s", s);
  if (s < 3600) return fmt::format("{}m {:02}s", s / 60, s % 60);
  if (s < 86400) return fmt::format("{}h {:02}m", s / 3600, (s % 3600) / 60);
  return fmt::format("{}d {:02}h", s / 86400, (s % 86400) / 3600);
}

std::pair<std::string, UiSlot> change_summary_label(std::size_t changes, std::size_t conflicts) {
  if (conflicts > 0)
    return {fmt::format("{} conflict{}, {} change{}", conflicts, plural(conflicts), changes,
                        plural(changes)),
            UiSlot::Red};
  if (changes > 0) return {fmt::format("{} change{}", changes, plural(changes)), UiSlot::Yellow};
  return {"clean", UiSlot::Green};
}

std::string line_counts_text(const Result<std::vector<git::DiffStat>>* stats) {
  if (!stats) return "counting\u2026";
  if (!stats->ok()) return "line counts not available";
  std::uint64_t added = 0, removed = 0;
  for (const auto& s : stats->value()) {
    if (!s.added || !s.removed) continue;
    added += *s.added;
    removed += *s.removed;
  }
  return fmt::format("+{} \u2212{} lines", added, removed);
}

View git_trust_banner(const std::filesystem::path& root, const std::vector<std::string>& programs) {
  std::vector<View> col;
  col.push_back(text("Git is paused for this repository", 18, UiSlot::Yellow));
  col.push_back(text(truncate_label(root.string(), 90), 12, UiSlot::TextDim));
  col.push_back(text(
      "Its own config makes git run these programs. Brisklane reads nothing automatically until "
      "you trust it:",
      12, UiSlot::Text));
  for (std::size_t i = 0; i < programs.size() && i < kBannerLines; ++i)
    col.push_back(mono(programs[i], 11, UiSlot::TextDim));
  // Nobody should trust a repository without knowing how much it runs.
  if (programs.size() > kBannerLines)
    col.push_back(dim_label(fmt::format("\u2026 and {} more", programs.size() - kBannerLines)));
  col.push_back(action_button("Trust this repository",
                              run(Command(CommandKind::GitTrustRepository)), UiSlot::Yellow,
                              false));
  return styled(View::container(View::column(std::move(col)).spacing(8)).padding(20).max_width(720),
                panel_card_style(UiSlot::Bg2));
}

GitDashboardContext dashboard_context(const App& app) {
  GitDashboardContext ctx;
  for (std::size_t t = 0; t < app.tabs.size(); ++t) {
    for (std::uint64_t id : app.tabs[t].panes.panes()) {
      const auto it = app.terminals.find(id);
      if (it == app.terminals.end()) continue;
      const TerminalPane& pane = it->second;
      if (pane.agent == AgentKind::None || pane.profile.kind == ProgramKind::Remote) continue;
      auto folder = pane_cwd(pane);
      if (!folder) continue;
      ctx.agents.push_back({std::move(*folder), id, t, pane.agent});
    }
  }
  ctx.terminal_folders = terminal_folders(app);
  ctx.git_panel_shortcut = shortcut_label(app.key_map, Command(CommandKind::ToggleGitPanel));
  ctx.compare_shortcut = shortcut_label(app.key_map, Command(CommandKind::CompareWorktrees));
  ctx.now = std::chrono::steady_clock::now();
  return ctx;
}

View git_dashboard_page(const std::filesystem::path& root, const git::GitStatus& status,
                        const DashboardData* data, const GitDashboardContext& ctx) {
  const Counts counts = count_status(status);
  std::string footer =
      "An overview: only adding or removing a worktree (each asks first) changes the repository "
      "here. Stage and commit in the Git panel";
  if (ctx.git_panel_shortcut)
    footer += fmt::format(" ({} opens it beside this page)", *ctx.git_panel_shortcut);
  footer += ". Esc closes.";
  return View::column({header_card(root, status, data, ctx, counts), summary_cards(data, counts),
                       View::row({working_tree_section(status, data),
                                  worktrees_section(root, data, ctx, counts)})
                           .spacing(16)
                           .width(ui::Fill),
                       View::row({activity_section(data),
                                  View::column({commits_section(data), branches_section(data)})
                                      .spacing(16)
                                      .width(ui::Fill)})
                           .spacing(16)
                           .width(ui::Fill),
                       text(std::move(footer), 11, UiSlot::TextFaint)})
      .spacing(16)
      .width(ui::Fill);
}

View git_dashboard_view(const App& app) {
  View page = View::column({});
  const GitPanelState& git = app.git;
  if (!git.snapshot) {
    page = git_placeholder("Reading the repository\u2026", std::nullopt);
  } else if (std::holds_alternative<GitNotRepository>(*git.snapshot)) {
    const TerminalPane* focused = focused_terminal(app);
    std::optional<std::filesystem::path> folder;
    if (focused) folder = pane_cwd(*focused);
    page = git_placeholder(
        "The focused terminal is not in a Git repository",
        fmt::format("{} \u2014 cd into a repository (or start a terminal there) and this page "
                    "follows it.",
                    folder ? folder->string() : std::string("This folder")));
  } else if (const auto* paused = std::get_if<GitPaused>(&*git.snapshot)) {
    page = git_trust_banner(paused->root, paused->programs);
  } else if (const auto* failed = std::get_if<GitFailed>(&*git.snapshot)) {
    page = git_placeholder("git reported an error", failed->message);
  } else {
    const auto& ready = std::get<GitReady>(*git.snapshot);
    page =
        git_dashboard_page(ready.root, ready.status, shown_dashboard(app), dashboard_context(app));
  }
  return page_frame("git-dashboard", std::move(page));
}

View remove_worktree_overlay(const App& app) {
  const RemoveWorktreeDialog& d = *app.remove_worktree_dialog;
  const std::string branch = d.branch ? " " + *d.branch : std::string();
  View content =
      View::column(
          {text("Remove this worktree?", 18, UiSlot::Text),
           mono(d.folder.string(), 12, UiSlot::TextDim),
           text(fmt::format("The folder is deleted. The branch{} is kept, with all its commits. "
                            "Git refuses if the worktree has uncommitted changes or untracked "
                            "files; nothing is forced.",
                            branch),
                12, UiSlot::Text),
           View::row({View::space(),
                      action_button("Cancel (Esc)", Message{msg::RemoveWorktreeCancel{}},
                                    UiSlot::Accent, false),
                      action_button("Remove (Enter)", Message{msg::RemoveWorktreeConfirm{}},
                                    UiSlot::Red, true)})
               .spacing(8)
               .width(ui::Fill)})
          .spacing(10)
          .width(ui::Fill);
  return modal_frame("brisklane-remove-worktree", std::move(content),
                     Message{msg::RemoveWorktreeCancel{}});
}

}  // namespace brisklane::app
