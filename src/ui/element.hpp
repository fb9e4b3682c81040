#pragma once
// A small element tree for views: rows, columns, containers, text, spaces
// and buttons, with a layout pass of its own. Views build a tree from the
// state each frame; the runtime lays it out and draws it, and collects the
// messages its buttons emit. View code never sees the toolkit underneath.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/fonts.hpp"
#include "ui/geometry.hpp"
#include "ui/layers.hpp"
#include "ui/paint.hpp"
#include "ui/text_input.hpp"
#include "ui/text_wrap.hpp"
#include "ui/tooltip.hpp"

namespace brisklane::ui {

enum class ScrollAxis : std::uint8_t { Horizontal, Vertical, Both };

template <class M>
class Element {
 public:
  enum class Kind : std::uint8_t {
    Row,
    Column,
    Container,
    Text,
    Space,
    Button,
    Canvas,
    Stack,
    Layer,
    TextInput,
    Scrollable,
    Wrap,
  };

  // Rows, columns, containers, scrollables and buttons that are not given
  // a length take Fill along each axis where a child fills, so a filling
  // child always gets the space left over. Shrinking to the content would
  // give that child nothing. A length set on the parent afterwards wins.
  static Element row(std::vector<Element> children) {
    Element e(Kind::Row);
    e.children_ = std::move(children);
    e.fill_where_children_fill();
    return e;
  }
  static Element column(std::vector<Element> children) {
    Element e(Kind::Column);
    e.children_ = std::move(children);
    e.fill_where_children_fill();
    return e;
  }
  // Children left to right, going on to a new line when the next one would
  // pass the right edge; `spacing` apart across and down.
  static Element wrap(std::vector<Element> children) {
    Element e(Kind::Wrap);
    e.children_ = std::move(children);
    return e;
  }
  static Element container(Element child) {
    Element e(Kind::Container);
    e.children_.push_back(std::move(child));
    e.fill_where_children_fill();
    return e;
  }
  static Element text(std::string s) {
    Element e(Kind::Text);
    e.text_ = std::move(s);
    return e;
  }
  static Element space(Length width = Fill, Length height = Shrink) {
    Element e(Kind::Space);
    e.width_ = width;
    e.height_ = height;
    return e;
  }
  static Element button(Element content, std::optional<M> on_press) {
    Element e(Kind::Button);
    e.children_.push_back(std::move(content));
    e.fill_where_children_fill();
    e.on_press_ = std::move(on_press);
    e.padding_ = Padding(4, 10);
    return e;
  }
  // A widget of the runtime's own (terminal pane, graphs) that draws itself
  // into the rectangle it is given and may emit messages.
  using Painter = std::function<void(const Rect&, std::vector<M>& emitted)>;
  static Element canvas(Length width, Length height, Painter painter) {
    Element e(Kind::Canvas);
    e.width_ = width;
    e.height_ = height;
    e.painter_ = std::move(painter);
    return e;
  }
  static Element button(std::string label, std::optional<M> on_press) {
    return button(text(std::move(label)).single_line(), std::move(on_press));
  }
  // Children on top of each other, each given the whole rectangle; later
  // children draw above earlier ones.
  static Element stack(std::vector<Element> children) {
    Element e(Kind::Stack);
    e.children_ = std::move(children);
    e.width_ = Fill;
    e.height_ = Fill;
    return e;
  }
  // A window-sized layer above what was drawn before it: it takes all
  // pointer input in its rectangle. A press that no widget inside takes
  // sends `on_backdrop` (the layer's close message), when given.
  static Element layer(std::string id, Element child, std::optional<M> on_backdrop) {
    Element e(Kind::Layer);
    e.children_.push_back(std::move(child));
    e.id_ = std::move(id);
    e.on_press_ = std::move(on_backdrop);
    e.width_ = Fill;
    e.height_ = Fill;
    return e;
  }
  // A viewport over `child` that scrolls along one axis or both. The offset is the
  // toolkit's state under `id` (wheel, scroll bar drag, snap requests by id);
  // views never hold it.
  static Element scrollable(std::string id, Element child, ScrollAxis axis) {
    Element e(Kind::Scrollable);
    e.children_.push_back(std::move(child));
    e.id_ = std::move(id);
    e.scroll_axis_ = axis;
    e.fill_where_children_fill();
    return e;
  }
  // A one-line text input bound to `value`: the state is the truth, and the
  // input shows whatever the state holds when it is drawn.
  using OnChange = std::function<M(std::string)>;
  static Element text_input(std::string id, std::string value, std::string placeholder,
                            OnChange on_change, std::optional<M> on_submit) {
    Element e(Kind::TextInput);
    e.id_ = std::move(id);
    e.text_ = std::move(value);
    e.placeholder_ = std::move(placeholder);
    e.on_change_ = std::move(on_change);
    e.on_press_ = std::move(on_submit);
    e.width_ = Fill;
    e.padding_ = Padding(6, 8);
    return e;
  }

