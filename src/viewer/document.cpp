/*
 * Turns a file on disk into a ViewerDocument, or into a one-line refusal. open_for_viewing runs
 * the checks from cheapest to dearest: locality, file type and size, then a capped read, then
 * decode_text, whose UTF-8 result goes through split_lines and display_line. The raw lines and
 * their display forms are parallel vectors with the same indices. Copying and searching work on
 * the raw lines, so tabs and control characters stay as they are in the text there.
 */
#include "viewer/document.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "viewer/syntax_set.hpp"

namespace brisklane::viewer {
namespace {

std::string os_error_line(int error) {
  return fmt::format("{} (os error {})", base::os_error_text(error), error);
}

// Linux paths are plain bytes and need not be UTF-8, so they are made valid before they enter a
// message.
std::string shown(const std::filesystem::path& path) {
  return base::to_valid_utf8(path.native());
}

// Both figures are in units of 1048576 bytes: a file of 12582912 bytes reads as 12.0 MB against a
// limit of 8 MB.
std::string size_message(const std::filesystem::path& path, std::uint64_t bytes) {
  return fmt::format("{} is {:.1f} MB; the viewer opens files up to {} MB", file_label(path),
                     static_cast<double>(bytes) / 1048576.0, kViewerSizeLimit / 1048576);
}

// Closes the descriptor on every way out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void append_picture(std::string& out, char32_t cp) {
  base::append_utf8(out, cp);
}

}  // namespace

std::string_view encoding_label(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return "UTF-8";
    case TextEncoding::Utf8Bom:
      return "UTF-8 BOM";
    case TextEncoding::Utf16Le:
      return "UTF-16 LE";
    case TextEncoding::Utf16Be:
      return "UTF-16 BE";
    case TextEncoding::Utf8Lossy:
      return "not valid UTF-8";
  }
  return "UTF-8";
}

base::Result<std::string> read_file_capped(int fd, std::uint64_t cap) {
  std::string buffer;
  struct stat st {};
  // Sized from the file's own length, so a regular file is read into one
  // allocation; the length may be stale, hence the loop and the cap.
  std::uint64_t guess = 64 * 1024;
  // The extra byte leaves room for the read that finds the end: a 100-byte file gets 101 bytes,
  // the first read fills 100 and the second returns 0 without growing the buffer.
  if (::fstat(fd, &st) == 0 && st.st_size >= 0)
    guess = std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size) + 1, cap);
  buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(guess, cap)));
  std::size_t used = 0;
  while (used < cap) {
    // As used is below cap here, growing always frees at least one byte. A full buffer would
    // otherwise ask read for 0 bytes, and the 0 it returns would look like the end of the file.
    if (used == buffer.size())
      buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(cap, buffer.size() * 2 + 1)));
    const ssize_t n = ::read(fd, buffer.data() + used, buffer.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::Result<std::string>::failure(os_error_line(errno), errno);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  buffer.resize(used);
  return buffer;
}

std::string decode_utf16(std::string_view bytes, bool little_endian) {
  std::string out;
  out.reserve(bytes.size());
  // An odd byte at the end is dropped, which also keeps unit() within the input.
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return little_endian ? static_cast<char32_t>(a | (b << 8))
                         : static_cast<char32_t>(b | (a << 8));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < units) {
        const char32_t low = unit(i + 1);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
          // 0x1F600.
          base::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
          ++i;
          continue;
        }
      }
      // Only the unpaired unit is replaced; the one after it is decoded on its own in the next
      // pass.
      base::append_utf8(out, base::kReplacementCharacter);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      base::append_utf8(out, base::kReplacementCharacter);
    } else {
      base::append_utf8(out, u);
    }
  }
  return out;
}

