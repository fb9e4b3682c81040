// Every screen of the table laid out in the whole window, at the default
// size and at the smallest the window allows, and checked as a user would
// see it: terminals big enough to use, the status bar at the bottom,
// nothing outside the window, no text squeezed to nothing, panels at their
// widths, overlays in their order, and space that should stretch taken.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/view.hpp"
#include "screen_table.hpp"
#include "ui/headless.hpp"

namespace brisklane::app {
namespace {

using screens::Screen;
using screens::ScreenFiles;
using screens::ScreenTexts;
using Layout = View::Layout;
using Kind = View::Kind;

constexpr float kEps = 0.5f;
// Paddings differ from side to side by a few pixels at most.
constexpr float kPaddingSlack = 8;

// The layers of the root stack above the base, bottom to top.
const std::vector<std::string> kOverlayOrder = {"brisklane-menu",
                                                "brisklane-palette",
                                                "git-history",
                                                "git-diff",
                                                "brisklane-prompt-studio",
                                                "brisklane-about",
                                                "brisklane-shortcuts",
                                                "brisklane-new-worktree",
                                                "brisklane-remove-worktree",
                                                "brisklane-close-confirm",
                                                "brisklane-drop"};

// Checks a screen may fail for now, by row, while the fault it finds is
// being mended elsewhere. Each names the fault.
enum class Check {
  Panes,
  StatusBar,
  Inside,
  Text,
  PanelWidth,
  Order,
  Fill,
  SmallText,
  Shown,
  Hidden
};
// "*" holds for every row.
const std::map<std::string, std::set<Check>>& known_failures() {
  using enum Check;
  static const std::map<std::string, std::set<Check>> known = {};
  return known;
}

bool known_failure(const std::string& row, Check c) {
  for (const std::string& key : {row, std::string("*")}) {
    const auto it = known_failures().find(key);
    if (it != known_failures().end() && it->second.count(c)) return true;
  }
  return false;
}

struct Node {
  const View* element;
  const Layout* layout;
  std::string path;   // kinds and ids from the root, for messages
  bool scrolled;      // inside a scrollable's content
  std::string layer;  // the innermost layer's id; empty in the base
  bool header;        // inside the header
};

std::string kind_name(Kind k) {
  switch (k) {
    case Kind::Row:
      return "row";
    case Kind::Column:
      return "column";
    case Kind::Container:
      return "container";
    case Kind::Text:
      return "text";
    case Kind::Space:
      return "space";
    case Kind::Button:
      return "button";
    case Kind::Canvas:
      return "canvas";
    case Kind::Stack:
      return "stack";
    case Kind::Layer:
      return "layer";
    case Kind::TextInput:
      return "input";
    case Kind::Scrollable:
      return "scroll";
    case Kind::Wrap:
      return "wrap";
  }
  return "?";
}

void collect(const View& e, const Layout& l, Node parent, std::vector<Node>& out) {
  Node n{&e,           &l,           parent.path + "/" + kind_name(e.kind()), parent.scrolled,
         parent.layer, parent.header};
  if (!e.element_id().empty()) n.path += "#" + e.element_id();
  if (e.kind() == Kind::Text) n.path += " \"" + e.text().substr(0, 40) + "\"";
  if (e.kind() == Kind::Layer) n.layer = e.element_id();
  out.push_back(n);
  if (e.kind() == Kind::Scrollable) n.scrolled = true;
  for (std::size_t i = 0; i < e.children().size() && i < l.children.size(); ++i)
    collect(e.children()[i], l.children[i], n, out);
}

std::vector<Node> nodes(const View& root, const Layout& l) {
  std::vector<Node> out;
  out.push_back({&root, &l, "root", false, "", false});
  // The base column: its first child is the header.
  const View& base = root.children().at(0);
  Node b{&base, &l.children.at(0), "root/base", false, "", false};
  out.push_back(b);
  for (std::size_t i = 0; i < base.children().size(); ++i) {
    Node c = b;
    c.header = i == 0;
    collect(base.children()[i], l.children.at(0).children.at(i), c, out);
  }
  for (std::size_t i = 1; i < root.children().size(); ++i)
    collect(root.children()[i], l.children.at(i), {nullptr, nullptr, "root", false, "", false},
            out);
  return out;
}

float along(const ui::Rect& r, bool h) {
  return h ? r.width : r.height;
}
float start(const ui::Rect& r, bool h) {
  return h ? r.x : r.y;
}
float end(const ui::Rect& r, bool h) {
  return start(r, h) + along(r, h);
}
ui::Length length(const View& e, bool h) {
  return h ? e.width() : e.height();
}

// Whether the element takes all the space it is offered along the axis: a
// fill length, or an unstated one holding such a child.
bool fills(const View& e, bool h) {
  const ui::Length l = length(e, h);
  if (l.kind == ui::Length::Kind::Fill) return true;
  if (l.kind == ui::Length::Kind::Fixed) return false;
  switch (e.kind()) {
    case Kind::Row:
    case Kind::Column:
    case Kind::Container:
    case Kind::Scrollable:
      return std::any_of(e.children().begin(), e.children().end(),
                         [h](const View& c) { return fills(c, h); });
    default:
      return false;
  }
}

// The space that filling children of `n` leave unused along `h`: what lies
// between them and the far edge beyond what lies before them at the near
// edge (paddings are alike on both sides but for a few pixels).
float unused(const Node& n, bool h, std::string& which) {
  const View& e = *n.element;
  const auto& kids = e.children();
  const auto& rects = n.layout->children;
  const ui::Rect& r = n.layout->rect;
  const std::size_t count = std::min(kids.size(), rects.size());
  if (count == 0) return 0;
  const bool linear = e.kind() == Kind::Row || e.kind() == Kind::Column;
  if (linear && (e.kind() == Kind::Row) == h) {
    bool any = false;
    for (std::size_t i = 0; i < count; ++i)
      if (fills(kids[i], h)) {
        any = true;
        which = kind_name(kids[i].kind());
      }
    if (!any) return 0;
    return (end(r, h) - end(rects[count - 1].rect, h)) - (start(rects[0].rect, h) - start(r, h));
  }
  if (!linear && e.kind() != Kind::Container && e.kind() != Kind::Stack && e.kind() != Kind::Layer)
    return 0;
  float worst = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!fills(kids[i], h)) continue;
    const ui::Rect& c = rects[i].rect;
    const float gap = (end(r, h) - end(c, h)) - (start(c, h) - start(r, h));
    // A child that takes no more on its own (its maximum) is not held back.
    if (gap > kPaddingSlack &&
        along(kids[i].layout({0, 0, r.width, r.height}).rect, h) <= along(c, h) + kEps)
      continue;
    if (gap > worst) {
      worst = gap;
      which = kind_name(kids[i].kind());
    }
  }
  return worst;
}

