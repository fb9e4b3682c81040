/*
 * Follows a file from disk to what the viewer shows: opening or refusing it, reading up to a cap,
 * decoding, splitting into lines, making display lines, then searching, copying and labelling. The
 * opening tests work on real files, links, pipes and sockets in a fresh folder, while the later
 * ones hand byte strings straight to the single steps. Most are tables of input and exact outcome,
 * and refusal messages are compared whole, so changing a message's wording means changing its row
 * here.
 */
#include "viewer/document.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brisklane::viewer {
namespace {

namespace stdfs = std::filesystem;

// Owns a uniquely named folder for one test and removes it with all its contents at the end, even
// when an ASSERT leaves the test early.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (stdfs::temp_directory_path() / "viewer-doc-XXXXXX").string();
    // mkdtemp writes the chosen name over the X letters, so it needs a buffer it may change.
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    stdfs::remove_all(path_, ec);
  }
  // Takes a view with a length, so contents may hold zero bytes, and writes in binary mode so that
  // they land unchanged.
  stdfs::path write(const std::string& name, std::string_view bytes) const {
    stdfs::path p = path_ / name;
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  const stdfs::path& path() const { return path_; }

 private:
  stdfs::path path_;
};

// Folds both outcomes into one string, so a file that opens when it should be refused shows up as
// "(opened)" in the failed comparison.
std::string error_of(const base::Result<ViewerDocument>& r) {
  return r.ok() ? std::string("(opened)") : r.error();
}

TEST(OpenForViewing, DecodesSplitsAndDescribesRealFiles) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    TextEncoding encoding;
    bool crlf;
  };
  // A final line break ends the last line instead of starting another, so "a\r\nb\r\n" gives two
  // lines, yet an empty file still gives one empty line. A lone CR at the end is stripped and sets
  // crlf, while one inside a line stays in it. Strings with embedded zeros carry an explicit
  // length, because a plain literal would stop at the first zero.
  const std::vector<Case> cases = {
      {"empty.txt", "", {""}, TextEncoding::Utf8, false},
      {"bom16.txt", "\xFF\xFE", {""}, TextEncoding::Utf16Le, false},
      {"ff.txt", "\xFF", {"\xEF\xBF\xBD"}, TextEncoding::Utf8Lossy, false},
      {"crlf.txt", "a\r\nb\r\n", {"a", "b"}, TextEncoding::Utf8, true},
      {"lf.txt", "a\nb", {"a", "b"}, TextEncoding::Utf8, false},
      {"lf-only.txt", "\n", {""}, TextEncoding::Utf8, false},
      {"cr-only.txt", "\r", {""}, TextEncoding::Utf8, true},
      {"inner-cr.txt", "a\rb", {"a\rb"}, TextEncoding::Utf8, false},
      {"utf16be.txt",
       std::string("\xFE\xFF\x00h\x00i\x00\n", 8),
       {"hi"},
       TextEncoding::Utf16Be,
       false},
      {"bom8.txt", "\xEF\xBB\xBFok\xC3", {"ok\xEF\xBF\xBD"}, TextEncoding::Utf8Bom, false},
      // A zero only after the probe does not make the file binary.
      {"late-zero.bin",
       std::string(8192, 'a') + std::string(1, '\0'),
       {std::string(8192, 'a') + std::string(1, '\0')},
       TextEncoding::Utf8,
       false},
  };
  for (const Case& c : cases) {
    const stdfs::path p = dir.write(c.name, c.bytes);
    auto r = open_for_viewing(p);
    ASSERT_TRUE(r.ok()) << c.name << ": " << error_of(r);
    const ViewerDocument& d = r.value();
    EXPECT_EQ(d.lines, c.lines) << c.name;
    // The two lists run in parallel: index i is the same line in both.
    EXPECT_EQ(d.display_lines.size(), d.lines.size()) << c.name;
    EXPECT_EQ(d.encoding, c.encoding) << c.name;
    EXPECT_EQ(d.crlf, c.crlf) << c.name;
    // The size counts the bytes on disk, marks included: bom16.txt has size 2 though its only line
    // is empty.
    EXPECT_EQ(d.size, c.bytes.size()) << c.name;
    EXPECT_EQ(d.path, p) << c.name;
    EXPECT_TRUE(d.modified.has_value()) << c.name;
    EXPECT_EQ(d.syntax, "Plain Text") << c.name;
  }
  // A CR kept inside a line shows as its picture.
  EXPECT_EQ(open_for_viewing(dir.path() / "inner-cr.txt").value().display_lines[0],
            "a\xE2\x90\x8D"
            "b");
}

