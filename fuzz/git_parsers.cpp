// Every parser of git output on arbitrary bytes: none may crash, hang or
// read out of bounds, whatever a damaged repository or a hostile git prints.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "git/compare.hpp"
#include "git/diff.hpp"
#include "git/head.hpp"
#include "git/history.hpp"
#include "git/repository.hpp"
#include "git/status.hpp"
#include "git/worktrees.hpp"

using namespace brisklane::git;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)git_status_parse(text);
  (void)parse_numstat(text);
  (void)parse_worktrees(text);
  (void)parse_branches(text);
  (void)parse_log(text);
  (void)parse_recent_commits(text);
  (void)parse_head_text(text);
  (void)count_activity(text, 1'700'000'000, 30);
  std::string_view rest = text;
  while (next_config_line(rest)) {
  }
  (void)side_by_side_rows(collect_lines(text));
  (void)diff_text_from(text);
  return 0;
}
