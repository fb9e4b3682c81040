/*
 * Chooses a syntax from a file's path and first line, and supplies grammar JSON from the embedded
 * assets by scope name. `SyntaxSet::build` joins the file-type table with the index of embedded
 * grammars; after that the lookups only read the finished set. The table's order settles rival
 * claims: extension and file-name lookups scan it from the end, first-line lookups from the front.
 * `syntax_for_path` runs these lookups in turn and stops at the first that finds something.
 */
#include "viewer/syntax_set.hpp"

#include <zlib.h>

#include <mutex>
#include <unordered_map>

#include "base/ascii.hpp"
#include "log/log.hpp"
#include "viewer/grammar_assets.hpp"

namespace brisklane::viewer {
namespace {

constexpr std::string_view kLog = "brisklane::viewer";
// 64 MiB of unpacked text, tested after each chunk is appended, so `out` can pass it by at most
// one 64 KiB buffer before the result is dropped.
constexpr std::size_t kMaxGrammarBytes = 64u << 20;

// Gives the complete text or nothing: truncated, damaged or oversized input yields nullopt, not
// the part unpacked so far.
std::optional<std::string> gunzip(std::string_view in) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  // `next_in` may be declared without const; inflate only reads through it, so the asset bytes
  // stay unchanged.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buf[1 << 16];
  int r = Z_OK;
  // The whole input is set before the loop, so a pass only has to supply fresh output space. If
  // the input ends early, inflate can make no progress and returns Z_BUF_ERROR, which ends the
  // loop; empty input does so on the first pass.
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
    // The code only has to differ from Z_OK and Z_STREAM_END: it leaves the loop through
    // `inflateEnd` and rejects the text even if the stream finished in this very pass.
    if (out.size() > kMaxGrammarBytes) r = Z_MEM_ERROR;
  }
  inflateEnd(&z);
  // Z_STREAM_END comes only after the gzip trailer's checksum and length have matched.
  if (r != Z_STREAM_END) return std::nullopt;
  return out;
}

// `file` is the full asset path, built to equal the `path` that `embedded_grammar` compares it
// with.
struct IndexEntry {
  std::string file;
  std::string display;
};

// scope -> embedded file and shown name, from the index files.
const std::unordered_map<std::string, IndexEntry>& index() {
  // A function-local static is filled once, even when threads race to the first call, and the
  // returned reference stays good afterwards.
  static const auto table = [] {
    std::unordered_map<std::string, IndexEntry> out;
    for (const auto& a : grammar_assets()) {
      std::string_view path = a.path;
      if (!path.ends_with("index.tsv")) continue;
      // Keeps the trailing slash: "a/index.tsv" gives "a/", and a top-level index gives an empty
      // string.
      std::string_view dir = path.substr(0, path.size() - std::string_view("index.tsv").size());
      std::string_view text = a.bytes();
      while (!text.empty()) {
        auto nl = text.find('\n');
        // Without a line feed `nl` is npos, so the rest of the text becomes the last line.
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        auto t1 = line.find('\t');
        // Passing npos on when there is no first tab avoids npos + 1, which would wrap to 0. Lines
        // with fewer than two tabs are skipped.
        auto t2 = line.find('\t', t1 == std::string_view::npos ? t1 : t1 + 1);
        if (t2 == std::string_view::npos) continue;
        std::string name(line.substr(0, t1));
        // For "c\tsource.c\tC", t1 is 1 and t2 is 10, so the scope is the 8 characters from
        // position 2.
        std::string scope(line.substr(t1 + 1, t2 - t1 - 1));
        // Grammars of the top-level index are gzip files, those in subdirectories plain JSON;
        // `embedded_grammar` decides by this suffix whether to unpack.
        std::string file = std::string(dir) + name + (dir.empty() ? ".json.gz" : ".json");
        // A scope listed twice keeps its last entry, in the order of the assets.
        out[scope] = {file, std::string(line.substr(t2 + 1))};
      }
    }
    return out;
  }();
  return table;
}

