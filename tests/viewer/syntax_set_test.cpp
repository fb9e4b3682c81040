/*
 * Checks which syntax a file gets and that the set's grammars load. syntax_for_path() takes a path
 * and, if known, the first line, and gives a Syntax or null; syntax_name() turns that result into
 * the name the table compares. syntax_set() supplies the list, the lookup by extension and the
 * grammars.
 */
#include "viewer/syntax_set.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brisklane::viewer {
namespace {

TEST(SyntaxSet, PlainTextComesFirstAndClaimsTxt) {
  const auto& all = syntax_set().syntaxes();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().name, "Plain Text");
  // The address is compared, so the lookup must return the list's own entry, and it must ignore
  // case.
  EXPECT_EQ(syntax_set().by_extension("TXT"), &all.front());
}

TEST(SyntaxSet, ChoosesBySpecialNameAliasWholeNameExtensionThenFirstLine) {
  struct Case {
    const char* path;
    std::optional<std::string> first_line;
    const char* syntax;
  };
  // Rows pair up to show which rule wins: CMakeLists.txt is CMake although .txt is plain text, and
  // notes.txt stays plain despite its shell first line, while tool.unknownext falls through to its
  // first line.
  const Case cases[] = {
      {"MAKEFILE", std::nullopt, "Makefile"},
      {"src/GNUmakefile", std::nullopt, "Makefile"},
      {"rules.mk", std::nullopt, "Makefile"},
      {"x.MJS", std::nullopt, "JavaScript"},
      {"x.cjs", std::nullopt, "JavaScript"},
      {"z.jsonc", std::nullopt, "JSON"},
      {"z.json5", std::nullopt, "JSON"},
      {"Dockerfile", std::nullopt, "Shell"},
      {"u.bashrc", std::nullopt, "Shell"},
      {"v.zsh", std::nullopt, "Shell"},
      {".bashrc", std::nullopt, "Plain Text"},
      {".bashrc", "#!/bin/bash", "Shell"},
      {"tool", "#!/usr/bin/env python3", "Python"},
      {"tool", "#!/usr/bin/env -S node --no-warnings", "JavaScript"},
      {"tool.unknownext", "#!/usr/bin/perl -w", "Perl"},
      {"notes.txt", "#!/bin/sh", "Plain Text"},
      {"a.h", std::nullopt, "C++"},
      {"a.c", std::nullopt, "C"},
      {"CMakeLists.txt", std::nullopt, "CMake"},
      {"Cargo.toml", std::nullopt, "TOML"},
      {"ci.yml", std::nullopt, "YAML"},
      {"feed", "<?xml version=\"1.0\"?>", "XML"},
      {"page", "<!doctype html>", "HTML"},
      {"noext", std::nullopt, "Plain Text"},
      {"noext", "plain words", "Plain Text"},
      {"/", std::nullopt, "Plain Text"},
  };
  for (const auto& c : cases) {
    // The view points into the row's string, which outlives the call.
    std::optional<std::string_view> first;
    if (c.first_line) first = *c.first_line;
    const Syntax* s = syntax_for_path(c.path, first);
    EXPECT_EQ(syntax_name(s), c.syntax)
        << c.path << " / " << c.first_line.value_or("(no first line)");
    // Plain text is reported as null, not as the list's first entry, and syntax_name() must accept
    // that null.
    if (std::string(c.syntax) == "Plain Text") {
      EXPECT_EQ(s, nullptr) << c.path;
    }
  }
}

TEST(SyntaxSet, EveryEmbeddedGrammarLoads) {
  for (const auto& s : syntax_set().syntaxes()) {
    // An entry without a scope names no grammar to load.
    if (s.scope.empty()) continue;
    EXPECT_NE(syntax_set().grammar(s), nullptr) << s.name << " (" << s.scope << ")";
  }
}

}  // namespace
}  // namespace brisklane::viewer
