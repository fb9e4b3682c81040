/*
 * Checks the textual comparison of folder paths, without touching the disk. slash_path gives the
 * normal form, path_key hashes that form, and the containment tests compare folders so that
 * different spellings of one path agree.
 */
#include "git/paths.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisklane::git {
namespace {

TEST(SlashPath, NormalisesSeparatorsAndDotsOnly) {
  struct Case {
    std::string path, want;
  };
  // A trailing slash is dropped, which turns the root into an empty string. ".." stays, because
  // removing it could name another folder when a link is involved. Case, backslashes and invalid
  // UTF-8 pass through unchanged.
  const Case cases[] = {
      {"/work/repo", "/work/repo"},
      {"/work//repo/", "/work/repo"},
      {"/work/./repo/.", "/work/repo"},
      {"/", ""},
      {"//", ""},
      {"/Work/Repo", "/Work/Repo"},
      {"/w/a\\b", "/w/a\\b"},
      {"/w/../x", "/w/../x"},
      {"rel//x/", "rel/x"},
      {"/w/\xff", "/w/\xff"},
  };
  for (const auto& c : cases) EXPECT_EQ(slash_path(c.path), c.want) << c.path;
}

TEST(SipHash, MatchesTheReferenceVectorAndKeysPathsByTheirNormalForm) {
  // SipHash-2-4 with key 00..0f over the empty message and 00..0e.
  const std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  EXPECT_EQ(siphash(k0, k1, "", 2, 4), 0x726fdb47dd0e0e31ULL);
  // Fifteen bytes cover both parts of the algorithm: one full 8-byte word and a tail of seven.
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen.push_back(static_cast<char>(i));
  EXPECT_EQ(siphash(k0, k1, fifteen, 2, 4), 0xa129ca6149be45e5ULL);

  EXPECT_EQ(path_key("/work/repo/"), path_key("/work//repo"));
  // Pins the exact recipe: the normal form plus one 0xff byte, with 1 and 3 rounds. Changing any
  // of it changes every key.
  EXPECT_EQ(path_key("/work/repo"), siphash(0, 0, "/work/repo\xff", 1, 3));
  EXPECT_NE(path_key("/work/Repo"), path_key("/work/repo"));  // never one key for two folders
}

TEST(PathEqualsNormalized, InsideOrEqual) {
  EXPECT_TRUE(path_equals_normalized("/work/repo", "/work/repo/"));
  EXPECT_TRUE(path_equals_normalized("/work/repo/src", "/work/repo"));
  // A shared prefix is not enough; the match must end at a slash or at the end of the path.
  EXPECT_FALSE(path_equals_normalized("/work/repo2", "/work/repo"));
  EXPECT_FALSE(path_equals_normalized("/work/repository", "/work/repo"));
  EXPECT_FALSE(path_equals_normalized("/work/Repo/src", "/work/repo"));
}

TEST(WorktreeContaining, TheInnermostAndTheLaterOfEqualOnes) {
  const std::vector<std::filesystem::path> trees = {"/work/repo", "/work/repo/.worktrees/a",
                                                    "/other"};
  // Trees 0 and 1 both contain this folder, and the deeper one wins.
  EXPECT_EQ(worktree_containing("/work/repo/.worktrees/a/src", trees), 1u);
  EXPECT_EQ(worktree_containing("/work/repo/src", trees), 0u);
  EXPECT_EQ(worktree_containing("/work/repo2", trees), std::nullopt);
  // Both entries have the same normal form, so the later index is returned.
  EXPECT_EQ(worktree_containing("/x", {"/x", "/x/"}), 1u);
  EXPECT_EQ(worktree_containing("/x", {}), std::nullopt);
}

}  // namespace
}  // namespace brisklane::git
