/*
 * Checks that a batch of tasks becomes one flat list of operations in the order written, and that
 * an empty task holds none.
 */
#include "ui/task.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace brisklane::ui {
namespace {

using Msg = std::variant<int, std::string>;

TEST(Task, BatchKeepsOrderAndFlattens) {
  auto t = Task<Msg>::batch({Task<Msg>::message(1), Task<Msg>::none(),
                             Task<Msg>::batch({Task<Msg>::focus("a"), Task<Msg>::message(2)})});
  // The empty task adds nothing and the nested batch adds two: 1 + 0 + 2.
  ASSERT_EQ(t.ops().size(), 3u);
  EXPECT_EQ(std::get<int>(std::get<Task<Msg>::Send>(t.ops()[0]).message), 1);
  EXPECT_EQ(std::get<Task<Msg>::Focus>(t.ops()[1]).id, "a");
  EXPECT_EQ(std::get<int>(std::get<Task<Msg>::Send>(t.ops()[2]).message), 2);
  EXPECT_TRUE(Task<Msg>::none().empty());
}

}  // namespace
}  // namespace brisklane::ui
