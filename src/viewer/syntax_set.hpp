#pragma once
// The syntaxes the viewer knows: the embedded grammars with the file names,
// extensions and first lines that choose them, in a fixed order with "Plain
// Text" first. Built once on first use, read-only afterwards.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/syntax/grammar.hpp"
#include "viewer/syntax/regex.hpp"

namespace brisklane::viewer {

struct Syntax {
  std::string name;   // shown by the viewer
  std::string scope;  // root scope of its grammar; empty for Plain Text
  std::vector<std::string> extensions;
  std::vector<std::string> file_names;  // whole names, compared without case
  std::unique_ptr<syntax::Regex> first_line;
};

class SyntaxSet {
 public:
  const std::vector<Syntax>& syntaxes() const { return syntaxes_; }
  // The last syntax claiming `extension`, compared under ASCII case folding.
  const Syntax* by_extension(std::string_view extension) const;
  // The last syntax claiming the whole file name, compared likewise.
  const Syntax* by_file_name(std::string_view name) const;
  // The first syntax whose first-line pattern matches `line`.
  const Syntax* by_first_line(std::string_view line) const;
  // The compiled grammar of a syntax; null for Plain Text or one that did not load.
  const syntax::Grammar* grammar(const Syntax& s) const;
  syntax::Registry& registry() const { return *registry_; }

  static SyntaxSet build();

 private:
  std::vector<Syntax> syntaxes_;
  std::unique_ptr<syntax::Registry> registry_;
};

// The process-wide set, built on first use (other threads wait for it).
const SyntaxSet& syntax_set();

// The JSON text of an embedded grammar by scope name.
std::optional<std::string> embedded_grammar(std::string_view scope);

// The syntax for a file: special names, extension aliases, whole names,
// extension, then the first line; Plain Text counts as none.
const Syntax* syntax_for_path(const std::filesystem::path& path,
                              std::optional<std::string_view> first_line);
std::string syntax_name(const Syntax* syntax);

}  // namespace brisklane::viewer
