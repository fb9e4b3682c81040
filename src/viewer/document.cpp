#include "viewer/document.hpp"

namespace brisklane::viewer {
namespace {

// Length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

void append_code_point(std::string& out, unsigned cp) {
  out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
  out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

}  // namespace

std::string display_line(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.size();) {
    if (column >= kDisplayColumns) {
      out += "\xE2\x80\xA6";  // …
      break;
    }
    auto c = static_cast<unsigned char>(line[i]);
    if (c == '\t') {
      std::size_t n = 4 - column % 4;
      out.append(n, ' ');
      column += n;
      ++i;
    } else if (c < 0x20) {
      append_code_point(out, 0x2400 + c);
      ++column;
      ++i;
    } else if (c == 0x7F) {
      append_code_point(out, 0x2421);
      ++column;
      ++i;
    } else {
      std::size_t n = std::min(sequence_length(c), line.size() - i);
      out.append(line.substr(i, n));
      ++column;
      i += n;
    }
  }
  return out;
}

ViewerDocument document_from_text(std::filesystem::path path, std::string_view text) {
  ViewerDocument doc;
  doc.path = std::move(path);
  doc.size = text.size();
  std::size_t start = 0;
  for (;;) {
    auto lf = text.find('\n', start);
    std::string_view piece =
        text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    doc.lines.emplace_back(piece);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  if (doc.lines.size() >= 2 && doc.lines.back().empty()) doc.lines.pop_back();
  doc.display_lines.reserve(doc.lines.size());
  for (const auto& l : doc.lines) doc.display_lines.push_back(display_line(l));
  return doc;
}

}  // namespace brisklane::viewer