  // Properties; each returns the element for chaining.
  Element width(Length l) && { return width_ = l, std::move(*this); }
  Element height(Length l) && { return height_ = l, std::move(*this); }
  Element padding(Padding p) && { return padding_ = p, std::move(*this); }
  Element spacing(float s) && { return spacing_ = s, std::move(*this); }
  Element align_x(Align a) && { return align_x_ = a, std::move(*this); }
  Element align_y(Align a) && { return align_y_ = a, std::move(*this); }
  Element center() && { return align_x_ = align_y_ = Align::Center, std::move(*this); }
  Element background(Color c) && { return background_ = c, std::move(*this); }
  Element hover_background(Color c) && { return hover_background_ = c, std::move(*this); }
  // Text colour of a button's content while it is hovered or pressed.
  Element hover_color(Color c) && { return hover_color_ = c, std::move(*this); }
  // Border colour of a button while it is hovered or pressed.
  Element hover_border(Color c) && { return hover_border_ = c, std::move(*this); }
  // The pointing hand over a button.
  Element hand_cursor() && { return hand_cursor_ = true, std::move(*this); }
  // Text shown in a box beside the element while the pointer rests over it.
  Element tooltip(std::string t, const TooltipStyle& style) && {
    return tooltip_ = std::move(t), tooltip_style_ = style, std::move(*this);
  }
  // Upper bounds on the size a Fill or Shrink length resolves to.
  Element max_width(float px) && { return max_width_ = px, std::move(*this); }
  // The width below which this Fill child is no longer of use. In a row it
  // keeps that much, as far as the children that do not give way leave
  // room, before those that give way take theirs, so that they do so first;
  // and a scroller around it scrolls rather than squeezes it. A row, column
  // or container without a minimum of its own keeps those of its children:
  // side by side in a row, with the stated widths beside them, and with
  // those of the children that give way (each down to its own minimum)
  // while all of that fits; else these keep nothing, as they can go.
  Element min_width(float px) && { return min_width_ = px, std::move(*this); }
  Element max_height(float px) && { return max_height_ = px, std::move(*this); }
  // The height a filling element asks for, whatever its content holds: a
  // scroll area around it shows it filled down to this and scrolls below.
  Element min_height(float px) && { return min_height_ = px, std::move(*this); }
  // In a row or column, this Fill child keeps room for its element `id` at
  // that element's own length (as far as there is room) before the fixed
  // and shrinking children take theirs: a strip keeps its chosen entry.
  Element keep_room_for(std::string id) && { return room_for_ = std::move(id), std::move(*this); }
  // Width of a scrollable's bar (0 draws none; the wheel still scrolls).
  Element scrollbar_width(float px) && { return scrollbar_width_ = px, std::move(*this); }
  // A scrollable's report of its offset, viewport and content extent along
  // its axis, sent when any of them changed since the last report.
  using OnScroll = std::function<M(float offset, float viewport, float content)>;
  Element on_scroll(OnScroll f) && { return on_scroll_ = std::move(f), std::move(*this); }
  // A canvas's natural width: that of `sample` in the canvas's font and
  // size (say, the longest line it paints), so a scroll area can reach it.
  Element natural_width_of(std::string sample) && {
    return text_ = std::move(sample), std::move(*this);
  }
  Element border(Color c, float width) && {
    return border_color_ = c, border_width_ = width, std::move(*this);
  }
  Element radius(float r) && { return radius_ = r, std::move(*this); }
  Element color(Color c) && { return color_ = c, std::move(*this); }
  Element font(FontFace f) && { return font_ = f, std::move(*this); }
  // A text that stays on one line: given less width than it needs, it is
  // cut at the right and ends in "…". Labels of rows, bars and buttons.
  Element single_line() && { return single_line_ = true, std::move(*this); }
  // In a row too narrow for its children, children that give way do so
  // first, the highest `rank` first: each narrows down to `min_width` (a
  // single-line text in it then ends in "…") when that makes the row fit,
  // else it is left out. The other children keep their widths meanwhile.
  Element gives_way(int rank, float min_width = std::numeric_limits<float>::infinity()) && {
    return give_way_rank_ = rank, give_way_min_ = min_width, std::move(*this);
  }
  Element size(float s) && { return font_size_ = s, std::move(*this); }
  // A stable widget id (for focus and scroll operations); else the position.
  Element id(std::string s) && { return id_ = std::move(s), std::move(*this); }
  // Sent while the pointer moves over the element; rows changing under a
  // still pointer send nothing.
  Element on_hover(M m) && { return on_hover_ = std::move(m), std::move(*this); }
  // A button with it acts on the press, not the release, and sends `m`
  // right after its press message on the second press of a double click.
  Element on_double_click(M m) && { return on_double_click_ = std::move(m), std::move(*this); }
  // Presses inside go nowhere else (a dialog card over its backdrop).
  Element opaque() && { return opaque_ = true, std::move(*this); }
  // A soft drop shadow, approximated with layered rounded rectangles.
  Element shadow(Color c, float dx, float dy, float blur) && {
    return shadow_ = Shadow{c, dx, dy, blur}, std::move(*this);
  }
  // Text input look: border colour when focused.
  Element focus_border(Color c) && { return focus_border_ = c, std::move(*this); }
  Element placeholder_color(Color c) && { return placeholder_color_ = c, std::move(*this); }

  Kind kind() const { return kind_; }
  Length width() const { return width_; }
  Length height() const { return height_; }
  const std::vector<Element>& children() const { return children_; }
  const std::string& text() const { return text_; }
  const std::string& placeholder() const { return placeholder_; }
  FontFace font_face() const { return font_; }
  float text_size() const { return font_size_; }
  const std::optional<std::string>& tooltip_text() const { return tooltip_; }
  const TooltipStyle& tooltip_style() const { return tooltip_style_; }
  const std::optional<M>& on_press() const { return on_press_; }
  const std::optional<M>& on_double_click() const { return on_double_click_; }
  const std::string& element_id() const { return id_; }

