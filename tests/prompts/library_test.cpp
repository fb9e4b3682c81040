/*
 * Pins down how a prompt template travels from Markdown text to a filled prompt. The first tests
 * work on strings in memory: front matter becomes name, description and body, variables are
 * located in the body, and filling replaces them. The `Library` tests then write real files under
 * `dir_` and check how a folder is merged with the built-in templates, which files are ignored
 * silently and which are reported in `skipped`. The last tests cover creating the starter folder.
 * The seven built-ins are also counted in the size checks of the folder tests, so adding one
 * changes those numbers too.
 */
#include "prompts/library.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace brisklane::prompts {
namespace {

namespace stdfs = std::filesystem;
using fs::test::slurp;
using fs::test::spit;

// Keeps the library's order, so a single comparison checks both which templates are present and
// how they are sorted.
std::vector<std::string> ids(const PromptLibrary& lib) {
  std::vector<std::string> out;
  for (const auto& t : lib.templates) out.push_back(t.id);
  return out;
}

TEST(FrontMatter, Cases) {
  struct Case {
    const char* what;
    std::string text;
    std::string name;
    std::optional<std::string> description;
    std::string body;
  };
  // The opening line must be exactly three dashes, while the closing line may carry trailing
  // spaces. The body loses line breaks at both ends but keeps its spaces: "\n  body  \n\n" becomes
  // "  body  ". Line endings inside the body stay as they were.
  const std::vector<Case> cases = {
      {"BOM, CR LF and a quoted name",
       "\xEF\xBB\xBF---\r\nname: \"Fix it\"\r\ndescription: d\r\n---\r\nbody\r\nline\r\n", "Fix it",
       "d", "body\r\nline"},
      {"no front matter: a space after the dashes", "--- \nname: x\n---\nb\n", "stem", std::nullopt,
       "--- \nname: x\n---\nb"},
      {"no front matter: four dashes", "----\nname: x\n---\nb", "stem", std::nullopt,
       "----\nname: x\n---\nb"},
      {"no front matter: a blank first line", "\n---\nname: x\n---\nb", "stem", std::nullopt,
       "---\nname: x\n---\nb"},
      {"never closed: all is body", "---\nname: x\nbody\n", "stem", std::nullopt,
       "---\nname: x\nbody"},
      {"first name empty wins", "---\nname:\nname: later\n---\nb", "stem", std::nullopt, "b"},
      {"outer quotes only", "---\nname: 'a \"b\" c'\n---\n", "a \"b\" c", std::nullopt, ""},
      {"mismatched quotes go, inner space stays", "---\nname: \"' x '\n---\nb", " x ", std::nullopt,
       "b"},
      {"keys are case-sensitive, unknown ignored", "---\nName: N\nfoo: bar\nno colon\n---\nb",
       "stem", std::nullopt, "b"},
      {"value with colons", "---\ndescription: a: b\n---\nb", "stem", "a: b", "b"},
      {"closing line with trailing space; leading space does not close",
       "---\nname: n\n --- \n---  \n\n  body  \n\n", "n", std::nullopt, "  body  "},
      {"closing line as the last line", "---\nname: n\n---", "n", std::nullopt, ""},
      {"empty", "", "stem", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first argument becomes the id and also stands in for a missing or empty name, which is
    // why so many rows expect "stem" as the name.
    const PromptTemplate t = parse_front_matter("stem", c.text, stdfs::path("/p/stem.md"));
    EXPECT_EQ(t.id, "stem");
    EXPECT_EQ(t.name, c.name);
    EXPECT_EQ(t.description, c.description);
    EXPECT_EQ(t.body, c.body);
    EXPECT_EQ(t.path, stdfs::path("/p/stem.md"));
  }
}

TEST(BuiltIns, SevenInOrderWithTheirVariables) {
  const auto b = builtin_templates();
  ASSERT_EQ(b.size(), 7u);
  // Variables are listed in order of first appearance in the body, so rewording a built-in can
  // break this table even when its set of variables stays the same.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"explain-error", {"cwd", "selection"}},
      {"review-file", {"file"}},
      {"explain-code", {"file", "project"}},
      {"write-tests", {"file", "project"}},
      {"plan-feature", {"project", "feature"}},
      {"commit-message", {"project"}},
      {"check-thoroughly", {}},
  };
  for (std::size_t i = 0; i < b.size(); ++i) {
    EXPECT_EQ(b[i].id, expected[i].first);
    EXPECT_EQ(distinct_variables(b[i].body), expected[i].second) << b[i].id;
    // Having no path is what sets a built-in apart from a template loaded from a file.
    EXPECT_FALSE(b[i].path.has_value());
    EXPECT_TRUE(b[i].description.has_value());
    EXPECT_FALSE(b[i].body.ends_with("\n"));
  }
  EXPECT_EQ(b[0].name, "Explain error");
  EXPECT_EQ(b[0].body,
            "Explain the following error and what causes it. Propose a fix, but do not change any "
            "files yet.\n\nWorking directory: {{cwd}}\n\n```\n{{selection}}\n```");
  EXPECT_EQ(b[6].name, "Check thoroughly and keep going");
}

TEST(Variables, WhatCountsAsAVariable) {
  struct Case {
    std::string body;
    std::vector<TemplateVariable> vars;
  };
  // The numbers are byte offsets, with the end exclusive. In "a {{file}} b" the braces open at 2
  // and the match ends at 2 + 2 + 4 + 2 = 10. With three braces the innermost pair counts, giving
  // 1 to 6. A no-break space takes two bytes, so the last row ends at 2 + 2 + 1 + 2 + 2 = 9.
  const std::vector<Case> cases = {
      {"a {{file}} b", {{2, 10, "file"}}},
      {"{{ file\t}}", {{0, 10, "file"}}},
      {"{{}} {{a b}} {{é}} {{a.b}}", {}},
      {"{{{x}}}", {{1, 6, "x"}}},
      {"{{x-1_Y}}{{x}}", {{0, 9, "x-1_Y"}, {9, 14, "x"}}},
      {"{{x", {}},
      {"}}{{x}}", {{2, 7, "x"}}},
      {"{{\xC2\xA0x\xC2\xA0}}", {{0, 9, "x"}}},  // no-break spaces are white space
  };
  for (const Case& c : cases) EXPECT_EQ(template_variables(c.body), c.vars) << c.body;
  EXPECT_EQ(distinct_variables("{{file}} {{project}} {{file}} {{File}}"),
            (std::vector<std::string>{"file", "project", "File"}));
}

TEST(Variables, ARunOfBracesIsLinear) {
  // 256 KiB of braces with one close at the end: a search for the close
  // per candidate would make this quadratic.
  const std::string body = std::string(262'140, '{') + " }}";
  EXPECT_TRUE(template_variables(body).empty());
  // The final pair encloses just a space, which is no name, so the text passes through with its
  // length unchanged.
  EXPECT_EQ(fill_template(body, {}).text.size(), body.size());
  const std::string many = [] {
    std::string s;
    // An opening that meets another "{{" before its close is given up, and the search goes on from
    // the inner one. Each piece therefore yields one variable, b.
    for (int i = 0; i < 20'000; ++i) s += "{{ a{{b }} ";
    return s;
  }();
  EXPECT_EQ(template_variables(many).size(), 20'000u);
}

TEST(Fill, Cases) {
  {
    // A value of nothing but spaces counts as missing, just like a name that was not supplied. The
    // placeholder then stays as written, inner spaces included, and a repeated name is reported
    // once.
    const FilledPrompt f =
        fill_template("{{file}} and {{ project }} and {{file}}  \n\n", {{"file", "  "}});
    EXPECT_EQ(f.text, "{{file}} and {{ project }} and {{file}}");
    EXPECT_EQ(f.missing, (std::vector<std::string>{"file", "project"}));
  }
  {
    // Trimming comes after the values are put in: " 2 " keeps its leading space next to the one in
    // the template and loses its trailing one. The {{y}} that came from a value is not reported as
    // missing.
    const FilledPrompt f = fill_template("  x={{x}} {{y}}", {{"x", "{{y}}"}, {"y", " 2 "}});
    EXPECT_EQ(f.text, "  x={{y}}  2");  // values are not expanded; leading space stays
    EXPECT_TRUE(f.missing.empty());
  }
  EXPECT_EQ(fill_template("{{{x}}}", {{"x", "1"}}).text, "{1}");
  EXPECT_EQ(fill_template("a\xE2\x80\x83", {}).text, "a");  // an em space at the end goes
  EXPECT_EQ(fill_template("{{a}}", {{"a", "v\n"}}).text, "v");
}

class Library : public fs::test::TempDirTest {};

TEST_F(Library, NoFolderOrAMissingOneGivesTheBuiltIns) {
  const PromptLibrary none = load_prompt_library(std::nullopt);
  EXPECT_EQ(none.templates, builtin_templates());
  EXPECT_TRUE(none.skipped.empty());
  const PromptLibrary missing = load_prompt_library(dir_ / "nope");
  // A folder that does not exist is no error: the result equals that of passing no folder, with
  // nothing in `skipped`.
  EXPECT_EQ(missing, none);
}

TEST_F(Library, SortsOverridesAndIgnores) {
  spit(dir_ / "beta.md", "b");
  spit(dir_ / "x.md", "---\nname: Alpha\n---\nA");
  spit(dir_ / "alpha2.MD", "a2");
  // Ids are matched without regard to case, so this file replaces the built-in review-file. It is
  // sorted by its own name among the user's files and does not take over the built-in's place.
  spit(dir_ / "Review-File.md", "---\nname: Zed review\n---\nmine {{file}}");
  spit(dir_ / "a.b.md", "ab");
  // Has no stem before the extension, so it is ignored rather than loaded with an empty id.
  spit(dir_ / ".md", "hidden");
  spit(dir_ / "notes.txt", "t");
  stdfs::create_directory(dir_ / "plans.md");
  stdfs::create_symlink(dir_ / "plans.md", dir_ / "folder-link.md");
  const PromptLibrary lib = load_prompt_library(dir_);
  // User files come first, ordered by name without regard to case: a.b, Alpha, alpha2, beta, Zed
  // review. A case-sensitive order would put Alpha and Zed review ahead of a.b. The six built-ins
  // that were not replaced follow in their usual order.
  EXPECT_EQ(ids(lib),
            (std::vector<std::string>{"a.b", "x", "alpha2", "beta", "Review-File", "explain-error",
                                      "explain-code", "write-tests", "plan-feature",
                                      "commit-message", "check-thoroughly"}));
  EXPECT_EQ(lib.templates[1].name, "Alpha");
  EXPECT_EQ(lib.templates[1].path, dir_ / "x.md");
  EXPECT_EQ(lib.templates[4].body, "mine {{file}}");
  EXPECT_TRUE(lib.skipped.empty());
}

TEST_F(Library, SizeLimitAndBadFilesGetTheirTexts) {
  // Exactly at the limit is still accepted; the next file is one byte over.
  spit(dir_ / "notes.MD", std::string(kMaxTemplateBytes, 'a'));
  spit(dir_ / "big.md", std::string(kMaxTemplateBytes + 1, 'a'));
  spit(dir_ / "huge.md", std::string(3 << 20, 'a'));
  spit(dir_ / "latin1.md", "caf\xE9");
  stdfs::create_symlink("/proc/self/mem", dir_ / "mem.md");  // a read that fails, even as root
  const PromptLibrary lib = load_prompt_library(dir_);
  EXPECT_EQ(lib.templates.front().id, "notes");
  EXPECT_EQ(lib.templates.front().body.size(), kMaxTemplateBytes);
  // One accepted file plus the seven built-ins.
  EXPECT_EQ(lib.templates.size(), 8u);
  ASSERT_EQ(lib.skipped.size(), 4u);
  EXPECT_EQ(lib.skipped[0], "big.md: larger than 256 KB, skipped");
  EXPECT_EQ(lib.skipped[1], "huge.md: larger than 256 KB, skipped");
  EXPECT_EQ(lib.skipped[2], "latin1.md: not UTF-8 text, skipped");
  // The rest of the message depends on the system's error, so just the file name is fixed.
  EXPECT_TRUE(lib.skipped[3].starts_with("mem.md: ")) << lib.skipped[3];
}

TEST_F(Library, FifosAndDevicesAreIgnoredWithoutBlocking) {
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  ASSERT_EQ(::mkfifo((dir_ / "aaa.md").c_str(), 0644), 0);
  // Reading this one would never reach an end, so the link's target must be recognised as a
  // device.
  stdfs::create_symlink("/dev/zero", dir_ / "zero.md");
  stdfs::create_symlink("/dev/null", dir_ / "null.md");
  spit(dir_ / "real.md", "r");
  const PromptLibrary lib = load_prompt_library(dir_);
  EXPECT_EQ(lib.templates.front().id, "real");
  EXPECT_EQ(lib.templates.size(), 8u);
  EXPECT_TRUE(lib.skipped.empty());
}

class ExampleFolder : public fs::test::TempDirTest {};

TEST_F(ExampleFolder, CreatedWithTheExampleOnlyWhenMissing) {
  const stdfs::path folder = dir_ / "cfg" / "prompts";
  EXPECT_EQ(create_prompts_folder(folder), std::nullopt);
  EXPECT_EQ(slurp(folder / "example.md"), kExampleTemplate);
  EXPECT_EQ(kExampleTemplate.size(), 193u);
  // A single entry shows that no temporary file was left beside the example.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(folder), stdfs::directory_iterator()), 1);
  const PromptLibrary lib = load_prompt_library(folder);
  EXPECT_EQ(lib.templates.front().name, "Example (edit me)");
  EXPECT_EQ(distinct_variables(lib.templates.front().body),
            (std::vector<std::string>{"file", "project", "focus"}));

  // A second call must succeed without overwriting what the user has changed.
  spit(folder / "example.md", "my edits");
  EXPECT_EQ(create_prompts_folder(folder), std::nullopt);
  EXPECT_EQ(slurp(folder / "example.md"), "my edits");
}

TEST_F(ExampleFolder, AnUncreatableFolderWritesNothing) {
  spit(dir_ / "file", "x");
  // A path below a regular file cannot be created even by root, so this fails whoever runs the
  // test.
  const auto error = create_prompts_folder(dir_ / "file" / "prompts");
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->starts_with("could not create " + (dir_ / "file" / "prompts").string() + ": "))
      << *error;
  EXPECT_EQ(slurp(dir_ / "file"), "x");
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir_), stdfs::directory_iterator()), 1);
}

}  // namespace
}  // namespace brisklane::prompts
