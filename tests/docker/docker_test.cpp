/*
 * Exercises the docker wrapper in two layers. The first tests feed plain strings to the id check,
 * the listing parser, the sort, the error condenser and the argument builders, with no process
 * started. The FakeDocker tests then run small shell scripts in place of docker; each script saves
 * its arguments to a file, so a test can compare what was really passed. The last test uses
 * whatever docker the machine has and skips itself unless its engine is down.
 */
#include "docker/docker.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace brisklane::docker {
namespace {

namespace stdfs = std::filesystem;

const std::string kId(64, 'a');
std::string id(char c) {
  return std::string(64, c);
}

// An id becomes a docker argument, so it may hold nothing but hex digits of either case. A leading
// dash as in "-rm" would read as an option, and "0x1f" fails on its x. The refused text is
// repeated in the error.
TEST(ContainerIds, OneToSixtyFourHexDigits) {
  struct Case {
    std::string id;
    bool ok;
  } cases[] = {{"a", true},          {kId, true},        {std::string(65, 'a'), false},
               {"ABCDEF0123", true}, {"abcdefg", false}, {"ab cd", false},
               {"ab;cd", false},     {"", false},        {"-rm", false},
               {"0x1f", false}};
  for (const Case& c : cases) {
    const auto got = check_container_id(c.id);
    EXPECT_EQ(got.ok(), c.ok) << c.id;
    if (!c.ok) {
      EXPECT_EQ(got.error(), "not a container id: " + c.id);
    }
  }
}

TEST(ContainerListing, LinesFieldsAndSkips) {
  EXPECT_TRUE(parse_container_lines("").empty());
  EXPECT_TRUE(parse_container_lines("\n\n").empty());
  // A line counts when it has a valid id and at least five tab-separated fields. The sixth may be
  // absent or empty, and anything after it is dropped, so "extra" in the fourth line vanishes.
  // Skipped lines don't end the parse, and the last one needs no newline.
  const std::string text =
      id('1') + "\tweb\tnginx:1\trunning\tUp 3 hours\t0.0.0.0:80->80/tcp\n" + id('2') +
      "\tdb\tpostgres\texited\tExited (0) 3 days ago\n" +          // five fields
      id('3') + "\tfour\tfields\tonly\n" +                         // skipped
      id('4') + "\tseven\timg\tcreated\tCreated\t\textra\n" +      // sixth empty
      "not-an-id\tx\ty\trunning\tUp\t\n" +                         // skipped
      id('5') + "\tcr\timg\tpaused\tUp (Paused)\t\r\r\n" +         // CRs dropped
      "\t\t\t\t\n" +                                               // empty id
      id('6') + "\tweb$(touch X)\timg `id`\trunning\tUp %s {}\t";  // last, no LF
  const std::vector<Container> got = parse_container_lines(text);
  const std::vector<Container> want = {
      {id('1'), "web", "nginx:1", "running", "Up 3 hours", "0.0.0.0:80->80/tcp"},
      {id('2'), "db", "postgres", "exited", "Exited (0) 3 days ago", ""},
      {id('4'), "seven", "img", "created", "Created", ""},
      {id('5'), "cr", "img", "paused", "Up (Paused)", ""},
      {id('6'), "web$(touch X)", "img `id`", "running", "Up %s {}", ""},
  };
  EXPECT_EQ(got, want);
  // One at a time, the same.
  ContainerLines lines(text);
  // The pull-style reader skips bad lines inside a single call, so five calls give the five wanted
  // containers and the next one comes back empty.
  for (const Container& c : want) EXPECT_EQ(next_container(lines), c);
  EXPECT_FALSE(next_container(lines));
}

TEST(ContainerListing, RunningFirstThenByNameBytes) {
  std::vector<Container> list = {
      {id('1'), "web-1", "", "exited", "", ""}, {id('2'), "web", "", "exited", "", ""},
      {id('3'), "b", "", "running", "", ""},    {id('4'), "Web", "", "exited", "", ""},
      {id('5'), "a", "", "Running", "", ""},    {id('6'), "b", "", "running", "", ""},
      {id('7'), "c", "", "running ", "", ""},
  };
  // Names compare as raw bytes, so "Web" sorts before "a" because capitals have lower values, and
  // "web" comes before "web-1" as its prefix. The sort must be stable, or the two running "b"
  // entries could swap.
  sort_containers(list);
  std::vector<std::string> order;
  for (const Container& c : list) order.push_back(c.id.substr(0, 1));
  // Two running "b" keep docker's order; "Running" and "running " are not running.
  EXPECT_EQ(order, (std::vector<std::string>{"3", "6", "4", "5", "7", "2", "1"}));
}

// Engine-down wording is matched without regard to case and anywhere in the text, and a fixed
// message replaces it. Otherwise the first three non-blank lines are trimmed, Unicode spaces
// included, and joined by single spaces: "one", "two" and "three" survive while "four" and "five"
// are cut. Text with nothing left gives "docker failed".
TEST(DockerErrors, OneLineForTheUser) {
  struct Case {
    std::string stderr_text, want;
  } cases[] = {
      {"Cannot connect to the Docker daemon at unix:///var/run/docker.sock. Is the docker daemon "
       "running?\n",
       std::string(kEngineDown)},
      {"error: CANNOT CONNECT TO THE DOCKER DAEMON", std::string(kEngineDown)},
      {"failed to connect to the docker API at npipe", std::string(kEngineDown)},
      {"open //./pipe/dockerDesktopLinuxEngine: missing", std::string(kEngineDown)},
      {"x\nIs the Docker daemon running?", std::string(kEngineDown)},
      {"  one \n\n\ttwo\r\n \nthree\nfour\nfive\n", "one two three"},
      {"\xC2\xA0no such container\xE3\x80\x80\n", "no such container"},
      {"", "docker failed"},
      {" \n\t\r\n", "docker failed"},
      {"Error: No such container: abc", "Error: No such container: abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(docker_error_message(c.stderr_text), c.want);
}

TEST(DockerTabs, ArgumentLists) {
  // The lists leave out the program name, and the id stays an element of its own instead of being
  // pasted into the shell text. That text prefers bash and falls back to sh for images without it.
  EXPECT_EQ(container_shell_command(kId).value(),
            (std::vector<std::string>{
                "exec", "-it", kId, "sh", "-c",
                "if command -v bash >/dev/null 2>&1; then exec bash; else exec sh; fi"}));
  EXPECT_EQ(container_logs_command("ABC").value(),
            (std::vector<std::string>{"logs", "--follow", "--tail", "500", "ABC"}));
  EXPECT_EQ(container_shell_command("ab;rm").error(), "not a container id: ab;rm");
  EXPECT_EQ(container_logs_command("--help").error(), "not a container id: --help");
}

// Fake docker programs in a folder of their own; each records its arguments.
class FakeDocker : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place and returns the same buffer, so the template has to be a
    // writable string that is still alive when dir_ copies it.
    std::string tmpl = (stdfs::temp_directory_path() / "brisklane-docker-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
  }
  void TearDown() override { stdfs::remove_all(dir_); }

  // Writes an executable script that first saves its arguments, one per line, then runs body. The
  // args file sits in dir_ wherever the script itself goes, and each run truncates it, so args()
  // shows the latest call only.
  stdfs::path script(const std::string& body, const std::string& name = "docker",
                     const stdfs::path& in = {}) {
    const stdfs::path folder = in.empty() ? dir_ : in;
    stdfs::create_directories(folder);
    const stdfs::path p = folder / name;
    // The temporary stream closes at the end of this statement. The script is therefore complete
    // on disk, and no longer open for writing, before anything tries to execute it.
    std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir_ / "args").string() << "'\n"
                     << body << "\n";
    stdfs::permissions(p, stdfs::perms::owner_all);
    return p;
  }
  std::string args() const {
    std::ifstream in(dir_ / "args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  stdfs::path dir_;
};

TEST_F(FakeDocker, FoundOnlyAsAnExecutableFileInAnAbsoluteFolder) {
  script("", "docker", dir_ / "rel");
  stdfs::create_directories(dir_ / "folder" / "docker");
  stdfs::create_directories(dir_ / "plain");
  std::ofstream(dir_ / "plain" / "docker") << "#!/bin/sh\n";  // not executable
  const stdfs::path real = script("", "docker", dir_ / "abs");
  stdfs::create_directories(dir_ / "link");
  stdfs::create_symlink(real, dir_ / "link" / "docker");
  // From here "rel" names a folder that really holds a runnable docker, so its refusal below comes
  // from the path being relative and not from a missing file.
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  const std::string d = dir_.string();
  // The search passes over a relative entry, an empty entry, a directory called docker and a file
  // without execute permission before it reaches abs. The slash ending that entry must not be
  // doubled in the result.
  EXPECT_EQ(find_docker("rel::" + d + "/folder:" + d + "/plain:" + d + "/abs/"), real.string());
  // A symlink to an executable is accepted and returned under its own path, not its target's.
  EXPECT_EQ(find_docker(d + "/link:" + d + "/abs"), dir_ / "link" / "docker");
  EXPECT_FALSE(find_docker("rel:" + d + "/folder"));
  EXPECT_FALSE(find_docker(""));
  EXPECT_FALSE(find_docker(std::nullopt));
  // Leaves the temporary folder before TearDown deletes it, so later tests don't inherit a working
  // directory that is gone.
  ASSERT_EQ(::chdir("/"), 0);
}

TEST_F(FakeDocker, ListingArgumentsOutputAndFailures) {
  // The exited container is listed first so that the sort has something to do. Its name holds a
  // command substitution that would create the file X if a shell ever expanded it; the check for X
  // at the end of this part shows that none did.
  const std::string listing = id('1') + "\tweb$(touch " + (dir_ / "X").string() +
                              ")\timg\texited\tExited (0) 3 days ago\t\n" + id('2') +
                              "\tapi\timg\trunning\tUp 2 minutes\t0.0.0.0:8080->80/tcp\n";
  std::ofstream(dir_ / "listing") << listing;
  const stdfs::path docker = script("cat '" + (dir_ / "listing").string() + "'");
  auto got = list_containers_job(docker);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(args(), "ps\n-a\n--no-trunc\n--format\n" + std::string(kListFormat) + "\n");
  ASSERT_EQ(got.value().size(), 2u);
  EXPECT_EQ(got.value()[0].name, "api");
  EXPECT_EQ(got.value()[1].name, "web$(touch " + (dir_ / "X").string() + ")");
  EXPECT_FALSE(stdfs::exists(dir_ / "X"));

  struct Case {
    std::string body, error;
  } cases[] = {
      {"echo 'Cannot connect to the Docker daemon at unix:///var/run/docker.sock. Is the docker "
       "daemon running?' >&2; exit 1",
       std::string(kEngineDown)},
      {"echo 'unknown flag' >&2; echo 'See --help' >&2; exit 125", "unknown flag See --help"},
      {"exit 1", "docker failed"},
      {"kill -KILL $$", "docker failed"},  // no exit code: not a success
  };
  for (const Case& c : cases) {
    const stdfs::path failing = script(c.body);
    auto bad = list_containers(failing);
    ASSERT_FALSE(bad.ok()) << c.body;
    EXPECT_EQ(bad.error(), c.error);
  }
  // A program that can't be started gets a different message from one that ran and failed, with
  // the system's cause appended.
  EXPECT_EQ(list_containers(dir_ / "missing").error(),
            "could not run docker: No such file or directory");
}

TEST_F(FakeDocker, StartStopAndRefusals) {
  const stdfs::path docker = script("exit 0");
  // The flag picks the action: true sends "start", false sends "stop".
  EXPECT_TRUE(docker_job(docker, kId, true).ok());
  EXPECT_EQ(args(), "start\n" + kId + "\n");
  EXPECT_TRUE(docker_job(docker, "ABC", false).ok());
  EXPECT_EQ(args(), "stop\nABC\n");

  // Refused before anything runs.
  stdfs::remove(dir_ / "args");
  EXPECT_EQ(docker_job(docker, "abc;touch x", true).error(), "not a container id: abc;touch x");
  EXPECT_EQ(start_stop_container(docker, "rm", kId).error(), "not a container action: rm");
  EXPECT_FALSE(stdfs::exists(dir_ / "args"));

  const stdfs::path failing =
      script("echo 'Error response from daemon: No such container' >&2; exit 1");
  EXPECT_EQ(docker_job(failing, kId, false).error(),
            "Error response from daemon: No such container");
}

TEST_F(FakeDocker, SilentDockerIsKilledAtItsTimeOut) {
  // The sleep is a background child of the script, and wait keeps the script alive beside it.
  // Killing only the script would leave the sleep running, so its pid is saved for the check
  // below.
  const stdfs::path docker = script("sleep 30 & echo $! > '" + (dir_ / "pid").string() + "'; wait");
  const auto start = std::chrono::steady_clock::now();
  auto got = run_docker(docker, {"ps", "-a"}, 1);
  // Four seconds leaves slack over the 1 s limit yet stays far below the 30 s sleep, so waiting
  // for the child to finish by itself would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "docker ps gave no answer within 1 s");
  std::int32_t pid = 0;
  std::ifstream(dir_ / "pid") >> pid;
  ASSERT_GT(pid, 0);
  bool gone = false;
  // Polls for about two seconds at most, 200 rounds of 10 ms, since the process may take a moment
  // to disappear.
  for (int i = 0; i < 200 && !gone; ++i) {
    // Signal 0 only tests whether the pid exists, and it still succeeds for a killed process that
    // nobody has reaped. State Z in /proc marks such a zombie, which counts as gone.
    gone = ::kill(pid, 0) != 0 || [&] {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string text;
      std::getline(stat, text);
      return text.find(") Z ") != std::string::npos;
    }();
    if (!gone) ::usleep(10000);
  }
  EXPECT_TRUE(gone);
}

TEST(RealDocker, EngineNotRunning) {
  const auto docker = find_docker();
  if (!docker) GTEST_SKIP() << "no docker command on PATH";
  auto got = list_containers(*docker);
  if (got.ok()) GTEST_SKIP() << "a Docker engine answers here";
  if (got.error() != kEngineDown) GTEST_SKIP() << "docker failed otherwise: " << got.error();
  EXPECT_EQ(got.error(), kEngineDown);
}

}  // namespace
}  // namespace brisklane::docker