  // Where each element of a tree went.
  struct Layout {
    Rect rect;
    std::vector<Layout> children;
    bool dropped = false;  // left out of a row too narrow for it: not drawn
  };

  // The element with `id` in this tree; none when no element has it.
  const Element* find_element(std::string_view id) const {
    if (id_ == id) return this;
    for (const Element& c : children_)
      if (const Element* found = c.find_element(id)) return found;
    return nullptr;
  }

  // Where the element with `id` went in this tree, laid out as `l`; none
  // when no element has it.
  const Layout* find(const Layout& l, std::string_view id) const {
    if (id_ == id) return &l;
    for (std::size_t i = 0; i < children_.size() && i < l.children.size(); ++i)
      if (const Layout* found = children_[i].find(l.children[i], id)) return found;
    return nullptr;
  }

  // Measures text; the default asks the toolkit's current font atlas.
  using Measure = std::function<Size(FontFace, float, std::string_view)>;

  // Lays the tree out in `bounds`.
  Layout layout(Rect bounds, const Measure& measure = paint::measure_text) const {
    forget_measures();  // another layout may measure with other fonts
    const Size s = resolve({bounds.width, bounds.height}, measure);
    return place({bounds.x, bounds.y, s.width, s.height}, measure);
  }

  // Draws a laid-out tree into the current frame and appends the messages
  // of buttons clicked in it.
  void draw(const Layout& l, std::vector<M>& emitted, Color inherited_text) const {
    if (l.dropped) return;
    const Rect& r = l.rect;
    Color text_color = color_.value_or(inherited_text);
    switch (kind_) {
      case Kind::Text:
        draw_text(r, color_.value_or(inherited_text));
        if (tooltip_) layers::tooltip(r, *tooltip_, tooltip_style_);
        return;
      case Kind::Space:
        if (background_) paint::fill(r, *background_, radius_);
        return;
      case Kind::Canvas:
        if (painter_) {
          paint::push_clip(r);
          painter_(r, emitted);
          paint::pop_clip();
        }
        return;
      case Kind::Stack:
        for (std::size_t i = 0; i < children_.size() && i < l.children.size(); ++i) {
          paint::push_id(static_cast<int>(i));
          children_[i].draw(l.children[i], emitted, color_.value_or(inherited_text));
          paint::pop_id();
        }
        return;
      case Kind::Layer: {
        layers::begin_layer(id_, r);
        if (!children_.empty() && !l.children.empty())
          children_.front().draw(l.children.front(), emitted, color_.value_or(inherited_text));
        // Last, so that every widget inside takes its press first.
        if (layers::backdrop(r) && on_press_) emitted.push_back(*on_press_);
        layers::end_layer();
        return;
      }
      case Kind::Scrollable: {
        if (children_.empty() || l.children.empty()) return;
        const Rect view = inner_rect(r);
        const Rect& content = l.children.front().rect;
        if (scroll_axis_ == ScrollAxis::Both) {
          const Point offset = layers::begin_scroll_both(id_, view, {content.width, content.height},
                                                         scrollbar_width_);
          Layout moved = l.children.front();
          shift(moved, -offset.x, -offset.y);
          children_.front().draw(moved, emitted, text_color);
          layers::end_scroll();
          return;
        }
        const bool h = scroll_axis_ == ScrollAxis::Horizontal;
        const float extent = h ? content.width : content.height;
        const Element& inside = children_.front();
        const float start = h ? content.x : content.y;
        const float offset = layers::begin_scroll(
            id_, view, extent, h, scrollbar_width_,
            [&](std::string_view id) -> std::optional<std::pair<float, float>> {
              const Layout* found = inside.find(l.children.front(), id);
              if (!found) return std::nullopt;
              const Rect& f = found->rect;
              return std::make_pair((h ? f.x : f.y) - start,
                                    (h ? f.x + f.width : f.y + f.height) - start);
            });
        if (on_scroll_ &&
            layers::scroll_report_changed(id_, offset, h ? view.width : view.height, extent))
          emitted.push_back(on_scroll_(offset, h ? view.width : view.height, extent));
        if (offset != 0) {
          Layout moved = l.children.front();
          shift(moved, h ? -offset : 0.0f, h ? 0.0f : -offset);
          children_.front().draw(moved, emitted, text_color);
        } else {
          children_.front().draw(l.children.front(), emitted, text_color);
        }
        layers::end_scroll();
        return;
      }
      case Kind::TextInput: {
        const auto res =
            draw_text_input(id_, r, text_, placeholder_, font_, font_size_, padding_,
                            {background_.value_or(Color{0, 0, 0, 0}), border_color_,
                             focus_border_.value_or(border_color_), color_.value_or(inherited_text),
                             placeholder_color_.value_or(inherited_text), radius_, border_width_});
        if (res.changed && on_change_) emitted.push_back(on_change_(res.text));
        if (res.submitted && on_press_) emitted.push_back(*on_press_);
        return;
      }
      case Kind::Button: {
        paint::push_id(id_.empty() ? std::string_view("button") : std::string_view(id_));
        const auto in = paint::button("area", r, on_double_click_.has_value());
        paint::pop_id();
        // A button with nothing to send is disabled: it never looks hot.
        const bool hot = (on_press_ || on_double_click_) && (in.hovered || in.held);
        Color bg = background_.value_or(Color{0, 0, 0, 0});
        if (hot) bg = hover_background_.value_or(bg);
        paint::fill(r, bg, radius_);
        paint::stroke(r, hot ? hover_border_.value_or(border_color_) : border_color_, radius_,
                      border_width_);
        if (in.clicked && on_press_) emitted.push_back(*on_press_);
        if (in.double_clicked && on_double_click_) emitted.push_back(*on_double_click_);
        if (in.hovered && on_hover_ && layers::pointer_moved()) emitted.push_back(*on_hover_);
        if (hot && hover_color_) text_color = *hover_color_;
        if (hot && hand_cursor_) layers::hand_cursor();
        break;
      }
      default:
        if (shadow_)
          layers::shadow(r, shadow_->color, shadow_->dx, shadow_->dy, shadow_->blur, radius_);
        if (background_) paint::fill(r, *background_, radius_);
        paint::stroke(r, border_color_, radius_, border_width_);
        break;
    }
    const bool clip = kind_ != Kind::Text;
    if (clip) paint::push_clip(r);
    for (std::size_t i = 0; i < children_.size() && i < l.children.size(); ++i) {
      paint::push_id(static_cast<int>(i));
      children_[i].draw(l.children[i], emitted, text_color);
      paint::pop_id();
    }
    if (clip) paint::pop_clip();
    if (opaque_ && layers::block_pointer(r) && on_hover_ && layers::pointer_moved())
      emitted.push_back(*on_hover_);
    if (!opaque_ && kind_ != Kind::Button && on_hover_ && layers::hovered_moved(r))
      emitted.push_back(*on_hover_);
    if (tooltip_) layers::tooltip(r, *tooltip_, tooltip_style_);
  }

