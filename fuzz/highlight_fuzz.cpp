// Colours arbitrary text with real grammars: the first byte picks the file
// type, the rest is the document. Nothing may crash, hang or read out of
// bounds, and every span must lie inside its display line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "viewer/document.hpp"
#include "viewer/highlight.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const paths[] = {"a.c",    "a.cpp", "a.js",  "a.ts",   "a.md",
                                      "a.html", "a.py",  "a.sh",  "a.yaml", "a.toml",
                                      "a.json", "a.rb",  "a.css", "a.go"};
  if (size == 0) return 0;
  const char* path = paths[data[0] % (sizeof paths / sizeof paths[0])];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto doc = brisklane::viewer::document_from_text(path, text);
  const auto h = brisklane::viewer::highlight_document(doc);
  if (!h) return 0;
  if (h->size() != doc.display_lines.size()) std::abort();
  for (std::size_t i = 0; i < h->size(); ++i) {
    std::size_t last = 0;
    for (const auto& s : (*h)[i]) {
      if (s.start >= s.end || s.end > doc.display_lines[i].size() || s.start < last || s.slot > 9)
        std::abort();
      last = s.end;
    }
  }
  return 0;
}
