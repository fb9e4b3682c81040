// Template files are the user's, but anything may sit in that folder: the
// front matter reader, the variable scan and the filling must take any
// bytes without crashing, hanging or reading out of bounds.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "prompts/library.hpp"

using namespace brisklane::prompts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PromptTemplate t = parse_front_matter("stem", text, std::nullopt);
  const auto vars = template_variables(t.body);
  std::size_t last_end = 0;
  for (const TemplateVariable& v : vars) {
    if (v.start < last_end || v.end > t.body.size() || v.end < v.start + 4) __builtin_trap();
    last_end = v.end;
  }
  std::map<std::string, std::string> values;
  for (const std::string& name : distinct_variables(t.body)) values[name] = "{{" + name + "}}";
  (void)fill_template(t.body, values);
  (void)fill_template(text, {});
  return 0;
}
