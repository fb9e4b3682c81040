#include "viewer/syntax/regex.hpp"

#include <oniguruma.h>

#include <mutex>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace brisklane::viewer::syntax {
namespace {

void initialise_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
    onig_initialize(encodings, 1);
#ifdef __GLIBC__
    // A joint search allocates a match stack for each pattern it tries and
    // frees them all at its end. Under glibc's default trim threshold
    // (128 KiB) the heap's top then shrinks and grows again by brk, with a
    // TLB flush, on nearly every search of a rule with many patterns: the
    // x86 assembly grammar ran fifty times slower. Setting the threshold
    // freezes the mmap threshold too, so it is raised alike.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
  });
}

std::string error_text(int code, OnigErrorInfo* info) {
  OnigUChar buf[ONIG_MAX_ERROR_MESSAGE_LEN];
  int n = info ? onig_error_code_to_str(buf, code, info) : onig_error_code_to_str(buf, code);
  return std::string(reinterpret_cast<const char*>(buf), n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The region and the limits of one search; one per thread, reused.
struct SearchState {
  OnigRegion* region = onig_region_new();
  OnigMatchParam* param = onig_new_match_param();
  SearchState() {
    onig_initialize_match_param(param);
    onig_set_retry_limit_in_match_of_match_param(param, kRetryLimit);
    onig_set_retry_limit_in_search_of_match_param(param, kRetryLimit);
  }
  ~SearchState() {
    onig_region_free(region, 1);
    onig_free_match_param(param);
  }
};

}  // namespace

base::Result<std::unique_ptr<Regex>> Regex::compile(std::string_view source) {
  initialise_once();
  regex_t* reg = nullptr;
  OnigErrorInfo info{};
  auto* p = reinterpret_cast<const OnigUChar*>(source.data());
  int r = onig_new(&reg, p, p + source.size(), ONIG_OPTION_CAPTURE_GROUP, ONIG_ENCODING_UTF8,
                   ONIG_SYNTAX_DEFAULT, &info);
  if (r != ONIG_NORMAL) {
    return base::Result<std::unique_ptr<Regex>>::failure(error_text(r, &info));
  }
  return std::unique_ptr<Regex>(new Regex(reg));
}

Regex::~Regex() {
  onig_free(static_cast<regex_t*>(reg_));
}

base::Result<bool> Regex::search(std::string_view subject, int from, Match& out) const {
  thread_local SearchState state;
  auto* s = reinterpret_cast<const OnigUChar*>(subject.data());
  auto* end = s + subject.size();
  int r = onig_search_with_param(static_cast<regex_t*>(reg_), s, end, s + from, end, state.region,
                                 ONIG_OPTION_NONE, state.param);
  if (r == ONIG_MISMATCH) return false;
  if (r < 0) return base::Result<bool>::failure(error_text(r, nullptr));
  const int n = state.region->num_regs;
  out.begin.assign(state.region->beg, state.region->beg + n);
  out.end.assign(state.region->end, state.region->end + n);
  return true;
}

}  // namespace brisklane::viewer::syntax

namespace brisklane::viewer::syntax {

base::Result<bool> Regex::match_at(std::string_view subject, int at, Match& out) const {
  thread_local SearchState state;
  auto* s = reinterpret_cast<const OnigUChar*>(subject.data());
  auto* end = s + subject.size();
  int r = onig_match_with_param(static_cast<regex_t*>(reg_), s, end, s + at, state.region,
                                ONIG_OPTION_NONE, state.param);
  if (r == ONIG_MISMATCH) return false;
  if (r < 0) return base::Result<bool>::failure(error_text(r, nullptr));
  const int n = state.region->num_regs;
  out.begin.assign(state.region->beg, state.region->beg + n);
  out.end.assign(state.region->end, state.region->end + n);
  return true;
}

namespace {

OnigMatchParam* shared_limits() {
  // Read-only once made: searches keep their counters in their own state.
  static OnigMatchParam* param = [] {
    OnigMatchParam* p = onig_new_match_param();
    onig_initialize_match_param(p);
    onig_set_retry_limit_in_match_of_match_param(p, kRetryLimit);
    onig_set_retry_limit_in_search_of_match_param(p, kRetryLimit);
    return p;
  }();
  return param;
}

}  // namespace

base::Result<std::unique_ptr<RegexSet>> RegexSet::make(const std::vector<const Regex*>& members) {
  using R = base::Result<std::unique_ptr<RegexSet>>;
  initialise_once();
  std::vector<regex_t*> regs;
  regs.reserve(members.size());
  for (const Regex* m : members) regs.push_back(static_cast<regex_t*>(m->reg_));
  OnigRegSet* set = nullptr;
  int r = onig_regset_new(&set, static_cast<int>(regs.size()), regs.data());
  if (r != ONIG_NORMAL) return R::failure(error_text(r, nullptr));
  return std::unique_ptr<RegexSet>(new RegexSet(set, members));
}

RegexSet::RegexSet(void* set, std::vector<const Regex*> members)
    : set_(set), members_(std::move(members)), params_(members_.size(), shared_limits()) {}

RegexSet::~RegexSet() {
  auto* set = static_cast<OnigRegSet*>(set_);
  // Freeing a set frees its members, which are borrowed: take them out first.
  for (int i = onig_regset_number_of_regex(set) - 1; i >= 0; --i)
    onig_regset_replace(set, i, nullptr);
  onig_regset_free(set);
}

void RegexSet::replace(int at, const Regex* regex) {
  if (members_[static_cast<std::size_t>(at)] == regex) return;
  onig_regset_replace(static_cast<OnigRegSet*>(set_), at, static_cast<regex_t*>(regex->reg_));
  members_[static_cast<std::size_t>(at)] = regex;
}

base::Result<int> RegexSet::search(std::string_view subject, int from, Match& out) {
  auto* set = static_cast<OnigRegSet*>(set_);
  auto* s = reinterpret_cast<const OnigUChar*>(subject.data());
  auto* end = s + subject.size();
  int pos = -1;
  int r = onig_regset_search_with_param(set, s, end, s + from, end, ONIG_REGSET_POSITION_LEAD,
                                        ONIG_OPTION_NONE,
                                        reinterpret_cast<OnigMatchParam**>(params_.data()), &pos);
  if (r == ONIG_MISMATCH) return -1;
  if (r < 0) return base::Result<int>::failure(error_text(r, nullptr));
  const OnigRegion* region = onig_regset_get_region(set, r);
  const int n = region->num_regs;
  out.begin.assign(region->beg, region->beg + n);
  out.end.assign(region->end, region->end + n);
  return r;
}

}  // namespace brisklane::viewer::syntax