// The UTF-16 marks are tested before the search for zero bytes, because ASCII text in UTF-16 is
// full of them and would be refused as binary. Without a mark such text is refused. A zero byte
// beyond the first 8192 bytes does not count.
std::optional<std::pair<std::string, TextEncoding>> decode_text(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
    return std::pair{decode_utf16(bytes.substr(2), true), TextEncoding::Utf16Le};
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
    return std::pair{decode_utf16(bytes.substr(2), false), TextEncoding::Utf16Be};
  const std::string_view probe = bytes.substr(0, kBinaryProbeBytes);
  if (std::memchr(probe.data(), 0, probe.size()) != nullptr) return std::nullopt;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return std::pair{base::to_valid_utf8(bytes.substr(3)), TextEncoding::Utf8Bom};
  if (base::is_valid_utf8(bytes)) return std::pair{std::string(bytes), TextEncoding::Utf8};
  return std::pair{base::to_valid_utf8(bytes), TextEncoding::Utf8Lossy};
}

// "a\r\nb\n" gives "a", "b" and "", and an empty text gives one empty piece. The flag is set but
// never cleared, so the caller must start it at false.
std::vector<std::string> split_lines(std::string_view text, bool& crlf) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const void* hit = std::memchr(text.data() + start, '\n', text.size() - start);
    const std::size_t end =
        hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
    std::string_view piece = text.substr(start, end - start);
    if (!piece.empty() && piece.back() == '\r') {
      piece.remove_suffix(1);
      crlf = true;
    }
    out.emplace_back(piece);
    if (!hit) break;
    start = end + 1;
  }
  return out;
}

std::string display_line(std::string_view line) {
  std::string out;
  out.reserve(std::min(line.size(), kDisplayColumns * 4) + 4);
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.size();) {
    // Tested before the next character is added, so a line of exactly 2000 columns ends the loop
    // without the ellipsis. Tabs cannot overshoot, as 2000 is a multiple of 4.
    if (column >= kDisplayColumns) {
      out += "\xE2\x80\xA6";  // …
      break;
    }
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '\t') {
      // At column 5 this gives 3 spaces, up to column 8; at column 8 it gives a full 4.
      const std::size_t n = 4 - column % 4;
      out.append(n, ' ');
      column += n;
      ++i;
    } else if (c < 0x20) {
      // The pictures stand in code order from U+2400, so escape, 0x1B, becomes U+241B. Delete lies
      // outside that run and has its own branch below.
      append_picture(out, 0x2400 + c);
      ++column;
      ++i;
    } else if (c == 0x7F) {
      append_picture(out, 0x2421);
      ++column;
      ++i;
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++column;
      ++i;
    } else {
      const base::Utf8Char ch = base::decode_utf8_at(line, i);
      if (ch.valid)
        out.append(line.substr(i, ch.length));
      else
        base::append_utf8(out, base::kReplacementCharacter);
      // A code point counts as one column whatever its width on screen. Progress relies on length
      // being at least 1, for invalid bytes too.
      ++column;
      i += ch.length;
    }
  }
  return out;
}

std::string file_label(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  // The name is empty for "/" and for a path ending in a slash.
  if (name.empty() || name == "..") return shown(path);
  return shown(name);
}

std::string lines_text(const ViewerDocument& document, std::uint64_t a, std::uint64_t b) {
  const std::uint64_t count = document.lines.size();
  if (count == 0) return {};
  std::uint64_t lo = std::min(a, b);
  const std::uint64_t hi = std::min(std::max(a, b), count - 1);
  // Only the upper end is clamped: with 10 lines, 12 and 15 give lo 12 and hi 9, hence no text
  // rather than the last line.
  if (lo > hi) return {};
  std::string out;
  for (std::uint64_t i = lo; i <= hi; ++i) {
    if (i != lo) out.push_back('\n');
    out += document.lines[i];
  }
  return out;
}

// Bytes outside ASCII must match exactly. A line is listed once however often it matches, and the
// indices ascend.
std::vector<std::uint64_t> find_matches_ignore_case(const ViewerDocument& document,
                                                    std::string_view query) {
  std::vector<std::uint64_t> hits;
  if (query.empty()) return hits;
  auto eq = [](char x, char y) { return base::ascii_lower(x) == base::ascii_lower(y); };
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    const std::string& line = document.lines[i];
    if (std::search(line.begin(), line.end(), query.begin(), query.end(), eq) != line.end())
      hits.push_back(i);
  }
  return hits;
}

base::Result<ViewerDocument> open_for_viewing(const std::filesystem::path& path) {
  return open_for_viewing(path, fs::RemoteCheck{});
}