// The file-type table, in the set's order: later claims of an extension win.
struct Row {
  const char* scope;  // nullptr for Plain Text
  std::vector<const char*> extensions;
  std::vector<const char*> file_names;
  const char* first_line = nullptr;
};

// "#!" lines naming an interpreter, directly or through env.
std::string shebang(std::string_view interpreters) {
  // "#!/usr/bin/env -S python3 -u" passes as path, env, option, interpreter, space. The group
  // around `interpreters` keeps its alternatives between prefix and ending, and the ending rejects
  // longer names: "shfoo" is not "sh".
  return "^#!\\s*(?:\\S*/)?(?:env\\s+(?:-\\S+\\s+)*)?(?:" + std::string(interpreters) +
         ")(?:\\s|$)";
}

std::vector<Row> rows() {
  // These strings are static because a Row keeps only their `c_str()` pointers, which would dangle
  // once this function returned.
  static const std::string sh = shebang("(?:ba|z|k|da|a|fi)?sh");
  static const std::string python = shebang("python[0-9.]*|pypy[0-9.]*");
  static const std::string ruby = shebang("ruby[0-9.]*|jruby|macruby|rake");
  static const std::string perl = shebang("perl[0-9.]*");
  static const std::string node = shebang("node(?:js)?|deno|bun");
  // Written out in full because an opening tag is accepted as well as a "#!" line.
  static const std::string php =
      "^(?:<\\?php|#!\\s*(?:\\S*/)?(?:env\\s+(?:-\\S+\\s+)*)?php[0-9.]*(?:\\s|$))";
  static const std::string lua = shebang("lua[0-9.]*|luajit");
  static const std::string make = shebang("make|gmake");
  static const std::string awk = shebang("awk|gawk|mawk|nawk");
  static const std::string erlang = shebang("escript");
  static const std::string julia = shebang("julia");
  static const std::string r = shebang("Rscript");
  static const std::string pwsh = shebang("pwsh|powershell");
  static const std::string groovy = shebang("groovy");
  static const std::string scala = shebang("scala");
  // Moving a row can change which syntax a shared extension gets: "h" is claimed by four rows and
  // goes to source.cpp, the last of them, and "tex" goes to text.tex.latex.
  return {
      {nullptr, {"txt"}, {}},
      {"source.c", {"c", "h"}, {}},
      {"source.objc", {"m", "h"}, {}},
      {"source.objcpp", {"mm", "h"}, {}},
      {"source.cpp",
       {"cpp", "cc", "cp", "cxx", "c++", "cppm", "ixx", "h", "hh", "hpp", "hxx", "h++", "inl",
        "ipp", "tpp", "txx"},
       {}},
      {"source.cs", {"cs", "csx", "cake"}, {}},
      {"source.d", {"d", "di"}, {}},
      {"source.go", {"go"}, {}},
      {"source.java", {"java", "bsh"}, {}},
      {"source.kotlin", {"kt", "kts"}, {}},
      {"source.scala", {"scala", "sc", "sbt"}, {}, scala.c_str()},
      {"source.groovy",
       {"groovy", "gvy", "gradle", "jenkinsfile"},
       {"Jenkinsfile"},
       groovy.c_str()},
      {"source.swift", {"swift"}, {}},
      {"source.rust", {"rs"}, {}},
      {"source.zig", {"zig", "zon"}, {}},
      {"source.dart", {"dart"}, {}},
      {"source.python",
       {"py", "py3", "pyw", "pyi", "pyx", "pxd", "pxi", "rpy", "cpy", "gyp", "gypi", "sconstruct",
        "sconscript", "wscript"},
       {"SConstruct", "SConscript"},
       python.c_str()},
      {"source.ruby",
       {"rb", "rbx", "rjs", "gemspec", "rake", "ru", "podspec", "rbi"},
       {"Rakefile", "Gemfile", "Guardfile", "Podfile", "Vagrantfile", "Capfile", "Brewfile"},
       ruby.c_str()},
      {"source.perl", {"pl", "pm", "pod", "t", "psgi"}, {}, perl.c_str()},
      {"source.php",
       {"php", "php3", "php4", "php5", "php7", "php8", "phpt", "phtml"},
       {},
       php.c_str()},
      {"source.lua", {"lua", "luau", "rockspec"}, {}, lua.c_str()},
      {"source.js", {"js", "mjs", "cjs", "jsm", "es6"}, {}, node.c_str()},
      {"source.js.jsx", {"jsx"}, {}},
      {"source.ts", {"ts", "mts", "cts"}, {}},
      {"source.tsx", {"tsx"}, {}},
      {"source.coffee", {"coffee", "cson", "iced"}, {"Cakefile"}},
      {"source.json",
       {"json", "jsonc", "json5", "jsonl", "geojson", "webmanifest", "code-workspace",
        "sublime-settings", "sublime-project"},
       {}},
      {"text.html.basic", {"html", "htm", "shtml", "xhtml"}, {}, "^(?i:<!DOCTYPE\\s+html)"},
      {"text.xml",
       {"xml",    "xsd",     "tld",    "dtml",   "rss",   "opml",    "svg",        "plist",
        "csproj", "vcxproj", "fsproj", "vbproj", "props", "targets", "nuspec",     "xaml",
        "resx",   "wsdl",    "xliff",  "xlf",    "kml",   "gpx",     "storyboard", "xib"},
       {},
       "^<\\?xml\\s"},
      {"text.xml.xsl", {"xsl", "xslt"}, {}},
      {"source.css", {"css"}, {}},
      {"source.css.scss", {"scss"}, {}},
      {"source.css.less", {"less"}, {}},
      {"text.html.markdown",
       {"md", "markdown", "mdown", "mkd", "mkdn", "mdwn", "mkdown", "mdtxt", "mdtext"},
       {}},
      {"source.rst", {"rst", "rest"}, {}},
      {"text.tex", {"tex", "dtx", "ins"}, {}},
      {"text.tex.latex", {"tex", "ltx", "sty", "cls", "latex"}, {}},
      {"text.bibtex", {"bib"}, {}},
      {"text.html.handlebars", {"handlebars", "hbs"}, {}},
      {"source.shell",
       {"sh", "bash", "zsh", "fish", "ksh", "ash", "dash", "bats", "command", "tool", "ebuild",
        "eclass", "bashrc", "zshrc", "profile"},
       {"PKGBUILD", "APKBUILD"},
       sh.c_str()},
      {"text.shell-session", {"sh-session", "shell-session"}, {}},
      {"source.powershell", {"ps1", "psm1", "psd1", "pssc"}, {}, pwsh.c_str()},
      {"source.batchfile", {"bat", "cmd"}, {}},
      {"source.makefile",
       {"make", "mak", "mk", "makefile", "gnumakefile"},
       {"Makefile", "GNUmakefile", "makefile", "OCamlMakefile", "BSDmakefile"},
       make.c_str()},
      {"source.cmake", {"cmake"}, {"CMakeLists.txt", "CMakeCache.txt"}},
      {"source.dockerfile", {"dockerfile", "containerfile"}, {"Containerfile"}},
      {"source.diff", {"diff", "patch", "rej"}, {}, "^(?:diff --git |Index: |--- \\S)"},
      {"text.git-commit", {}, {"COMMIT_EDITMSG", "MERGE_MSG", "TAG_EDITMSG", "SQUASH_MSG"}},
      {"text.git-rebase", {}, {"git-rebase-todo"}},
      {"source.ini", {"ini", "cfg", "properties", "prefs", "url", "inf"}, {}},
      {"source.toml", {"toml"}, {"Cargo.lock", "Pipfile", "poetry.lock", "uv.lock"}},
      {"source.yaml", {"yaml", "yml", "sublime-syntax"}, {}, "^%YAML"},
      {"source.sql", {"sql", "ddl", "dml", "psql"}, {}},
      {"source.haskell", {"hs", "hs-boot", "hsig"}, {}},
      {"source.ocaml", {"ml", "mli", "mll", "mly"}, {}},
      {"source.erlang", {"erl", "hrl", "escript", "app.src"}, {"rebar.config"}, erlang.c_str()},
      {"source.clojure", {"clj", "cljs", "cljc", "cljx", "edn", "bb"}, {}},
      {"source.r", {"r", "rprofile", "rhistory"}, {}, r.c_str()},
      {"source.julia", {"jl"}, {}, julia.c_str()},
      {"source.asp.vb.net", {"vb", "vbs", "bas", "frm"}, {}},
      {"source.fsharp", {"fs", "fsi", "fsx", "fsscript"}, {}},
      {"source.asm.x86_64", {"asm", "nasm", "s", "yasm", "inc"}, {}},
      {"source.fortran.free", {"f90", "f95", "f03", "f08", "f18"}, {}},
      {"source.pascal", {"pas", "p", "dpr", "lpr", "pp", "dfm"}, {}},
      {"source.graphql", {"graphql", "graphqls", "gql"}, {}},
      {"source.proto", {"proto"}, {}},
      {"source.dotenv", {"env"}, {}},
      {"text.log", {"log"}, {}},
      {"text.csv", {"csv"}, {}},
      {"source.awk", {"awk", "gawk", "mawk", "nawk"}, {}, awk.c_str()},
      {"source.verilog", {"v", "vh"}, {}},
      {"source.vhdl", {"vhd", "vhdl", "vho", "vht"}, {}},
      {"source.hlsl", {"hlsl", "hlsli", "fx", "fxh", "vsh", "psh", "cginc", "compute"}, {}},
  };
}

}  // namespace