TEST(OpenForViewing, ChoosesTheSyntaxAndFollowsLinks) {
  TempDir dir;
  const stdfs::path p = dir.write("main.cpp", "int main() {}\n");
  stdfs::create_symlink(p, dir.path() / "link.cpp");
  for (const stdfs::path& q : {p, dir.path() / "link.cpp"}) {
    auto r = open_for_viewing(q);
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_NE(r.value().syntax, "Plain Text");
    EXPECT_EQ(r.value().path, q);  // as asked for, not resolved
  }
}

TEST(OpenForViewing, RefusesWithItsTexts) {
  TempDir dir;
  const std::string d = dir.path().string();
  // The limit itself is allowed, and one byte more is refused. That extra byte vanishes in
  // rounding, hence "8.0 MB" in the message. The ten.txt row fixes the unit: 10,485,760 /
  // 1,048,576 is 10.0.
  dir.write("exact.txt", std::string(kViewerSizeLimit, 'x'));
  dir.write("over.txt", std::string(kViewerSizeLimit + 1, 'x'));
  dir.write("ten.txt", std::string(10'485'760, 'x'));
  // The zero sits at index 8191, the last of the first 8,192 bytes. The late-zero.bin case above
  // has its zero at index 8192 and opens.
  dir.write("zero.bin", std::string(8191, 'a') + std::string(1, '\0'));
  stdfs::create_directory(dir.path() / "sub");
  // A plain open of a FIFO for reading blocks until a writer comes, and none ever does here, so
  // the refusal has to come without such a wait.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  stdfs::create_symlink(dir.path() / "fifo", dir.path() / "to-fifo");
  // The contents are fine; the byte 0xFF in the name is what gets it refused.
  dir.write("bad\xFFname.txt", "text\n");
  stdfs::create_symlink(dir.path() / "loop.txt", dir.path() / "loop.txt");
  // A bound socket leaves a socket file behind.
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock = d + "/sock";
  // sun_path is a fixed array, and strictly less leaves room for the closing zero that the copy
  // below includes.
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  EXPECT_TRUE(open_for_viewing(dir.path() / "exact.txt").ok());
  // Most messages name only the last part of the path, but the folder and "cannot read" ones give
  // it in full. A relative path gets the same text as a network one.
  const std::vector<std::pair<stdfs::path, std::string>> cases = {
      {dir.path() / "over.txt", "over.txt is 8.0 MB; the viewer opens files up to 8 MB"},
      {dir.path() / "ten.txt", "ten.txt is 10.0 MB; the viewer opens files up to 8 MB"},
      {dir.path() / "zero.bin", "zero.bin looks like a binary file"},
      {dir.path() / "sub", d + "/sub is a folder"},
      {dir.path() / "missing.txt",
       "cannot read " + d + "/missing.txt: No such file or directory (os error 2)"},
      {dir.path() / "fifo", "fifo is not a regular file"},
      {dir.path() / "to-fifo", "to-fifo is not a regular file"},
      {dir.path() / "sock", "sock is not a regular file"},
      {"/dev/zero", "zero is not a regular file"},
      {"relative.txt", "relative.txt is not on this computer (a network path, or a link to one)"},
      // Refused too, each with its own reason.
      {dir.path() / "bad\xFFname.txt", "bad\uFFFDname.txt: the name is not valid text"},
      {dir.path() / "loop.txt", "loop.txt: a link that leads back to itself"},
  };
  for (const auto& [path, text] : cases) EXPECT_EQ(error_of(open_for_viewing(path)), text) << path;
  ::close(s);

  // A file on a file system the seam calls remote is refused before any read.
  const auto remote = [](const stdfs::path&, std::uint64_t) { return true; };
  // The same file opened with the default check above, so only the predicate can cause this
  // refusal.
  EXPECT_EQ(error_of(open_for_viewing(dir.path() / "exact.txt", remote)),
            "exact.txt is not on this computer (a network path, or a link to one)");
}