  // What a single-line text shows in `width`: all of it when it fits; else
  // the longest start of it (whole characters) that fits with "…" after
  // it; nothing when not even "…" fits.
  std::string_view shown_in(float width, const Measure& measure = paint::measure_text) const {
    if (!measured_) measured_ = measure(font_, font_size_, text_);
    if (measured_->width <= width + kWrapSlack) return text_;
    if (elided_ && elided_->first == width) return elided_->second;
    static constexpr std::string_view kEllipsis = "\u2026";
    const auto fits = [&](std::size_t end) {
      std::string s = text_.substr(0, end);
      s += kEllipsis;
      return measure(font_, font_size_, s).width <= width + kWrapSlack;
    };
    std::vector<std::size_t> ends;  // where a character ends
    for (std::size_t i = 1; i <= text_.size(); ++i)
      if (i == text_.size() || (static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80)
        ends.push_back(i);
    std::string out;
    if (fits(0)) {
      // Widths grow with the length: the last end that fits, by halves.
      std::size_t lo = 0, hi = ends.size();
      while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (fits(ends[mid]))
          lo = mid + 1;
        else
          hi = mid;
      }
      out = text_.substr(0, lo == 0 ? 0 : ends[lo - 1]);
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += kEllipsis;
    }
    elided_.emplace(width, std::move(out));
    return elided_->second;
  }

 private:
  explicit Element(Kind k) : kind_(k) {}

  bool horizontal() const { return kind_ == Kind::Row; }

  bool scrolls_along(bool h) const {
    return kind_ == Kind::Scrollable &&
           (scroll_axis_ == ScrollAxis::Both || (scroll_axis_ == ScrollAxis::Horizontal) == h);
  }

  void fill_where_children_fill() {
    for (const Element& c : children_) {
      if (c.width_.kind == Length::Kind::Fill) width_ = Fill;
      if (c.height_.kind == Length::Kind::Fill) height_ = Fill;
    }
  }

  void forget_measures() const {
    measured_.reset();
    wrapped_.reset();
    elided_.reset();
    for (const auto& c : children_) c.forget_measures();
  }

  // A text's lines at `width`, broken at word gaps, and the size they take.
  struct Wrapped {
    float width = 0;
    std::vector<TextLine> lines;
    Size size;
  };
  const Wrapped& wrapped_at(float width, const Measure& measure) const {
    if (wrapped_ && wrapped_->width == width) return *wrapped_;
    Wrapped w{width, {}, {}};
    w.lines = wrap_lines(text_, width,
                         [&](std::string_view s) { return measure(font_, font_size_, s).width; });
    std::string joined;
    for (const TextLine& l : w.lines) {
      const std::string_view line = std::string_view(text_).substr(l.begin, l.size);
      w.size.width = std::max(w.size.width, measure(font_, font_size_, line).width);
      if (&l != &w.lines.front()) joined += '\n';
      joined += line;
    }
    w.size.height = measure(font_, font_size_, joined).height;
    return *(wrapped_ = std::move(w));
  }

  // A text wider than its rectangle is drawn wrapped at the rectangle's
  // width, a line at a time (each with the font its measure used).
  void draw_text(const Rect& r, Color c) const {
    static const Measure real = paint::measure_text;
    if (!measured_) measured_ = real(font_, font_size_, text_);
    if (measured_->width <= r.width + kWrapSlack) {
      paint::text(r.x, r.y, font_, font_size_, c, text_);
      return;
    }
    if (single_line_) {
      paint::text(r.x, r.y, font_, font_size_, c, shown_in(r.width, real));
      return;
    }
    float y = r.y;
    for (const TextLine& l : wrapped_at(r.width, real).lines) {
      paint::text(r.x, y, font_, font_size_, c, std::string_view(text_).substr(l.begin, l.size));
      y += font_size_;  // the toolkit's line step
    }
  }