// Goes from scope to file name, then searches the assets for that file. Nullopt covers an unlisted
// scope, a listed file that is not embedded, and a failed unpacking.
std::optional<std::string> embedded_grammar(std::string_view scope) {
  auto it = index().find(std::string(scope));
  if (it == index().end()) return std::nullopt;
  for (const auto& a : grammar_assets()) {
    if (it->second.file != a.path) continue;
    if (it->second.file.ends_with(".gz")) return gunzip(a.bytes());
    return std::string(a.bytes());
  }
  return std::nullopt;
}

// Keeps the order of `rows()`, on which the lookups depend. A row whose scope is not in the index
// is left out, and its extensions fall to earlier claims: without source.cpp, "h" would go to
// source.objcpp.
SyntaxSet SyntaxSet::build() {
  SyntaxSet set;
  set.registry_ = std::make_unique<syntax::Registry>(embedded_grammar);
  for (auto& row : rows()) {
    Syntax s;
    if (row.scope) {
      auto it = index().find(row.scope);
      if (it == index().end()) {
        log::warn(kLog, "no grammar for {}", row.scope);
        continue;
      }
      s.name = it->second.display;
      s.scope = row.scope;
    } else {
      s.name = "Plain Text";
    }
    // Stored in lower case because the lookups fold only their argument and then compare exactly.
    for (const char* e : row.extensions) s.extensions.push_back(base::ascii_lower(e));
    for (const char* f : row.file_names) s.file_names.push_back(base::ascii_lower(f));
    if (row.first_line) {
      // A pattern that does not compile costs the syntax only its first-line match; its names and
      // extensions still count.
      auto re = syntax::Regex::compile(row.first_line);
      if (re.ok()) {
        s.first_line = std::move(re.value());
      } else {
        log::warn(kLog, "first-line pattern of {}: {}", s.name, re.error());
      }
    }
    // The lookups return pointers into this vector, so it must not grow or be reordered once they
    // are in use.
    set.syntaxes_.push_back(std::move(s));
  }
  return set;
}