// A text the window lays out: a label, an input's value (or its
// placeholder while empty) or a canvas's widest line, and the part of it a
// user can see: inside the window and inside every scroll area around it
// (at its start, as a freshly opened one is), in nothing left out.
struct LaidText {
  std::string text;
  std::string path;
  ui::Rect rect;
  bool seen;
};

ui::Rect intersect(const ui::Rect& a, const ui::Rect& b) {
  const float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  const float r = std::min(a.x + a.width, b.x + b.width);
  const float d = std::min(a.y + a.height, b.y + b.height);
  return {x, y, std::max(0.0f, r - x), std::max(0.0f, d - y)};
}

void lay_texts(const View& e, const Layout& l, const std::string& parent, ui::Rect clip,
               bool dropped, std::vector<LaidText>& out) {
  const std::string path =
      parent + "/" + kind_name(e.kind()) + (e.element_id().empty() ? "" : "#" + e.element_id());
  dropped = dropped || l.dropped;
  std::string text;
  if (e.kind() == Kind::Text || e.kind() == Kind::Canvas) text = e.text();
  if (e.kind() == Kind::TextInput) text = e.text().empty() ? e.placeholder() : e.text();
  if (!text.empty()) {
    const ui::Rect shown = intersect(l.rect, clip);
    out.push_back(
        {text, path, l.rect,
         !dropped && l.rect.width > 0 && l.rect.height > 0 && shown.width > 0 && shown.height > 0});
  }
  if (e.kind() == Kind::Scrollable) clip = intersect(clip, l.rect);
  for (std::size_t i = 0; i < e.children().size() && i < l.children.size(); ++i)
    lay_texts(e.children()[i], l.children[i], path, clip, dropped, out);
}

std::string rect_text(const ui::Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.0f,%.0f %.0fx%.0f", r.x, r.y, r.width, r.height);
  return buf;
}

