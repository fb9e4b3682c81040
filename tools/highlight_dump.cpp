// highlight-dump: prints what the grammar engine and the viewer's colouring
// make of files, for tests and for comparing with other engines.
//
//   highlight-dump [--grammar-file G.json]... [--grammar SCOPE]
//                  (--tokens|--spans|--bench) FILE...

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "log/setup.hpp"
#include "viewer/document.hpp"
#include "viewer/highlight.hpp"
#include "viewer/syntax/tokenizer.hpp"
#include "viewer/syntax_set.hpp"

namespace {

using namespace brisklane;
using viewer::syntax::Grammar;

// Gives back the exit status too, so main can end with it; unreadable files and bad grammars end
// with the same 2.
int usage() {
  std::fprintf(stderr,
               "usage: highlight-dump [--grammar-file G.json]... [--grammar SCOPE] "
               "(--tokens|--spans|--bench) FILE...\n");
  return 2;
}

// A folder, a pipe or a missing path gives false rather than an exception, because the error_code
// overload is used. What is in out counts only after true.
bool read_file(const std::string& path, std::string& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return false;  // the stream's read failed
  }
  return !in.bad();
}

// The byte order mark goes first, so that column 0 of the first line is its first real character.
// Only text that is not valid UTF-8 goes through the conversion.
std::string as_text(std::string bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return base::is_valid_utf8(bytes) ? bytes : base::to_valid_utf8(bytes);
}

std::string scope_text(const viewer::syntax::ScopeNode* node) {
  std::string out;
  for (auto s : node->names()) {
    if (!out.empty()) out += ' ';
    out += s;
  }
  return out;
}

// One tokenizer takes the lines in order, so that state it carries from one line reaches the next.
// A line that fails prints an error row and ends this document's dump, with the rows before it
// already printed.
void print_tokens(const Grammar& g, const viewer::ViewerDocument& doc) {
  viewer::syntax::Tokenizer tok(g);
  std::vector<viewer::syntax::Token> tokens;
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const auto& line = doc.lines[i];
    auto st = tok.tokenize_line(line, tokens);
    if (!st.ok()) {
      std::printf("error %zu\t%s\n", i, st.error().c_str());
      return;
    }
    // Neighbours with equal stacks are one token; the added line feed is cut.
    int start = -1, end = -1;
    const viewer::syntax::ScopeNode* scopes = nullptr;
    // Does nothing before the first token, when scopes is still null.
    auto flush = [&] {
      if (scopes && end > start)
        std::printf("%zu:%d-%d\t%s\n", i, start, end, scope_text(scopes).c_str());
    };
    for (const auto& t : tokens) {
      // Offsets are cut to the line's length. In a line of 2 bytes, a token 1-3 becomes 1-2, and a
      // token 2-3 becomes 2-2 and is skipped.
      int s = std::min<int>(t.start, static_cast<int>(line.size()));
      int e = std::min<int>(t.end, static_cast<int>(line.size()));
      if (e <= s) continue;
      // Scope stacks are compared by node address, not by their names. Tokens 0-3 and 3-5 on the
      // same node print as one row 0-5; a gap between them would start a new row.
      if (scopes == t.scopes && s == end) {
        end = e;
        continue;
      }
      flush();
      start = s;
      end = e;
      scopes = t.scopes;
    }
    // The last run has no following token to push it out.
    flush();
  }
}

