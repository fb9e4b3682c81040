/*
 * Draws commits per day as a bar chart: a heading with the total and the peak, a bar for each day,
 * a base line and the axis labels. The busiest day sets the scale, and each bar sits at the bottom
 * of a slot of fixed height, so the row keeps its shape whatever the counts are.
 */
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "app/git/views.hpp"

namespace brisklane::app {
namespace {

constexpr float kBarRow = 72;

// English names: the chart reads the same whatever the user's locale.
constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

View text(std::string s, float size, UiSlot colour) {
  return label(std::move(s), size, slot(colour));
}

std::string short_date(const std::chrono::year_month_day& d) {
  const unsigned m = static_cast<unsigned>(d.month());
  // Months count from 1, hence the - 1; a value outside 1 to 12 gives "?" instead of reading past
  // the table.
  return fmt::format("{} {}", static_cast<unsigned>(d.day()),
                     m >= 1 && m <= 12 ? kMonths[m - 1] : "?");
}

}  // namespace

float activity_bar_height(std::uint32_t commits, std::uint32_t max) {
  // The test of `max` also keeps the division below from dividing by zero.
  if (commits == 0 || max == 0) return 0;
  const float h = static_cast<float>(commits) * kBarRow / static_cast<float>(max);
  // A day with commits gets at least 3 units so that it stays visible. With a max of 100, 50
  // commits give 36, while 1 commit would give 0.72 and is raised to 3.
  return std::clamp(h, 3.0f, kBarRow);
}

std::string activity_day_text(const git::ActivityDay& day) {
  const std::chrono::weekday wd{std::chrono::sys_days{day.date}};
  // c_encoding counts from Sunday as 0, the order of kWeekdays.
  const unsigned w = wd.c_encoding();
  return fmt::format("{} {} {}: {} commit{}", w < 7 ? kWeekdays[w] : "?", short_date(day.date),
                     static_cast<int>(day.date.year()), day.count, day.count == 1 ? "" : "s");
}

View activity_chart(const git::CommitActivity& activity) {
  // Stays 0 when no day has commits; the heading then leaves the peak out and the bars have no
  // height.
  std::uint32_t max = 0;
  for (const auto& d : activity.days) max = std::max(max, d.count);
  View heading = View::row({text(fmt::format("Commits per day \u00b7 last {} days \u00b7 {} total",
                                             activity.days.size(), activity.total),
                                 12, UiSlot::Text),
                            View::space(),
                            text(max > 0 ? fmt::format("max {}/day", max) : std::string(), 10,
                                 UiSlot::TextDim)})
                     .width(ui::Fill);
  std::vector<View> bars;
  bars.reserve(activity.days.size());
  for (const auto& d : activity.days) {
    const float h = activity_bar_height(d.count, max);
    View bar =
        View::container(View::space(ui::Fill, ui::Fixed(h))).width(ui::Fill).height(ui::Fixed(h));
    if (h > 0) bar = std::move(bar).background(slot(UiSlot::AccentDark)).radius(2);
    // A day without commits keeps its place and its tooltip.
    bars.push_back(View::container(std::move(bar))
                       .width(ui::Fill)
                       .height(ui::Fixed(kBarRow))
                       .align_y(ui::Align::End)
                       .tooltip(activity_day_text(d),
                                tooltip_look(tooltip_box_style(),
                                             {ui::TooltipSide::Below, 0, ui::Padding(5), {}})));
  }
  View bar_row = View::row(std::move(bars)).spacing(2).width(ui::Fill).height(ui::Fixed(kBarRow));
  View base = View::container(View::space(ui::Fill, ui::Fixed(1)))
                  .width(ui::Fill)
                  .height(ui::Fixed(1))
                  .background(slot(UiSlot::Border));
  std::vector<View> axis;
  // front() needs a first day, so an empty list goes without the date. The spacer still keeps
  // "today" at the right.
  if (!activity.days.empty())
    axis.push_back(text(short_date(activity.days.front().date), 10, UiSlot::TextDim));
  axis.push_back(View::space());
  axis.push_back(text("today", 10, UiSlot::TextDim));
  return View::column({std::move(heading), std::move(bar_row), std::move(base),
                       View::row(std::move(axis)).width(ui::Fill)})
      .spacing(4)
      .width(ui::Fill);
}

}  // namespace brisklane::app
