/*
 * Draws the monitor panel from the latest sample and the stored histories; nothing is measured
 * here. `monitor_panel` lays out the processor, memory, GPU and terminal sections in that order,
 * and the text helpers turn raw numbers into the strings shown. Terminal rows join two sources:
 * the panes as they are now and the process trees as they were when the sample was taken, matched
 * by process id.
 */
#include "app/monitor/views.hpp"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "app/monitor/actions.hpp"
#include "app/style/widgets.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kFooter =
    "Measured by the operating system (GPU: by the graphics driver) every 2 s while this panel "
    "is open. Nothing leaves this computer.";

View line(std::string text, float size, UiSlot colour) {
  return label(std::move(text), size, slot(colour));
}

// The separator is added only once `out` holds text, so an empty first part leaves no stray
// separator, while an empty later part does: "a", "" and "b" joined by ", " give "a, , b".
std::string join(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += between;
    out += p;
  }
  return out;
}

// Adds one entry to `body` whatever the reading: a waiting row, a row with the failure text, or a
// column covering every GPU.
void gpu_rows(const App& app, const system::GpuReading& gpu, std::vector<View>& body) {
  using Kind = system::GpuReading::Kind;
  if (gpu.kind == Kind::NotSampled) {
    body.push_back(metric_row("GPU", "measuring\u2026", std::nullopt));
    return;
  }
  if (gpu.kind == Kind::Failed) {
    body.push_back(metric_row("GPU", "not available", gpu.failure));
    return;
  }
  std::vector<View> column;
  for (std::size_t i = 0; i < gpu.gpus.size(); ++i) {
    const system::GpuSample& g = gpu.gpus[i];
    // A single GPU is plain "GPU"; with two they become "GPU 1" and "GPU 2".
    std::string name = gpu.gpus.size() == 1 ? "GPU" : fmt::format("GPU {}", i + 1);
    std::string value = g.utilization ? fmt::format("{} %", *g.utilization) : "busy: n/a";
    // The state keeps one GPU history, so only the first GPU's row is given it.
    if (i == 0)
      column.push_back(stat_row(std::move(name), std::move(value), app.monitor.gpu_history));
    else
      column.push_back(View::row({line(std::move(name), 12, UiSlot::Text), View::space(ui::Fill),
                                  line(std::move(value), 12, UiSlot::Text)})
                           .align_y(ui::Align::Center));
    std::vector<std::string> details = {g.name};
    // Memory is shown only when both figures are known.
    if (g.memory_used && g.memory_total)
      details.push_back(
          fmt::format("VRAM {} / {}", size_text(*g.memory_used), size_text(*g.memory_total)));
    if (g.temperature_c) details.push_back(fmt::format("{} \u00b0C", *g.temperature_c));
    details.emplace_back(g.source);
    column.push_back(line(join(details, " \u00b7 "), 10, UiSlot::TextDim));
  }
  body.push_back(View::column(std::move(column)).spacing(6));
}

}  // namespace

// Units are powers of 1024: 536870912 bytes give "512 MB" and 1610612736 give "1.5 GB". The unit
// is chosen before rounding, so a size just under the limit reads "1024 MB".
std::string size_text(std::uint64_t bytes) {
  if (bytes < (std::uint64_t{1} << 30)) return fmt::format("{:.0f} MB", double(bytes) / 1048576.0);
  return fmt::format("{:.1f} GB", double(bytes) / 1073741824.0);
}

std::string tree_value_text(const system::ProcessTreeUsage& tree) {
  return fmt::format("{} \u00b7 {}",
                     tree.cpu_percent ? fmt::format("{:.1f} %", *tree.cpu_percent) : "\u2026",
                     size_text(tree.memory_bytes));
}

// No names means that nothing but the shell is reported: a count of 1 gives "1 process · waiting
// at the prompt".
std::string tree_detail_text(const system::ProcessTreeUsage& tree) {
  const std::string tail =
      tree.names.empty() ? " \u00b7 waiting at the prompt" : " \u00b7 " + join(tree.names, ", ");
  return fmt::format("{} process{}{}", tree.process_count, tree.process_count == 1 ? "" : "es",
                     tail);
}

View monitor_panel(const App& app) {
  std::vector<View> body;
  body.push_back(caption_text("SYSTEM"));
  if (!app.monitor.latest) {
    body.push_back(caption_text("Measuring\u2026"));
  } else {
    const SystemSample& s = *app.monitor.latest;
    body.push_back(stat_row(
        fmt::format("CPU \u00b7 {} logical cores", s.logical_cpus),
        s.cpu_percent ? fmt::format("{:.0f} %", *s.cpu_percent) : std::string("measuring\u2026"),
        app.monitor.cpu_history));
    // A total of zero would make the division give a value that is not a number, so it shows as 0
    // %.
    const double percent =
        s.memory_total == 0 ? 0.0 : double(s.memory_used) / double(s.memory_total) * 100.0;
    body.push_back(stat_row("Memory",
                            fmt::format("{} / {} ({:.0f} %)", size_text(s.memory_used),
                                        size_text(s.memory_total), percent),
                            app.monitor.memory_history));
    gpu_rows(app, s.gpu, body);
    body.push_back(caption_text("TERMINALS"));
    bool shown = false;
    for (const ProcessRow& row : pane_process_rows(app)) {
      auto it = s.process_trees.find(row.pid);
      // A terminal opened after the sample was taken has no tree in it yet, and is left out until
      // a later sample. If every row is skipped, the caption below the loop takes their place.
      if (it == s.process_trees.end()) continue;
      shown = true;
      body.push_back(
          View::column({View::row({line(row.label, 12, UiSlot::Text), View::space(ui::Fill),
                                   line(tree_value_text(it->second), 12, UiSlot::Accent)})
                            .align_y(ui::Align::Center),
                        line(tree_detail_text(it->second), 10, UiSlot::TextDim)})
              .spacing(1)
              .padding(ui::Padding(2, 0)));
    }
    if (!shown) body.push_back(caption_text("No running terminals."));
  }
  body.push_back(caption_text(std::string(kFooter)));
  View column = View::column(std::move(body)).spacing(10).padding(ui::Padding(0, 14, 0, 8));
  // The heading sits outside the scrollable and stays put while the sections scroll.
  return View::column(
             {line("MONITOR", 11, UiSlot::TextDim),
              View::scrollable("monitor-panel", std::move(column), ui::ScrollAxis::Vertical)
                  .height(ui::Fill)})
      .spacing(8)
      .width(ui::Fill)
      .height(ui::Fill);
}

}  // namespace brisklane::app