  // The size the content asks for when nothing constrains it. `limit`, the
  // outer width it will get when known, matters only to wrapping rows (and
  // to what holds them), whose height follows from their width.
  Size natural(const Measure& measure, std::optional<float> limit = std::nullopt) const {
    const std::optional<float> inner_limit =
        limit ? std::optional(std::max(0.0f, *limit - padding_.left - padding_.right))
              : std::nullopt;
    Size content;
    switch (kind_) {
      case Kind::Text:
        // Asked again at every level above the text while a tree is laid
        // out; the answer cannot change within one layout.
        if (!measured_) measured_ = measure(font_, font_size_, text_);
        content = *measured_;
        // Wider than the width it will get: it wraps, and grows downwards.
        if (!single_line_ && inner_limit && content.width > *inner_limit + kWrapSlack)
          content = wrapped_at(*inner_limit, measure).size;
        break;
      case Kind::Canvas:
        if (!text_.empty()) {
          if (!measured_) measured_ = measure(font_, font_size_, text_);
          content.width = measured_->width;
        }
        break;
      case Kind::Space:
        break;
      case Kind::TextInput:
        content = {0, measure(font_, font_size_, "Ag").height};
        break;
      case Kind::Stack:
      case Kind::Layer:
      case Kind::Scrollable:
        for (const auto& c : children_) {
          const Size s = c.outer_natural(measure, inner_limit);
          content = {std::max(content.width, s.width), std::max(content.height, s.height)};
        }
        // Scrolling sideways within the width it will get, it is as tall as
        // its content and the bar under it.
        if (kind_ == Kind::Scrollable && scroll_axis_ == ScrollAxis::Both && inner_limit &&
            content.width > *inner_limit + kWrapSlack)
          content.height += scrollbar_width_;
        break;
      case Kind::Wrap:
        content = wrapped(measure, inner_limit);
        break;
      case Kind::Row:
      case Kind::Column: {
        float main = 0, cross = 0;
        for (const auto& c : children_) {
          const Size s = c.outer_natural(measure, horizontal() ? std::nullopt : inner_limit);
          main += horizontal() ? s.width : s.height;
          cross = std::max(cross, horizontal() ? s.height : s.width);
        }
        if (children_.size() > 1) main += spacing_ * static_cast<float>(children_.size() - 1);
        // A row wider than its width squeezes its children, and what wraps
        // in them grows downwards: the row is as tall as they then are.
        if (horizontal() && inner_limit && main > *inner_limit + kWrapSlack) {
          const std::vector<float> widths = main_sizes(*inner_limit, 0, measure);
          cross = 0;
          for (std::size_t i = 0; i < children_.size(); ++i)
            if (widths[i] != kDropped)
              cross = std::max(cross, children_[i].outer_natural(measure, widths[i]).height);
        }
        content = horizontal() ? Size{main, cross} : Size{cross, main};
        break;
      }
      case Kind::Container:
      case Kind::Button:
        if (!children_.empty()) content = children_.front().outer_natural(measure, inner_limit);
        break;
    }
    return {content.width + padding_.left + padding_.right,
            content.height + padding_.top + padding_.bottom};
  }

  // A wrapping row's lines within `limit` (one line without a limit).
  Size wrapped(const Measure& measure, std::optional<float> limit) const {
    float width = 0, height = 0, line_width = 0, line_height = 0;
    bool first = true;
    for (const auto& c : children_) {
      const Size s = c.outer_natural(measure);
      if (!first && limit && line_width + spacing_ + s.width > *limit) {
        width = std::max(width, line_width);
        height += line_height + spacing_;
        line_width = line_height = 0;
        first = true;
      }
      line_width += (first ? 0.0f : spacing_) + s.width;
      line_height = std::max(line_height, s.height);
      first = false;
    }
    return {std::max(width, line_width), height + line_height};
  }

  Size outer_natural(const Measure& measure, std::optional<float> limit = std::nullopt) const {
    if (width_.kind == Length::Kind::Fixed)
      limit = limit ? std::min(*limit, width_.value) : width_.value;
    if (max_width_ && limit) limit = std::min(*limit, *max_width_);
    Size n{0, 0};
    if (width_.kind != Length::Kind::Fixed || height_.kind != Length::Kind::Fixed)
      n = natural(measure, limit);
    if (width_.kind == Length::Kind::Fixed) n.width = width_.value;
    if (height_.kind == Length::Kind::Fixed) n.height = height_.value;
    if (height_.kind == Length::Kind::Fill && min_height_) n.height = *min_height_;
    if (max_width_) n.width = std::min(n.width, *max_width_);
    if (max_height_) n.height = std::min(n.height, *max_height_);
    if (min_width_) n.width = std::max(n.width, *min_width_);
    return n;
  }

  // The width this element keeps in a row (see min_width), with or without
  // the columns beside a minimum that give way.
  float floor_width(bool with_columns) const {
    if (min_width_) return *min_width_;
    float kept = 0;
    switch (kind_) {
      case Kind::Row: {
        // Stated widths beside a minimum count too: those that stay always,
        // those that give way (down to their own minimum) while they fit.
        float stated = 0, columns = 0;
        bool first = true;
        for (const Element& c : children_) {
          const bool fixed = c.width_.kind == Length::Kind::Fixed;
          if (c.give_way_rank_ > 0) {
            if (fixed) columns += std::min(c.width_.value, c.give_way_min_) + spacing_;
            continue;
          }
          if (fixed) {
            stated += c.width_.value + spacing_;
            continue;
          }
          const float f = c.floor_width(with_columns);
          if (f <= 0) continue;
          kept += (first ? 0.0f : spacing_) + f;
          first = false;
        }
        if (kept > 0) kept += stated + (with_columns ? columns : 0.0f);
        break;
      }
      case Kind::Column:
      case Kind::Container:
        for (const Element& c : children_) kept = std::max(kept, c.floor_width(with_columns));
        break;
      default:
        return 0;
    }
    return kept > 0 ? kept + padding_.left + padding_.right : 0.0f;
  }