TEST(OpenForViewing, UnreadableFileGivesTheSystemText) {
  TempDir dir;
  // Mode 0 takes away all access to the file, while 0755 lets another user pass through the
  // folder, which mkdtemp made private to its owner. The denial then comes from the file itself.
  const stdfs::path p = dir.write("secret.txt", "x");
  ::chmod(p.c_str(), 0);
  ::chmod(dir.path().c_str(), 0755);
  // Root reads anything; the check runs as nobody in a child.
  int fds[2];
  // The child has its own copy of memory, so its result must come back through a pipe to be
  // checked in the parent.
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    // Only root needs to change user. If that fails the child leaves without writing, the parent
    // reads an empty text, and the comparison fails.
    if (::getuid() == 0 && ::setuid(65534) != 0) ::_exit(2);
    const std::string text = error_of(open_for_viewing(p));
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent has closed its own write end, so read returns 0 once the child exits; with that end
  // open the loop would never finish.
  std::string got;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(got, "cannot read " + p.string() + ": Permission denied (os error 13)");
}

TEST(ReadFileCapped, StopsAtTheCap) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "0123456789", 10), 10);
  ::close(fds[1]);
  // Ten bytes are waiting and the cap is six. Reaching the cap is a success with the first six
  // bytes, not an error.
  auto r = read_file_capped(fds[0], 6);
  ::close(fds[0]);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), "012345");
}

TEST(DecodeText, MarksBinaryAndReplacements) {
  struct Case {
    std::string bytes;
    // Empty means the bytes were judged binary; the encoding in such a row is not compared.
    std::optional<std::string> text;
    TextEncoding encoding;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // E2 82 is a good start of a three-byte character, so it earns one mark when 'A' cuts it off. F0
  // cannot be followed by 80, so F0 and each 80 earn one apiece, three in all. In UTF-16, the
  // units D83D and DE00 join as 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
  const std::vector<Case> cases = {
      // One replacement per maximal ill-formed subpart.
      {"\xE2\x82"
       "A",
       fffd + "A", TextEncoding::Utf8Lossy},
      {"\xF0\x80\x80", fffd + fffd + fffd, TextEncoding::Utf8Lossy},
      {"\xC0\xAF", fffd + fffd, TextEncoding::Utf8Lossy},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd, TextEncoding::Utf8Lossy},
      {"\xED\xA0\x80", fffd + fffd + fffd, TextEncoding::Utf8Lossy},
      {"\xF0\x9F\x98", fffd, TextEncoding::Utf8Lossy},
      {"caf\xC3\xA9", "caf\xC3\xA9", TextEncoding::Utf8},
      // UTF-16: a lone high surrogate, then a letter decoded afresh.
      {std::string("\xFF\xFE\x00\xD8\x41\x00", 6), fffd + "A", TextEncoding::Utf16Le},
      // A pair, and an odd last byte ignored.
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE\x41", 7), "\xF0\x9F\x98\x80", TextEncoding::Utf16Le},
      {std::string("\xFE\xFF\xDC\x00\x00\x42", 6), fffd + "B", TextEncoding::Utf16Be},
      // UTF-16 marks skip the zero test; without one a zero is binary.
      {std::string("\xFF\xFE\x41\x00", 4), "A", TextEncoding::Utf16Le},
      {std::string("A\0", 2), std::nullopt, TextEncoding::Utf8},
      {std::string(8191, 'a') + std::string(1, '\0'), std::nullopt, TextEncoding::Utf8},
  };
  for (const Case& c : cases) {
    auto got = decode_text(c.bytes);
    ASSERT_EQ(got.has_value(), c.text.has_value()) << testing::PrintToString(c.bytes);
    if (!got) continue;
    EXPECT_EQ(got->first, *c.text) << testing::PrintToString(c.bytes);
    EXPECT_EQ(got->second, c.encoding) << testing::PrintToString(c.bytes);
  }
}