std::vector<LaidText> laid_texts(const View& root, const Layout& l, ui::Size window) {
  std::vector<LaidText> out;
  lay_texts(root, l, "", {0, 0, window.width, window.height}, false, out);
  return out;
}

float expected_panel_width(SidePanel p) {
  switch (p) {
    case SidePanel::Explorer:
      return 270;
    case SidePanel::AiWorkspace:
      return 290;
    case SidePanel::Git:
    case SidePanel::Monitor:
      return 300;
  }
  return 0;
}

bool shows_page(const App& app) {
  return app.screen.any_page_open();
}

class ScreenLayout : public ::testing::TestWithParam<Screen> {
 protected:
  // Records a failed check, unless the row is known to fail it for now.
  void fail(Check c, const std::string& what) {
    if (known_failure(GetParam().name, c)) {
      known_hit_.insert(c);
      return;
    }
    ADD_FAILURE() << GetParam().name << " " << size_ << ": " << what;
  }

  // The toolkit stays up until the next layout: the checks measure too.
  View::Layout lay_out(const View& root, ui::Size size) {
    size_ = std::to_string(static_cast<int>(size.width)) + "x" +
            std::to_string(static_cast<int>(size.height));
    head_.reset();
    head_.emplace(size);
    View::Layout l;
    head_->frame(root, &l);
    return l;
  }

  void status_bar_at_bottom(const View::Layout& l, float height) {
    const ui::Rect& bar = l.children.at(0).children.back().rect;
    if (std::abs(bar.y + bar.height - height) > kEps || bar.height <= 0)
      fail(Check::StatusBar, "the status bar spans " + std::to_string(bar.y) + " to " +
                                 std::to_string(bar.y + bar.height));
  }

  // The row's own texts: what it must show is where a user sees it, what
  // it must not show is nowhere to be seen.
  void check_texts(const View& root, const View::Layout& l, ui::Size size, bool wide) {
    const std::vector<LaidText> texts = laid_texts(root, l, size);
    auto holding = [&](const std::string& want, bool seen) {
      return std::find_if(texts.begin(), texts.end(), [&](const LaidText& t) {
        return t.seen == seen && t.text.find(want) != std::string::npos;
      });
    };
    const ScreenTexts& want = GetParam().texts;
    std::vector<std::string> shown = want.shown;
    if (wide) shown.insert(shown.end(), want.shown_wide.begin(), want.shown_wide.end());
    for (const std::string& s : shown) {
      if (holding(s, true) != texts.end()) continue;
      const auto unseen = holding(s, false);
      fail(Check::Shown, "\"" + s + "\" is not shown" +
                             (unseen == texts.end() ? std::string(": no text holds it")
                                                    : ": " + unseen->path + " holds it at " +
                                                          rect_text(unseen->rect)));
    }
    for (const std::string& s : want.hidden)
      if (const auto at = holding(s, true); at != texts.end())
        fail(Check::Hidden, "\"" + s + "\" is shown: " + at->path);
  }

