#pragma once
// The grammar files embedded at build time: assets/grammars/*.json.gz from the
// grammar package, local/*.json of our own, and the index.tsv files naming
// each grammar's scope and shown name.

#include <span>
#include <string_view>

namespace brisklane::viewer {

struct GrammarAsset {
  const char* path;  // relative to assets/grammars
  const unsigned char* begin;
  const unsigned char* end;
  std::string_view bytes() const {
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
  }
};

std::span<const GrammarAsset> grammar_assets();

}  // namespace brisklane::viewer