  static float resolve_axis(Length l, float available, float natural, std::optional<float> max) {
    if (max) available = std::min(available, *max);
    switch (l.kind) {
      case Length::Kind::Fill:
        return std::max(0.0f, available);
      case Length::Kind::Fixed:
        return std::clamp(l.value, 0.0f, std::max(0.0f, available));
      case Length::Kind::Shrink:
        break;
    }
    return std::clamp(natural, 0.0f, std::max(0.0f, available));
  }

  // This element's size within the space offered.
  Size resolve(Size available, const Measure& measure) const {
    if (width_.kind != Length::Kind::Shrink && height_.kind == Length::Kind::Shrink) {
      // The width is known first, so what wraps can tell its height.
      const float w = resolve_axis(width_, available.width, 0, max_width_);
      const Size n = natural(measure, w);
      return {w, resolve_axis(height_, available.height, n.height, max_height_)};
    }
    // Measured for the width it can get, so that what wraps inside knows it.
    const float limit = max_width_ ? std::min(available.width, *max_width_) : available.width;
    const Size n = (width_.kind == Length::Kind::Shrink || height_.kind == Length::Kind::Shrink)
                       ? natural(measure, limit)
                       : Size{};
    return {resolve_axis(width_, available.width, n.width, max_width_),
            resolve_axis(height_, available.height, n.height, max_height_)};
  }

  Rect inner_rect(const Rect& rect) const {
    return {rect.x + padding_.left, rect.y + padding_.top,
            std::max(0.0f, rect.width - padding_.left - padding_.right),
            std::max(0.0f, rect.height - padding_.top - padding_.bottom)};
  }

  static void shift(Layout& l, float dx, float dy) {
    l.rect.x += dx;
    l.rect.y += dy;
    for (Layout& c : l.children) shift(c, dx, dy);
  }

  static float align(Align a, float free) {
    switch (a) {
      case Align::Start:
        return 0;
      case Align::Center:
        return free / 2;
      case Align::End:
        return free;
    }
    return 0;
  }

  Layout place(Rect rect, const Measure& measure) const {
    Layout out{rect, {}};
    const Rect inner = inner_rect(rect);
    switch (kind_) {
      case Kind::Text:
      case Kind::Space:
      case Kind::Canvas:
      case Kind::TextInput:
        break;
      case Kind::Stack:
      case Kind::Layer:
        for (const Element& c : children_) {
          const Size s = c.resolve({inner.width, inner.height}, measure);
          out.children.push_back(c.place({inner.x, inner.y, s.width, s.height}, measure));
        }
        break;
      case Kind::Container:
      case Kind::Button:
        if (!children_.empty()) {
          const Element& c = children_.front();
          const Size s = c.resolve({inner.width, inner.height}, measure);
          const Align ax = kind_ == Kind::Button ? Align::Center : align_x_;
          const Align ay = kind_ == Kind::Button ? Align::Center : align_y_;
          out.children.push_back(
              c.place({inner.x + align(ax, inner.width - s.width),
                       inner.y + align(ay, inner.height - s.height), s.width, s.height},
                      measure));
        }
        break;
      case Kind::Row:
      case Kind::Column:
        place_linear(inner, measure, out.children);
        break;
      case Kind::Wrap: {
        float x = inner.x, y = inner.y, line_height = 0;
        bool first = true;
        for (const Element& c : children_) {
          const Size n = c.outer_natural(measure);
          if (!first && x + n.width > inner.x + inner.width) {
            x = inner.x;
            y += line_height + spacing_;
            line_height = 0;
          }
          const Size s = c.resolve({std::min(n.width, inner.width), n.height}, measure);
          out.children.push_back(c.place({x, y, s.width, s.height}, measure));
          x += s.width + spacing_;
          line_height = std::max(line_height, s.height);
          first = false;
        }
        break;
      }
      case Kind::Scrollable:
        if (!children_.empty()) out.children.push_back(place_scrolled(inner, measure));
        break;
    }
    return out;
  }

  // The content at its own length along the scrolled axis (at least the
  // viewport's), the viewport's across it less a shown bar.
  Layout place_scrolled(const Rect& inner, const Measure& measure) const {
    const Element& c = children_.front();
    if (scroll_axis_ == ScrollAxis::Both) {
      const Size n = c.outer_natural(measure);
      const layers::ScrollBars bars =
          layers::scroll_bars(inner.width, inner.height, n, scrollbar_width_);
      const Size s = c.resolve({std::max(inner.width - bars.vertical, n.width),
                                std::max(inner.height - bars.horizontal, n.height)},
                               measure);
      return c.place({inner.x, inner.y, s.width, s.height}, measure);
    }
    if (scroll_axis_ == ScrollAxis::Horizontal) {
      const Size n = c.outer_natural(measure);
      const Size s = c.resolve({std::max(inner.width, n.width), inner.height}, measure);
      return c.place({inner.x, inner.y, s.width, s.height}, measure);
    }
    const bool bar =
        c.outer_natural(measure, inner.width).height > inner.height && scrollbar_width_ > 0;
    const float across = std::max(0.0f, inner.width - (bar ? scrollbar_width_ : 0.0f));
    const Size n = c.outer_natural(measure, across);
    const Size s = c.resolve({across, std::max(inner.height, n.height)}, measure);
    return c.place({inner.x, inner.y, s.width, s.height}, measure);
  }

