/*
 * Fixes the index of chosen Message alternatives at compile time, so an alternative added, removed
 * or moved ahead of one of them stops the build. The run-time tests then check that a copied
 * message owns its own payload and that a command put into a message comes back out unchanged.
 */
#include "app/message.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>
#include <variant>

namespace brisklane::app {
namespace {

template <class T, std::size_t I = 0>
constexpr std::size_t tag_of() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, Message>, T>) {
    return I;
  } else {
    return tag_of<T, I + 1>();
  }
}

// The dispatcher's order of cases; timers are told apart by these tags.
static_assert(tag_of<msg::Session>() == 0);
static_assert(tag_of<msg::CommandChosen>() == 3);
static_assert(tag_of<msg::RunCommand>() == 11);
static_assert(tag_of<msg::FileLinkResolved>() == 23);
static_assert(tag_of<msg::WindowFocused>() == 24);
static_assert(tag_of<msg::FileDropped>() == 37);
static_assert(tag_of<msg::Tick>() == 38);
static_assert(tag_of<msg::TaskFailed>() == 40);
static_assert(tag_of<msg::GitTick>() == 48);
static_assert(tag_of<msg::Viewer>() == 68);
static_assert(tag_of<msg::CloseRequested>() == 69);
static_assert(tag_of<msg::DismissNotice>() == 77);
static_assert(tag_of<msg::MissionTick>() == 81);
static_assert(tag_of<msg::WorktreeRemoved>() == 90);
static_assert(tag_of<msg::FastTick>() == 98);
static_assert(tag_of<msg::ScreenshotTick>() == 101);
static_assert(tag_of<msg::ScreenshotTaken>() == 102);

TEST(Message, EveryVariantIsCopyable) {
  static_assert(std::is_copy_constructible_v<Message>);
  Message m = msg::ScreenshotTaken{ui::Screenshot{{1, 2, 3, 4}, 1, 1, 2.0f}};
  Message copy = m;
  // Writing through the copy must leave the original's first byte at 1.
  std::get<msg::ScreenshotTaken>(copy).screenshot.rgba[0] = 9;
  EXPECT_EQ(std::get<msg::ScreenshotTaken>(m).screenshot.rgba[0], 1);
}

TEST(Message, CommandVariantsCarryTheCommand) {
  Message run = msg::RunCommand{Command::select_tab(2)};
  EXPECT_EQ(std::get<msg::RunCommand>(run).command, Command::select_tab(2));
  Message chosen = msg::CommandChosen{"Zsh", Command::new_tab_with_shell(1)};
  EXPECT_EQ(std::get<msg::CommandChosen>(chosen).command.index(), 1u);
}

}  // namespace
}  // namespace brisklane::app