TEST(DisplayLine, ExpandsTabsShowsControlsAndCaps) {
  const std::string ellipsis = "\xE2\x80\xA6";
  struct Case {
    std::string line, shown;
  };
  // Tabs stop at every fourth column: after "a" a tab adds three spaces, after "abcd" a full four.
  // A control character shows as U+2400 plus its code, so 0x1B becomes U+241B, and 0x7F has its
  // own picture, U+2421. The ellipsis comes on top of the 2,000 columns and appears only when
  // something was cut.
  const std::vector<Case> cases = {
      {"a\tb", "a   b"},
      {"\t", "    "},
      {"abcd\tx", "abcd    x"},
      {"\x01", "\xE2\x90\x81"},
      {std::string(1, '\0'), "\xE2\x90\x80"},
      {"\x1B", "\xE2\x90\x9B"},
      {"\x7F", "\xE2\x90\xA1"},
      {std::string(2000, 'x'), std::string(2000, 'x')},
      {std::string(2001, 'x'), std::string(2000, 'x') + ellipsis},
      // A tab at column 1,998 fills to 2,000; the rest is cut.
      {std::string(1998, 'x') + "\tyz", std::string(1998, 'x') + "  " + ellipsis},
      // Wide and multi-byte characters count one column each.
      {std::string(1999, 'x') + "\xE4\xB8\xAD\xE4\xB8\xAD",
       std::string(1999, 'x') + "\xE4\xB8\xAD" + ellipsis},
  };
  for (const Case& c : cases) EXPECT_EQ(display_line(c.line), c.shown) << c.line.size();
}

TEST(ViewerDocumentOps, SplitsCopiesFindsAndLabels) {
  bool crlf = false;
  // One CRLF is enough to set the flag, even when other lines end in a bare LF. Unlike a whole
  // document, the split keeps the empty piece after the last break.
  EXPECT_EQ(split_lines("a\r\nb\n", crlf), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_TRUE(crlf);
  crlf = false;
  EXPECT_EQ(split_lines("x", crlf), (std::vector<std::string>{"x"}));
  EXPECT_FALSE(crlf);

  ViewerDocument d = document_from_text("/t/f.txt", "l0\nl1\nHello\nl3\nl4\n");
  ASSERT_EQ(d.lines.size(), 5u);
  // Both ends are included and may come in either order. An end past the last line is cut back to
  // it, while a start past it gives an empty text. No line break follows the last line.
  EXPECT_EQ(lines_text(d, 4, 2), lines_text(d, 2, 4));
  EXPECT_EQ(lines_text(d, 2, 4), "Hello\nl3\nl4");
  EXPECT_EQ(lines_text(d, 3, 100), "l3\nl4");
  EXPECT_EQ(lines_text(d, 7, 9), "");
  EXPECT_EQ(lines_text(ViewerDocument{}, 0, 0), "");

  // The results are line indices from 0, one per line however often it matches: "Hello" holds two
  // l's but 2 appears once.
  EXPECT_EQ(find_matches_ignore_case(d, "hELLO"), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(find_matches_ignore_case(d, "L"), (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(find_matches_ignore_case(d, "").empty());
  // Only ASCII letters ignore case. "T" finds "t", but a small accented letter does not find its
  // capital.
  ViewerDocument accents = document_from_text("/t/a.txt", "\xC3\x89t\xC3\xA9");  // Été
  EXPECT_TRUE(find_matches_ignore_case(accents, "\xC3\xA9t").empty());
  EXPECT_EQ(find_matches_ignore_case(accents, "T\xC3\xA9").size(), 1u);

  // A path without a usable last name, such as "/" or one ending in "..", is shown whole.
  EXPECT_EQ(file_label("/a/b.txt"), "b.txt");
  EXPECT_EQ(file_label("/"), "/");
  EXPECT_EQ(file_label("/a/.."), "/a/..");
  EXPECT_EQ(file_label("/a/b\xFF"), "b\xEF\xBF\xBD");
  EXPECT_EQ(encoding_label(TextEncoding::Utf8Lossy), "not valid UTF-8");
  EXPECT_EQ(encoding_label(TextEncoding::Utf16Be), "UTF-16 BE");
}

}  // namespace
}  // namespace brisklane::viewer