  void check_default(const App& app, const char* variant, bool texts) {
    constexpr ui::Size size{1200, 760};
    const View root = app_view(app);
    const View::Layout l = lay_out(root, size);
    size_ += variant;
    status_bar_at_bottom(l, size.height);
    if (texts) check_texts(root, l, size, true);
    const auto all = nodes(root, l);

    std::size_t panes = 0;
    std::vector<std::string> layers;
    for (const Node& n : all) {
      const ui::Rect& r = n.layout->rect;
      const std::string& id = n.element->element_id();
      if (id.rfind("pane-", 0) == 0 && n.element->kind() == Kind::Container) {
        ++panes;
        const int cols = static_cast<int>(std::floor(r.width / app.cell_width));
        const int rows = static_cast<int>(std::floor(r.height / app.line_height));
        if (cols < 20 || rows < 5)
          fail(Check::Panes,
               id + " gets " + std::to_string(cols) + "x" + std::to_string(rows) + " cells");
      }
      if (id == "side-panel" && app.side_panel &&
          std::abs(r.width - expected_panel_width(*app.side_panel)) > kEps)
        fail(Check::PanelWidth, "the side panel is " + std::to_string(r.width) + " wide");
      if (n.element->kind() == Kind::Layer) layers.push_back(id);
      if (!n.scrolled && (r.x < -kEps || r.y < -kEps || r.x + r.width > size.width + kEps ||
                          r.y + r.height > size.height + kEps))
        fail(Check::Inside, n.path + " lies outside the window");
      if (n.element->kind() == Kind::Text && !n.element->text().empty() &&
          (r.width <= 0 || r.height <= 0))
        fail(Check::Text, n.path + " holds text but has no size");
      for (const bool h : {true, false}) {
        std::string which;
        const float gap = unused(n, h, which);
        if (gap > kPaddingSlack)
          fail(Check::Fill, n.path + ": its filling " + which + " leaves " +
                                std::to_string(static_cast<int>(gap)) + " px " +
                                (h ? "across" : "down") + " unused");
      }
    }
    if (!shows_page(app) && panes == 0) fail(Check::Panes, "no terminal pane is shown");

    // Overlay layers bottom to top, each in its place (a menu's layer sits
    // inside its own stack, so the first layer of each root child counts).
    std::vector<std::size_t> ranks;
    for (std::size_t i = 1; i < root.children().size(); ++i) {
      std::vector<Node> sub;
      collect(root.children()[i], l.children[i], {nullptr, nullptr, "", false, "", false}, sub);
      const auto layer = std::find_if(
          sub.begin(), sub.end(), [](const Node& n) { return n.element->kind() == Kind::Layer; });
      const std::string id = layer == sub.end() ? "" : layer->element->element_id();
      const auto at = std::find(kOverlayOrder.begin(), kOverlayOrder.end(), id);
      if (at == kOverlayOrder.end()) {
        fail(Check::Order, "an overlay of unknown place: \"" + id + "\"");
        continue;
      }
      ranks.push_back(static_cast<std::size_t>(at - kOverlayOrder.begin()));
    }
    for (std::size_t i = 1; i < ranks.size(); ++i)
      if (ranks[i] <= ranks[i - 1])
        fail(Check::Order, kOverlayOrder[ranks[i]] + " lies above " + kOverlayOrder[ranks[i - 1]]);
  }

  // The smallest window: what is wider than it by design is left out of the
  // text check (the header's fixed part, the floating studio's card and the
  // dropdowns of the menus at the right).
  void check_small(const App& app) {
    constexpr ui::Size size{480, 300};
    const View root = app_view(app);
    const View::Layout l = lay_out(root, size);
    status_bar_at_bottom(l, size.height);
    check_texts(root, l, size, false);
    for (const Node& n : nodes(root, l)) {
      if (n.header || n.layout->dropped || n.layer == "brisklane-prompt-studio" ||
          n.layer == "brisklane-menu")
        continue;
      const ui::Rect& r = n.layout->rect;
      if (n.element->kind() == Kind::Text && !n.element->text().empty() &&
          (r.width <= 0 || r.height <= 0))
        fail(Check::SmallText, n.path + " holds text but is " + std::to_string(r.width) + "x" +
                                   std::to_string(r.height));
    }
  }

  void TearDown() override {
    const auto it = known_failures().find(GetParam().name);
    if (it == known_failures().end()) return;
    for (Check c : it->second)
      if (!known_hit_.count(c))
        std::printf("%s: a check marked as a known failure passes now: drop the mark\n",
                    GetParam().name.c_str());
  }

  std::optional<ui::Headless> head_;
  std::string size_;
  std::set<Check> known_hit_;
};

TEST_P(ScreenLayout, HoldsAtTheDefaultAndTheSmallestSize) {
  ScreenFiles files;
  ASSERT_EQ(files.error(), "");
  App app = screens::reach_screen(GetParam(), files, false);
  check_default(app, "", true);
  check_small(app);
  if (!shows_page(app)) {
    screens::ScreenDriver d(app, files);
    d.command(CommandKind::SplitRight);
    ASSERT_EQ(app.tabs.at(app.active_tab).panes.panes().size(), 2u);
    check_default(app, " with two panes", false);
  }
}

}  // namespace
}  // namespace brisklane::app

namespace brisklane::screens {
// The row's name, not its bytes, in test messages.
void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.name;
}
}  // namespace brisklane::screens

namespace brisklane::app {
namespace {

INSTANTIATE_TEST_SUITE_P(ScreenTable, ScreenLayout, ::testing::ValuesIn(screens::screen_table()),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace brisklane::app