// Expects the extension without its dot and returns null when no row claims it.
const Syntax* SyntaxSet::by_extension(std::string_view extension) const {
  const std::string e = base::ascii_lower(extension);
  for (auto it = syntaxes_.rbegin(); it != syntaxes_.rend(); ++it) {
    for (const auto& x : it->extensions) {
      if (x == e) return &*it;
    }
  }
  return nullptr;
}

const Syntax* SyntaxSet::by_file_name(std::string_view name) const {
  const std::string n = base::ascii_lower(name);
  for (auto it = syntaxes_.rbegin(); it != syntaxes_.rend(); ++it) {
    for (const auto& x : it->file_names) {
      if (x == n) return &*it;
    }
  }
  return nullptr;
}

// Runs from the front, unlike the other two lookups, so the earliest matching row wins. A search
// that fails counts as no match and the next pattern is tried.
const Syntax* SyntaxSet::by_first_line(std::string_view line) const {
  syntax::Match m;
  for (const auto& s : syntaxes_) {
    if (!s.first_line) continue;
    auto r = s.first_line->search(line, 0, m);
    if (r.ok() && r.value()) return &s;
  }
  return nullptr;
}

const syntax::Grammar* SyntaxSet::grammar(const Syntax& s) const {
  // Plain Text has no scope, so the registry is not asked for an empty name.
  if (s.scope.empty()) return nullptr;
  return registry_->grammar(s.scope);
}

