/*
 * Turns a folder path into one text form, then compares and hashes that form instead of the path
 * as spelled. slash_path does the normalising for the key and for the containment tests;
 * path_equals_normalized takes its first argument already normalised. The work is on bytes alone:
 * the file system is not asked, so links and ".." stay as they are.
 */
#include "git/paths.hpp"

#include <cstring>

namespace brisklane::git {

std::string slash_path(const std::filesystem::path& path) {
  const std::string& in = path.native();
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    if (in[i] == '/') {
      ++i;
      continue;
    }
    const auto end = in.find('/', i);
    const std::string_view name =
        std::string_view(in).substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? in.size() : end;
    if (name == ".") continue;
    // The separator goes before a name, not after it, so no trailing "/" can form; the first name
    // gets one only when the input was absolute. "/a//./b/" gives "/a/b", "./a" gives "a".
    if (!out.empty() || (!in.empty() && in.front() == '/')) out.push_back('/');
    out.append(name);
  }
  return out;
}

namespace {

inline std::uint64_t rotl(std::uint64_t x, int b) {
  return (x << b) | (x >> (64 - b));
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
};

std::uint64_t load_le(const unsigned char* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

}  // namespace

std::uint64_t siphash(std::uint64_t k0, std::uint64_t k1, std::string_view data, int c, int d) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t full = data.size() / 8 * 8;
  for (std::size_t i = 0; i < full; i += 8) {
    const std::uint64_t m = load_le(p + i, 8);
    s.v3 ^= m;
    for (int r = 0; r < c; ++r) s.round();
    s.v0 ^= m;
  }
  // The last block holds the 0 to 7 left-over bytes with the length's low byte on top. For 11
  // bytes, 3 go into the low bits and the number 11 into bits 56 to 63.
  const std::uint64_t last =
      load_le(p + full, data.size() - full) | (std::uint64_t{data.size() & 0xff} << 56);
  s.v3 ^= last;
  for (int r = 0; r < c; ++r) s.round();
  s.v0 ^= last;
  s.v2 ^= 0xff;
  for (int r = 0; r < d; ++r) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t path_key(const std::filesystem::path& path) {
  std::string text = slash_path(path);
  text.push_back('\xff');
  return siphash(0, 0, text, 1, 3);
}

bool path_equals_normalized(std::string_view folder, const std::filesystem::path& worktree) {
  const std::string w = slash_path(worktree);
  if (folder == w) return true;
  // The "/" check keeps "/a/bc" out of "/a/b". A worktree of "/" normalises to "", and then
  // folder[0] is the "/" looked for.
  return folder.size() > w.size() && folder.substr(0, w.size()) == w && folder[w.size()] == '/';
}

std::optional<std::size_t> worktree_containing(
    const std::filesystem::path& folder, const std::vector<std::filesystem::path>& worktrees) {
  const std::string f = slash_path(folder);
  std::optional<std::size_t> best;
  std::size_t best_len = 0;
  for (std::size_t i = 0; i < worktrees.size(); ++i) {
    if (!path_equals_normalized(f, worktrees[i])) continue;
    const std::size_t len = slash_path(worktrees[i]).size();
    // The candidates that get here hold the same folder, so the longer text is the deeper one.
    if (!best || len >= best_len) {
      best = i;
      best_len = len;
    }
  }
  return best;
}

}  // namespace brisklane::git
