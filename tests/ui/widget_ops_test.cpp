#include "ui/widget_ops.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisklane::ui {
namespace {

// Draws one frame of focusable widgets; returns the one told to take focus.
std::string frame(WidgetOps& ops, const std::vector<std::string>& ids, const std::string& focused) {
  ops.begin_frame();
  std::string took;
  for (const auto& id : ids)
    if (ops.visit(id, true, id == focused).take_focus) took = id;
  return took;
}

TEST(WidgetOps, FocusIsTakenByTheWidgetWhenNextDrawn) {
  WidgetOps ops;
  ops.focus("b");
  EXPECT_FALSE(ops.idle());
  EXPECT_EQ(frame(ops, {"a", "c"}, ""), "");  // not drawn: the request waits
  EXPECT_EQ(frame(ops, {"a", "b", "c"}, ""), "b");
  EXPECT_TRUE(ops.idle());
  EXPECT_EQ(frame(ops, {"a", "b", "c"}, "b"), "");  // once only
}

TEST(WidgetOps, NextAndPreviousFollowTheLastFrameAndWrap) {
  WidgetOps ops;
  const std::vector<std::string> ids = {"a", "b", "c"};
  frame(ops, ids, "");
  ops.focus_next();
  EXPECT_EQ(frame(ops, ids, ""), "a");  // nothing focused: the first
  ops.focus_next();
  EXPECT_EQ(frame(ops, ids, "a"), "b");
  ops.focus_next();
  EXPECT_EQ(frame(ops, ids, "b"), "c");
  ops.focus_next();
  EXPECT_EQ(frame(ops, ids, "c"), "a");
  ops.focus_previous();
  EXPECT_EQ(frame(ops, ids, "a"), "c");
  ops.unfocus_all();
  EXPECT_TRUE(ops.take_unfocus_all());
  EXPECT_FALSE(ops.take_unfocus_all());
  ops.focus_previous();
  EXPECT_EQ(frame(ops, ids, ""), "c");  // nothing focused: the last
}

TEST(WidgetOps, SelectAllAndSnapGoToTheirWidget) {
  WidgetOps ops;
  ops.select_all("input");
  ops.snap_to("tabs", 0.5f, 0);
  ops.snap_to("tabs", 1.0f, 0);  // the later request replaces the earlier
  ops.begin_frame();
  const auto other = ops.visit("other", false, false);
  EXPECT_FALSE(other.select_all);
  EXPECT_FALSE(other.snap);
  const auto tabs = ops.visit("tabs", false, false);
  ASSERT_TRUE(tabs.snap);
  EXPECT_FLOAT_EQ(tabs.snap->first, 1.0f);
  EXPECT_TRUE(ops.visit("input", true, false).select_all);
  EXPECT_TRUE(ops.idle());
}

}  // namespace
}  // namespace brisklane::ui