const SyntaxSet& syntax_set() {
  static const SyntaxSet set = SyntaxSet::build();
  return set;
}

const Syntax* syntax_for_path(const std::filesystem::path& path,
                              std::optional<std::string_view> first_line) {
  const SyntaxSet& set = syntax_set();
  const std::string raw_name = path.filename().string();
  std::optional<std::string> name;
  // An empty name, as for a path ending in a slash, leaves `name` unset, so only the first line
  // can decide. This also lets the code below read the name's first character.
  if (!raw_name.empty()) name = base::ascii_lower(raw_name);
  std::optional<std::string> extension;
  if (name && *name != ".." && *name != ".") {
    // Only the last suffix counts: "a.tar.gz" gives "gz". A dot at position 0 starts a dot-file,
    // so ".bashrc" has no extension while "my.bashrc" has one.
    auto dot = name->rfind('.');
    if (dot != std::string::npos && dot != 0) extension = name->substr(dot + 1);
  }
  // An extension looked up ahead of the whole name; if no row claims it, the later steps still
  // run.
  std::optional<std::string> token;
  if (name && (*name == "makefile" || *name == "gnumakefile")) {
    token = "make";
  } else if (name && *name == "dockerfile") {
    token = "sh";
  } else if (extension) {
    // Each alias leads to the row that lists the extension itself too; its effect is to come
    // before the whole-name lookup.
    if (*extension == "mjs" || *extension == "cjs") token = "js";
    if (*extension == "zsh" || *extension == "bashrc") token = "sh";
    if (*extension == "jsonc" || *extension == "json5") token = "json";
  }
  const Syntax* found = nullptr;
  if (token) found = set.by_extension(*token);
  // Whole names such as CMakeLists.txt come before their extension; a
  // dot-file name is left to its first line.
  if (!found && name && (*name)[0] != '.') found = set.by_file_name(*name);
  // "txt" finds Plain Text here, which counts as found: "notes.txt" starting with "#!/bin/sh" is
  // not tried by first line and ends as null below.
  if (!found && extension) found = set.by_extension(*extension);
  if (!found && first_line) found = set.by_first_line(*first_line);
  if (found && found->name == "Plain Text") return nullptr;
  return found;
}

// Turns the null that `syntax_for_path` gives for unknown and plain files back into a name to
// show.
std::string syntax_name(const Syntax* syntax) {
  return syntax ? syntax->name : "Plain Text";
}

}  // namespace brisklane::viewer