  // Each child's length along a row or column `main_total` long.
  std::vector<float> main_sizes(float main_total, float cross_total, const Measure& measure) const {
    const bool h = horizontal();
    const std::size_t n = children_.size();
    float free = main_total - (n > 1 ? spacing_ * static_cast<float>(n - 1) : 0.0f);
    const auto fills = [&](std::size_t i) {
      return (h ? children_[i].width_ : children_[i].height_).kind == Length::Kind::Fill;
    };
    // What fixed and shrinking children want; fill children share the rest.
    // A scroll area along the axis that shrinks to its content yields: it
    // takes what the others leave, up to its content, and scrolls the rest,
    // so that in a card too short for all of it the rows around it keep
    // their lengths.
    std::vector<float> wanted(n, 0.0f);
    std::vector<bool> yields(n, false);
    float portions = 0;
    float steady = 0;  // wanted by those that neither give way nor yield
    for (std::size_t i = 0; i < n; ++i) {
      const Element& c = children_[i];
      if (fills(i)) {
        portions += std::max(0.0f, (h ? c.width_ : c.height_).value);
        continue;
      }
      const Size s = c.outer_natural(measure, h ? std::nullopt : std::optional(cross_total));
      wanted[i] = h ? s.width : s.height;
      yields[i] = (h ? c.width_ : c.height_).kind == Length::Kind::Shrink && c.scrolls_along(h);
      if (c.give_way_rank_ == 0 && !yields[i]) steady += wanted[i];
    }
    // Room kept by fill children for an entry of theirs comes first.
    std::vector<float> room(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
      const Element& c = children_[i];
      if (!fills(i) || c.room_for_.empty()) continue;
      if (const Element* e = c.find_element(c.room_for_)) {
        const Size s = e->outer_natural(measure);
        room[i] = h ? s.width : s.height;
      }
    }
    // Then their minimum widths, within what the children that stay leave.
    // The columns inside that give way count while all of it fits; when it
    // does not, they go, and the children of this row that give way, being
    // further out, go before them.
    std::vector<float> floors(n, 0.0f);
    bool crowded = false;
    if (h) {
      for (const bool with_columns : {true, false}) {
        float total = 0;
        for (std::size_t i = 0; i < n; ++i)
          if (fills(i)) total += floors[i] = children_[i].floor_width(with_columns);
        if (total <= free - steady + kWrapSlack) break;
        crowded = true;
      }
    }
    std::vector<float> kept(n, 0.0f);
    float kept_total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      kept[i] = std::clamp(room[i], 0.0f, std::max(0.0f, free));
      kept[i] = std::max(kept[i], std::min(floors[i], std::max(0.0f, free - steady)));
      free -= kept[i];
      kept_total += kept[i];
    }
    float wanted_total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (fills(i)) continue;
      if (crowded && children_[i].give_way_rank_ > 0) {
        wanted[i] = kDropped;
        free += spacing_;
        continue;
      }
      if (!yields[i]) wanted_total += wanted[i];
    }
    if (h && wanted_total > free + kWrapSlack) {
      std::vector<float> others = wanted;
      for (std::size_t i = 0; i < n; ++i)
        if (yields[i]) others[i] = 0;
      free += make_way(others, wanted_total - free);
      for (std::size_t i = 0; i < n; ++i)
        if (!yields[i]) wanted[i] = others[i];
    }
    std::vector<float> main(n, 0.0f);
    for (const bool yielding : {false, true}) {
      for (std::size_t i = 0; i < n; ++i) {
        if (fills(i) || yields[i] != yielding) continue;
        if (wanted[i] == kDropped) {
          main[i] = kDropped;
          continue;
        }
        main[i] = std::clamp(wanted[i], 0.0f, std::max(0.0f, free));
        free -= main[i];
      }
    }
    // Fill children share the rest by portion; one whose share is less than
    // it keeps takes what it keeps, and the others share what is left.
    float rest = std::max(0.0f, free + kept_total);
    std::vector<bool> settled(n, false);
    for (bool again = true; again;) {
      again = false;
      for (std::size_t i = 0; i < n; ++i) {
        if (!fills(i) || settled[i]) continue;
        const float portion =
            std::max(0.0f, (h ? children_[i].width_ : children_[i].height_).value);
        if (portions > 0 && rest * portion / portions >= kept[i]) continue;
        main[i] = kept[i];
        rest -= kept[i];
        portions -= portion;
        settled[i] = again = true;
      }
    }
    for (std::size_t i = 0; i < n; ++i)
      if (fills(i) && !settled[i])
        main[i] = rest * std::max(0.0f, (h ? children_[i].width_ : children_[i].height_).value) /
                  portions;
    return main;
  }

  // A child's length that marks it left out of its row.
  static constexpr float kDropped = -1;
  // How narrow a squeezed child may get: room for a letter and "…" in a
  // button, so that no label vanishes. What wraps first gives way down to
  // a width that still holds a few words.
  static constexpr float kSqueezedWidth = 40;
  static constexpr float kWrappedWidth = 120;

  bool wraps() const {
    if (kind_ == Kind::Text) return !single_line_;
    if (kind_ == Kind::Wrap) return true;
    return std::any_of(children_.begin(), children_.end(),
                       [](const Element& c) { return c.wraps(); });
  }

  // Narrows the widths children of a row want by `over` in all, as far as
  // they let it: first those that give way, by rank; then what wraps
  // (taller rather than cut); then every shrinking child in proportion to
  // its width, each down to a width where its label still shows. Returns
  // the spacing freed by children left out.
  float make_way(std::vector<float>& wanted, float over) const {
    const std::size_t n = children_.size();
    float freed = 0;
    std::vector<std::size_t> ranked;
    for (std::size_t i = 0; i < n; ++i)
      if (children_[i].give_way_rank_ > 0 && children_[i].width_.kind != Length::Kind::Fill &&
          wanted[i] != kDropped)
        ranked.push_back(i);
    std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t a, std::size_t b) {
      return children_[a].give_way_rank_ > children_[b].give_way_rank_;
    });
    for (const std::size_t i : ranked) {
      if (over <= kWrapSlack) return freed;
      const float floor = std::min(wanted[i], children_[i].give_way_min_);
      if (wanted[i] - floor >= over) {
        wanted[i] -= over;
        return freed;
      }
      over -= wanted[i] + spacing_;
      freed += spacing_;
      wanted[i] = kDropped;
    }
    const auto squeeze = [&](const auto& floor_of) {
      float room = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (wanted[i] != kDropped) room += wanted[i] - floor_of(i);
      if (room <= kWrapSlack || over <= kWrapSlack) return;
      const float share = std::min(1.0f, over / room);
      for (std::size_t i = 0; i < n; ++i) {
        if (wanted[i] == kDropped) continue;
        const float cut = (wanted[i] - floor_of(i)) * share;
        wanted[i] -= cut;
        over -= cut;
      }
    };
    // Only what shrinks to its content is squeezed; stated widths hold.
    const auto squeezable = [&](std::size_t i) {
      return children_[i].width_.kind == Length::Kind::Shrink && children_[i].give_way_rank_ == 0;
    };
    squeeze([&](std::size_t i) {
      return squeezable(i) && children_[i].wraps() ? std::min(wanted[i], kWrappedWidth) : wanted[i];
    });
    squeeze([&](std::size_t i) {
      return squeezable(i) ? std::min(wanted[i], kSqueezedWidth) : wanted[i];
    });
    return freed;
  }

  void place_linear(const Rect& inner, const Measure& measure, std::vector<Layout>& out) const {
    const bool h = horizontal();
    const float cross_total = h ? inner.height : inner.width;
    const std::vector<float> main =
        main_sizes(h ? inner.width : inner.height, cross_total, measure);
    const std::size_t n = children_.size();
    const Align cross_align = h ? align_y_ : align_x_;
    float pos = h ? inner.x : inner.y;
    for (std::size_t i = 0; i < n; ++i) {
      const Element& c = children_[i];
      if (main[i] == kDropped) {
        out.push_back(Layout{h ? Rect{pos, inner.y, 0, 0} : Rect{inner.x, pos, 0, 0}, {}, true});
        continue;
      }
      const Size offered = h ? Size{main[i], cross_total} : Size{cross_total, main[i]};
      const Size s = c.resolve(offered, measure);
      const float cross = h ? s.height : s.width;
      const float cross_pos = (h ? inner.y : inner.x) + align(cross_align, cross_total - cross);
      const Rect r =
          h ? Rect{pos, cross_pos, main[i], s.height} : Rect{cross_pos, pos, s.width, main[i]};
      out.push_back(c.place(r, measure));
      pos += main[i] + spacing_;
    }
  }

  Kind kind_;
  Length width_ = Shrink;
  Length height_ = Shrink;
  Padding padding_;
  float spacing_ = 0;
  Align align_x_ = Align::Start;
  Align align_y_ = Align::Start;
  std::optional<Color> background_;
  std::optional<Color> hover_background_;
  std::optional<Color> hover_color_;
  std::optional<Color> hover_border_;
  bool hand_cursor_ = false;
  std::optional<std::string> tooltip_;
  TooltipStyle tooltip_style_;
  std::optional<float> max_width_;
  std::optional<float> max_height_;
  std::optional<float> min_width_;
  std::optional<float> min_height_;
  std::string room_for_;
  ScrollAxis scroll_axis_ = ScrollAxis::Vertical;
  float scrollbar_width_ = 0;
  Color border_color_{0, 0, 0, 0};
  float border_width_ = 0;
  float radius_ = 0;
  std::optional<Color> color_;
  FontFace font_ = FontFace::Ui;
  float font_size_ = kDefaultTextSize;
  std::string text_;
  mutable std::optional<Size> measured_;
  mutable std::optional<Wrapped> wrapped_;
  mutable std::optional<std::pair<float, std::string>> elided_;
  bool single_line_ = false;
  int give_way_rank_ = 0;
  float give_way_min_ = 0;
  std::string id_;
  std::optional<M> on_press_;
  std::optional<M> on_double_click_;
  OnScroll on_scroll_;
  std::optional<M> on_hover_;
  bool opaque_ = false;
  struct Shadow {
    Color color;
    float dx, dy, blur;
  };
  std::optional<Shadow> shadow_;
  std::optional<Color> focus_border_;
  std::optional<Color> placeholder_color_;
  std::string placeholder_;
  OnChange on_change_;
  Painter painter_;
  std::vector<Element> children_;
};

}  // namespace brisklane::ui