base::Result<ViewerDocument> open_for_viewing(const std::filesystem::path& path,
                                              const fs::RemoteCheck& is_remote) {
  using R = base::Result<ViewerDocument>;
  // A relative path is refused without being looked up. An empty check selects the overload that
  // takes none.
  const fs::LocalAnswer answer = !path.is_absolute() ? fs::LocalAnswer::NotLocal
                                 : is_remote         ? fs::local_path_answer(path, is_remote)
                                                     : fs::local_path_answer(path);
  // Settled before the stat and open below, which could hang on a network path that does not
  // answer.
  if (answer != fs::LocalAnswer::Local)
    return R::failure(
        fs::refusal_reason(answer, file_label(path))
            .value_or(fmt::format("{} is not on this computer (a network path, or a link to one)",
                                  file_label(path))));
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // Saved first, since building the message may change errno.
    const int e = errno;
    return R::failure(fmt::format("cannot read {}: {}", shown(path), os_error_line(e)), e);
  }
  if (S_ISDIR(st.st_mode)) return R::failure(fmt::format("{} is a folder", shown(path)));
  // A FIFO, socket or device would block the reading job or never end.
  if (!S_ISREG(st.st_mode))
    return R::failure(fmt::format("{} is not a regular file", file_label(path)));
  if (static_cast<std::uint64_t>(st.st_size) > kViewerSizeLimit)
    return R::failure(size_message(path, static_cast<std::uint64_t>(st.st_size)));
  Fd file;
  // Should a FIFO have taken the file's place, O_NONBLOCK lets the open return instead of waiting
  // for a writer; the fstat then refuses it.
  file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.fd < 0) {
    const int e = errno;
    return R::failure(fmt::format("cannot read {}: {}", shown(path), os_error_line(e)), e);
  }
  // The path may have been replaced by something else since the stat.
  struct stat opened {};
  if (::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode))
    return R::failure(fmt::format("{} is not a regular file", file_label(path)));
  auto bytes = read_file_capped(file.fd, kViewerReadCap);
  if (!bytes.ok())
    return R::failure(fmt::format("cannot read {}: {}", shown(path), bytes.error()),
                      bytes.os_error());
  std::string data = std::move(bytes).value();
  // The file may have grown since the stat. The read cap is one byte above the limit, so 8388609
  // bytes read prove it too large.
  if (data.size() > kViewerSizeLimit) return R::failure(size_message(path, data.size()));
  auto decoded = decode_text(data);
  if (!decoded) return R::failure(fmt::format("{} looks like a binary file", file_label(path)));
  ViewerDocument doc;
  doc.size = data.size();
  // Swapping with a temporary frees the memory, which clear() need not do, so the raw bytes are
  // gone before the lines are built. The decoded text is a copy and does not point into them.
  std::string().swap(data);
  doc.lines = split_lines(decoded->first, doc.crlf);
  std::string().swap(decoded->first);
  // A final line feed ends the last line and starts no new one: "a\n" has one line. The size test
  // keeps the single empty line of an empty file.
  if (doc.lines.size() >= 2 && doc.lines.back().empty()) doc.lines.pop_back();
  doc.display_lines.reserve(doc.lines.size());
  for (const std::string& line : doc.lines) doc.display_lines.push_back(display_line(line));
  doc.syntax = syntax_name(syntax_for_path(
      path, doc.lines.empty() ? std::nullopt : std::optional<std::string_view>(doc.lines.front())));
  doc.path = path;
  // Taken from the stat before the read, so a write during the read leaves a time that differs
  // from the file's new one.
  doc.modified = FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  doc.encoding = decoded->second;
  return doc;
}

// The time stays unset and the encoding and syntax keep their defaults; size is that of the text,
// not of a file.
ViewerDocument document_from_text(std::filesystem::path path, std::string_view text) {
  ViewerDocument doc;
  doc.path = std::move(path);
  doc.size = text.size();
  doc.lines = split_lines(text, doc.crlf);
  if (doc.lines.size() >= 2 && doc.lines.back().empty()) doc.lines.pop_back();
  doc.display_lines.reserve(doc.lines.size());
  for (const auto& l : doc.lines) doc.display_lines.push_back(display_line(l));
  return doc;
}

}  // namespace brisklane::viewer
