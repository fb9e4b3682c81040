/*
 * Checks how a failure and its errno value are joined into readable text, and how a result hands
 * over its value or its error. The same accessors are read on both outcomes, so the neutral
 * answers matter too: empty strings and code 0 on success, a null pointer on failure.
 */
#include "base/result.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace brisklane::base {
namespace {

TEST(Error, TextAppendsTheSystemCause) {
  Error e{"cannot execute '/x'", ENOENT};
  EXPECT_EQ(e.cause(), "No such file or directory");
  EXPECT_EQ(e.text(), "cannot execute '/x': No such file or directory");
  EXPECT_EQ(Error{"plain"}.text(), "plain");
  EXPECT_EQ(Error{"plain"}.cause(), "");
}

TEST(Result, ValueOrFailureWithTheSystemCode) {
  Result<std::unique_ptr<int>> good(std::make_unique<int>(7));
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good.value(), 7);
  EXPECT_EQ(good.error(), "");
  EXPECT_EQ(good.os_error(), 0);
  EXPECT_EQ(good.error_text(), "");
  // A unique_ptr can't be copied, so value() on an rvalue result has to give up ownership. After
  // this line the pointer belongs to moved.
  std::unique_ptr<int> moved = std::move(good).value();
  EXPECT_EQ(*moved, 7);

  auto bad = Result<int>::failure("cannot open the file", EACCES);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.get(), nullptr);
  EXPECT_EQ(bad.error(), "cannot open the file");
  EXPECT_EQ(bad.os_error(), EACCES);
  EXPECT_EQ(bad.error_text(), "cannot open the file: Permission denied");
}

TEST(Status, SuccessFailureAndAnUnnamedFailure) {
  EXPECT_TRUE(Status::success().ok());
  EXPECT_EQ(Status::success().error_text(), "");
  Status failed = Status::failure("could not write the file", ENOSPC);
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.os_error(), ENOSPC);
  EXPECT_EQ(failed.error_text(), "could not write the file: No space left on device");
  // A failure never reads as success, even with no words given.
  Status unnamed = Status::failure("");
  EXPECT_FALSE(unnamed.ok());
  EXPECT_EQ(unnamed.error(), "unknown error");
  // A default-built Error gets the same fallback words when it enters a Result.
  EXPECT_EQ(Result<int>(Error{}).error(), "unknown error");
}

}  // namespace
}  // namespace brisklane::base