// Prints "none" when there is no highlighting at all; a highlighting without spans prints nothing,
// so the two can be told apart.
void print_spans(const std::optional<viewer::Highlighting>& h) {
  if (!h) {
    std::printf("none\n");
    return;
  }
  for (std::size_t i = 0; i < h->size(); ++i) {
    for (const auto& s : (*h)[i]) {
      const char* flags = s.bold && s.italic ? "bi" : s.bold ? "b" : s.italic ? "i" : "-";
      std::printf("%zu:%zu-%zu\t%u\t%s\n", i, s.start, s.end, static_cast<unsigned>(s.slot), flags);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> grammar_files, files;
  std::string scope, mode;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that comes last without its value fails this test and falls through to the "--"
    // branch, which prints the usage.
    if (a == "--grammar-file" && i + 1 < argc) {
      grammar_files.push_back(argv[++i]);
    } else if (a == "--grammar" && i + 1 < argc) {
      scope = argv[++i];
    } else if (a == "--tokens" || a == "--spans" || a == "--bench") {
      // A second mode is refused, even when it repeats the first.
      if (!mode.empty()) return usage();
      mode = a;
    } else if (a.starts_with("--")) {
      return usage();
    } else {
      files.push_back(a);
    }
  }
  if (mode.empty() || files.empty()) return usage();
  // Warnings (a grammar that does not load) go to stderr, apart from the dump.
  log::Config log_config = log::config_from_environment();
  if (!log_config.file) log_config.file = "/dev/stderr";
  log::install(log_config);

  // Grammars from files take the place of embedded ones of the same scope.
  std::map<std::string, std::string, std::less<>> given;
  std::string first_given;
  for (const auto& f : grammar_files) {
    std::string text;
    if (!read_file(f, text)) {
      std::fprintf(stderr, "highlight-dump: cannot read %s\n", f.c_str());
      return 2;
    }
    // With exceptions off, a syntax error comes back as a discarded value and gets the same
    // message as a file without a scope name.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("scopeName") ||
        !j["scopeName"].is_string()) {
      std::fprintf(stderr, "highlight-dump: %s is not a grammar\n", f.c_str());
      return 2;
    }
    std::string s = j["scopeName"].get<std::string>();
    if (first_given.empty()) first_given = s;
    // When two files name the same scope, the later one wins, though first_given keeps the scope
    // of the earliest.
    given[s] = std::move(text);
  }
  // The scope for the files is chosen in this order: --grammar, then the first grammar file's
  // scope, then a guess for each file from its path and first line.
  if (scope.empty()) scope = first_given;
  // The callback holds a reference to given, so the map has to outlive the registry; declaring it
  // earlier sees to that.
  viewer::syntax::Registry registry([&](std::string_view s) -> std::optional<std::string> {
    if (auto it = given.find(s); it != given.end()) return it->second;
    return viewer::embedded_grammar(s);
  });

  // A null grammar means that no scope was found or that its grammar could not be had; the file is
  // still listed in the dump.
  struct Loaded {
    std::string path;
    viewer::ViewerDocument doc;
    std::string scope;
    const Grammar* grammar = nullptr;
  };
  std::vector<Loaded> loaded;
  for (const auto& f : files) {
    std::string bytes;
    if (!read_file(f, bytes)) {
      std::fprintf(stderr, "highlight-dump: cannot read %s\n", f.c_str());
      return 2;
    }
    Loaded l{f, viewer::document_from_text(f, as_text(std::move(bytes))), scope, nullptr};
    if (l.scope.empty()) {
      const auto* s =
          viewer::syntax_for_path(f, std::optional<std::string_view>(l.doc.lines.front()));
      if (s) l.scope = s->scope;
    }
    if (!l.scope.empty()) l.grammar = registry.grammar(l.scope);
    // All files are read before anything is printed, so an unreadable one leaves no half-written
    // dump.
    loaded.push_back(std::move(l));
  }

  if (mode == "--bench") {
    std::vector<double> passes;
    std::size_t lines = 0;
    std::vector<viewer::syntax::Token> tokens;
    for (int pass = 0; pass < 3; ++pass) {
      // Reset on each pass, so the printed count is that of one pass and not the sum of three.
      lines = 0;
      auto t0 = std::chrono::steady_clock::now();
      for (const auto& l : loaded) {
        if (!l.grammar) continue;
        viewer::syntax::Tokenizer tok(*l.grammar);
        for (const auto& line : l.doc.lines) {
          // A failure skips the rest of that file only, and the failing line is not counted.
          if (!tok.tokenize_line(line, tokens).ok()) break;
          ++lines;
        }
      }
      passes.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // The middle of the three times is reported: 0.9, 0.5 and 0.6 seconds give 0.6, so one slow
    // pass does not shift the result.
    std::sort(passes.begin(), passes.end());
    double s = passes[1];
    std::printf("lines %zu seconds %.6f lines_per_second %.0f\n", lines, s,
                s > 0 ? lines / s : 0.0);
    return 0;
  }

  for (const auto& l : loaded) {
    std::printf("# %s\t%s\n", l.path.c_str(), l.grammar ? l.scope.c_str() : "-");
    if (mode == "--tokens") {
      if (l.grammar) print_tokens(*l.grammar, l.doc);
    } else {
      print_spans(l.grammar ? viewer::highlight_document(l.doc, *l.grammar) : std::nullopt);
    }
  }
  return 0;
}
