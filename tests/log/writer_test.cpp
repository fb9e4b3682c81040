#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../fs/temp_dir.hpp"
#include "log/log.hpp"
#include "log/setup.hpp"

namespace brisklane::log {
namespace {

namespace fs = std::filesystem;

class Writer : public brisklane::fs::test::TempDirTest {
 protected:
  void TearDown() override {
    install(Config{});  // back to stdout before the file goes
    TempDirTest::TearDown();
  }
  static std::vector<std::string> lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

TEST_F(Writer, TwoStartsAppendToOneFile) {
  const fs::path file = dir_ / "brisklane.log";
  Config c;
  c.file = file.string();
  ASSERT_EQ(install(c), Destination::File);
  startup_event("0.2.1");
  info("brisklane::test", "first run {}", 1);
  ASSERT_EQ(install(c), Destination::File);  // a second start reopens and appends
  startup_event("0.2.1");

  const auto got = lines(file);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NE(got[0].find(" INFO brisklane: Brisklane starting — made by the Brisklane developers "
                        "version=0.2.1"),
            std::string::npos)
      << got[0];
  EXPECT_NE(got[1].find("brisklane::test: first run 1"), std::string::npos);
  EXPECT_NE(got[2].find("Brisklane starting"), std::string::npos);
  for (const auto& l : got) EXPECT_EQ(l.find('\x1b'), std::string::npos) << "colour in file";
  // ISO time first, e.g. 2026-01-02T03:04:05.123456Z
  ASSERT_GE(got[0].size(), 27u);
  EXPECT_EQ(got[0][10], 'T');
  EXPECT_EQ(got[0][26], 'Z');
}

TEST_F(Writer, UnopenableFileFallsBackToStdout) {
  Config c;
  c.file = (dir_ / "missing-folder" / "x.log").string();
  EXPECT_EQ(install(c), Destination::Stdout);
  EXPECT_FALSE(fs::exists(dir_ / "missing-folder"));
  c.file = "";
  EXPECT_EQ(install(c), Destination::Stdout);
  c.file = std::nullopt;
  EXPECT_EQ(install(c), Destination::Stdout);
}

TEST_F(Writer, FilterAppliesAndControlCharactersAreEscaped) {
  const fs::path file = dir_ / "f.log";
  Config c;
  c.file = file.string();
  c.filter = Filter(*parse_directives("warn,brisklane::chatty=debug"));
  install(c);
  info("brisklane::quiet", "dropped");
  debug("brisklane::chatty::sub", "kept");
  write(Level::warn, "brisklane::x", "a\nforged line\x1b[31m", {{"path", "has space"}});
  const auto got = lines(file);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].find("DEBUG brisklane::chatty::sub: kept"), std::string::npos);
  EXPECT_NE(got[1].find(R"(a\nforged line\x1b[31m path="has space")"), std::string::npos) << got[1];
}

// A value cannot end its quotes early, and C1 controls written as UTF-8 are
// escaped like the others; other text, multi-byte included, stays as it is.
TEST_F(Writer, FieldsCannotBeForged) {
  const fs::path file = dir_ / "q.log";
  Config c;
  c.file = file.string();
  install(c);
  write(Level::warn, "brisklane::x",
        "csi \xc2\x9b"
        "31m caf\xc3\xa9 \xe2\x82\xac",
        {{"path", "a\" forged=\"b"}, {"dir", "C:\\x y\\"}, {"plain", "C:\\x"}});
  const auto got = lines(file);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("brisklane::x: csi \\u009b31m caf\xc3\xa9 \xe2\x82\xac "
                        R"(path="a\" forged=\"b" dir="C:\\x y\\" plain=C:\x)"),
            std::string::npos)
      << got[0];
}

TEST_F(Writer, ConcurrentEventsStayWhole) {
  const fs::path file = dir_ / "t.log";
  Config c;
  c.file = file.string();
  install(c);
  const std::string payload(300, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) info("brisklane::t", "{} {} {}", t, i, payload);
    });
  for (auto& th : threads) th.join();
  const auto got = lines(file);
  ASSERT_EQ(got.size(), 1600u);
  for (const auto& l : got) {
    EXPECT_NE(l.find(" INFO brisklane::t: "), std::string::npos);
    EXPECT_EQ(l.substr(l.size() - payload.size()), payload);
  }
}

}  // namespace
}  // namespace brisklane::log
