// gitdump end to end: the safety of every operation against a repository
// whose configuration, hooks and environment try to make git run programs.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "git_fixture.hpp"
#include "system/run_process.hpp"

namespace brisklane::git {
namespace {

using json = nlohmann::json;
using test::RepoTest;
namespace stdfs = std::filesystem;

// The tests start the built program as a process of its own, so what they set in its environment
// leaves the test process untouched.
const stdfs::path kGitdump = stdfs::path(BRISKLANE_BINARY_DIR) / "tools" / "gitdump";

// The code stays -1 when the program could not be run or gave no exit code, which matches none of
// the codes the tests expect. Output that is not JSON leaves a discarded value in out.
struct Dump {
  int code = -1;
  json out;
  std::string err;
};

class GitdumpTest : public RepoTest {
 protected:
  // Runs gitdump with this process's environment changed by `env`
  // ("NAME=value" sets, "NAME" alone removes).
  Dump dump(std::vector<std::string> args, const std::vector<std::string>& env = {},
            const std::string& shell_prefix = "") {
    system::RunRequest run;
    run.folder = repo_;
    run.environment = system::process_environment();
    for (const auto& e : env) {
      const auto name = e.substr(0, e.find('='));
      // Old entries of that name go first, so a variable is never present twice with the winner
      // left to the reader. For a bare "NAME", find gives npos and substr the whole string, so the
      // entry is removed and nothing is added.
      std::erase_if(*run.environment,
                    [&](const std::string& x) { return x.substr(0, x.find('=')) == name; });
      if (e.find('=') != std::string::npos) run.environment->push_back(e);
    }
    if (shell_prefix.empty()) {
      run.program = kGitdump;
      run.args = std::move(args);
    } else {
      run.program = "/bin/sh";
      // After -c, the shell takes the next argument as $0 and the rest as $@. The arguments thus
      // reach gitdump without being parsed again, and exec keeps the descriptors that the prefix
      // opened.
      std::string cmd = shell_prefix + " exec \"$0\" \"$@\"";
      run.args = {"-c", cmd, kGitdump.string()};
      run.args.insert(run.args.end(), args.begin(), args.end());
    }
    run.timeout = std::chrono::seconds(60);
    auto r = system::run_process(run);
    EXPECT_TRUE(r.ok()) << r.error();
    Dump d;
    if (!r.ok()) return d;
    d.code = r.value().exit_code.value_or(-1);
    d.err = r.value().error;
    // With exceptions turned off, bad JSON gives a discarded value, so a test can still report the
    // exit code.
    d.out = json::parse(r.value().output, nullptr, false);
    return d;
  }

  // A program that leaves a marker named after itself and passes its input through.
  std::string marker_program(const std::string& name) {
    const auto path = dir_ / "bin" / name;
    write_script(path,
                 "touch '" + (dir_ / "markers" / name).string() + "'; cat >/dev/null 2>&1 & cat");
    return path.string();
  }

  // A directory iterator has no fixed order; sorting lets a test compare the names with a fixed
  // list.
  std::vector<std::string> markers() {
    std::vector<std::string> out;
    if (!stdfs::exists(dir_ / "markers")) return out;
    for (const auto& e : stdfs::directory_iterator(dir_ / "markers"))
      out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  void SetUp() override {
    RepoTest::SetUp();
    // touch does not create parent folders. Without this one no marker could appear, and the
    // checks for an empty list would pass whatever had run.
    stdfs::create_directories(dir_ / "markers");
  }
};

// Exit code 2 means the command line was wrong and 1 that the operation failed. A folder outside a
// repository is neither for "root": it gives code 0 and null values.
TEST_F(GitdumpTest, UsageNotARepositoryAndAMissingGit) {
  EXPECT_EQ(dump({"root"}).code, 2);
  EXPECT_EQ(dump({"nonsense", repo_.string()}).code, 2);
  EXPECT_EQ(dump({"recent", repo_.string(), "many"}).code, 2);
  stdfs::create_directories(dir_ / "plain");
  const auto root = dump({"root", (dir_ / "plain").string()});
  EXPECT_EQ(root.code, 0);
  EXPECT_EQ(root.out, json::parse(R"({"root": null, "root_hex": null})"));
  const auto head = dump({"head", (dir_ / "plain").string()});
  EXPECT_EQ(head.out, json::parse(R"({"head": null})"));
  // gitdump is started by its own path, so the useless PATH only affects its search for git.
  const auto missing = dump({"status", repo_.string()}, {"PATH=/nonexistent"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out["error"], "git is not installed (or not on PATH)");
  const auto nothing = dump({"stage", repo_.string()});
  EXPECT_EQ(nothing.code, 1);
  EXPECT_EQ(nothing.out["error"], "nothing to stage");
}

// Programs named in the configuration and the hooks leave a marker when they run. The test first
// expects "probe" to list them without running one, then runs the reading commands and a switch,
// and looks at the markers after each.
TEST_F(GitdumpTest, NoConfiguredProgramRuns) {
  // A submodule whose own checkout would run its smudge filter and fsmonitor.
  const auto sub = dir_ / "sub";
  stdfs::create_directories(sub);
  git_in(sub, {"init", "-q"});
  write(".gitattributes", "*.txt filter=s\n", sub);
  write("a.txt", "1\n", sub);
  commit_all("sub 1", sub);
  write("a.txt", "2\n", sub);
  commit_all("sub 2", sub);
  git({"submodule", "add", "-q", sub.string(), "mod"});
  // main records the submodule at its first commit and "other" at its second. Switching branches
  // therefore changes the recorded commit, and with submodule.recurse set below git would check
  // out files inside it and run its filters.
  git_in(repo_ / "mod", {"checkout", "-q", "HEAD~1"});
  git_in(repo_ / "mod", {"config", "filter.s.smudge", marker_program("sub-smudge")});
  git_in(repo_ / "mod", {"config", "filter.s.clean", marker_program("sub-clean")});
  git_in(repo_ / "mod", {"config", "core.fsmonitor", marker_program("sub-fsmonitor")});
  write("f.txt", "one\n");
  write("bin.dat", "x\n");
  // Ties the text files to the textconv program and the .dat file to the clean and smudge filters.
  // The programs are configured later, so this commit runs none of them.
  write(".gitattributes", "*.txt diff=tc\n*.dat filter=f\n");
  commit_all("main");
  git({"switch", "-q", "-c", "other"});
  git_in(repo_ / "mod", {"checkout", "-q", "main"});
  git({"add", "mod"});
  git({"commit", "-q", "-m", "other"});
  git({"switch", "-q", "main"});
  // Sign HEAD by hand, so showing signatures would ask the gpg program.
  std::string body = git({"cat-file", "commit", "HEAD"});
  // The first blank line ends a commit's headers. Inserting there makes the signature the last
  // header, and its continuation lines start with a space as git's format asks.
  const auto at = body.find("\n\n");
  body.insert(at, "\ngpgsig -----BEGIN PGP SIGNATURE-----\n \n AAAA\n -----END PGP SIGNATURE-----");
  const auto signed_id = run_git(repo_, {"hash-object", "-t", "commit", "-w", "--stdin"},
                                 std::chrono::seconds(10), body);
  ASSERT_TRUE(signed_id.ok());
  // hash-object stored the edited commit and printed its id; main now points to it. The tree is
  // the same, so index and working files still match.
  git({"update-ref", "refs/heads/main", signed_id.value().stdout.substr(0, 40)});

  const std::vector<std::pair<std::string, std::string>> config = {
      {"core.fsmonitor", marker_program("fsmonitor")},
      {"core.pager", marker_program("pager")},
      {"pager.status", "true"},
      {"diff.tc.textconv", marker_program("textconv")},
      {"diff.external", marker_program("external-diff")},
      {"gpg.program", marker_program("gpg")},
      {"log.showSignature", "true"},
      {"core.sshCommand", marker_program("ssh")},
      {"credential.helper", marker_program("credential")},
      {"core.editor", marker_program("editor")},
      {"core.askPass", marker_program("askpass")},
      {"submodule.recurse", "true"},
      {"filter.f.clean", marker_program("clean")},
      {"filter.f.smudge", marker_program("smudge")},
  };
  // Set only after the commits and switches above, which would otherwise run these programs and
  // hooks themselves.
  for (const auto& [k, v] : config) git({"config", k, v});
  for (const std::string hook : {"pre-commit", "commit-msg", "post-checkout", "post-merge"})
    write_script(repo_ / ".git" / "hooks" / hook,
                 "touch '" + (dir_ / "markers" / hook).string() + "'");
  write("f.txt", "two\n");
  write("bin.dat", "y\n");
  write("new.txt", "new\n");
  git({"add", "--", "new.txt"});
  // Setting up ran the test's own git with this configuration (the clean
  // filter, and the monitor hook as often as git's timing asks for it): what
  // counts starts now.
  for (const auto& m : markers()) stdfs::remove(dir_ / "markers" / m);

  const std::string r = repo_.string();
  const auto probe = dump({"probe", r});
  ASSERT_EQ(probe.code, 0) << probe.err;
  const auto lines = probe.out["lines"].get<std::vector<std::string>>();
  EXPECT_TRUE(markers().empty());
  for (const auto& [k, v] : config) {
    std::string key = k;
    // Git lists section and variable names in lower case, so "core.sshCommand" comes back as
    // "core.sshcommand". Lowering the whole key is enough, as no subsection here has capitals.
    std::transform(key.begin(), key.end(), key.begin(), ::tolower);
    // These two are not looked for in the list. submodule.recurse names no program either, yet it
    // is expected there.
    if (key == "pager.status" || key == "log.showsignature") continue;
    EXPECT_NE(std::find(lines.begin(), lines.end(), key + " " + v), lines.end()) << key;
  }
  for (const std::string hook : {"commit-msg", "post-checkout", "post-merge", "pre-commit"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), "hook " + hook), lines.end()) << hook;

  // The files changed above make these commands do real work: f.txt has a textconv, bin.dat a
  // filter, new.txt is staged, and the shown commit carries the signature.
  const std::vector<std::vector<std::string>> reads = {
      {"root", r},
      {"status", r},
      {"recent", r, "5"},
      {"log", r, "5"},
      {"show", r, signed_id.value().stdout.substr(0, 40)},
      {"activity", r, "30"},
      {"branches", r},
      {"numstat", r},
      {"numstat", r, "--cached"},
      {"diff", r, "f.txt", "working"},
      {"diff", r, "new.txt", "staged"},
      {"diff", r, "bin.dat", "untracked"},
      {"worktrees", r}};
  for (const auto& args : reads) {
    const auto d = dump(args);
    EXPECT_EQ(d.code, 0) << args[0] << ": " << d.out.dump();
    // The repository's own clean filter may run (reading a changed file);
    // it is what the trust step is for. Nothing else may.
    auto left = markers();
    std::erase(left, "clean");
    EXPECT_TRUE(left.empty()) << args[0] << ": " << ::testing::PrintToString(left);
    // Cleared after each command, so a marker is blamed on the command that caused it and not on
    // the next.
    for (const auto& m : markers()) stdfs::remove(dir_ / "markers" / m);
  }
  const auto switched = dump({"switch", r, "other"});
  EXPECT_EQ(switched.code, 0) << switched.out.dump();
  // Only the hook that switching runs by design (and the repository's own
  // clean filter); nothing of the submodule.
  auto left = markers();
  std::erase(left, "clean");
  // An exact match also proves that the hook did run, so the markers work and the empty lists
  // above mean something.
  EXPECT_EQ(left, std::vector<std::string>{"post-checkout"});
}

// Each variable would give a visible sign if it got through: the other repository's files in the
// status, a marker from the external diff, or a glob match where a plain name was meant.
TEST_F(GitdumpTest, TheEnvironmentCannotRedirectGit) {
  write("a.txt", "a\n");
  write("b.txt", "b\n");
  commit_all("one");
  const auto other = dir_ / "other";
  stdfs::create_directories(other);
  git_in(other, {"init", "-q"});
  write("theirs.txt", "t\n", other);

  // An empty PATH entry means "the current folder" to a PATH search after chdir.
  write_script(repo_ / "git", "touch '" + (dir_ / "markers" / "fake-git").string() + "'");
  write("a.txt", "changed\n");
  const auto status = dump(
      {"status", repo_.string()},
      {"PATH=:/usr/bin:/bin", "GIT_DIR=" + (other / ".git").string(),
       "GIT_WORK_TREE=" + other.string(), "GIT_INDEX_FILE=" + (other / ".git" / "index").string(),
       "GIT_EXTERNAL_DIFF=" + marker_program("external"), "GIT_GLOB_PATHSPECS=1"});
  ASSERT_EQ(status.code, 0) << status.out.dump();
  std::vector<std::string> paths;
  for (const auto& e : status.out["entries"]) paths.push_back(e["path"]);
  // "git" is the untracked script written above, listed as a file but not run. With the other
  // repository's index or work tree the list would differ.
  EXPECT_EQ(paths, (std::vector<std::string>{"a.txt", "git"}));
  const auto diff = dump({"diff", repo_.string(), "a.txt", "working"},
                         {"GIT_EXTERNAL_DIFF=" + marker_program("external")});
  EXPECT_EQ(diff.code, 0);
  // Read as a glob, the argument would match the changed a.txt and staging would succeed.
  const auto staged = dump({"stage", repo_.string(), "*.txt"}, {"GIT_GLOB_PATHSPECS=1"});
  EXPECT_EQ(staged.code, 1);  // "*.txt" is a name, and there is no such file
  EXPECT_TRUE(markers().empty()) << ::testing::PrintToString(markers());
}

TEST_F(GitdumpTest, ChildrenOfGitSeeNoFdOfTheCaller) {
  const auto fds = dir_ / "fds";
  // $$ is the filter shell's own process id, so the listing shows the descriptors that a
  // grandchild of gitdump has open.
  write_script(dir_ / "bin" / "clean", "ls /proc/$$/fd > '" + fds.string() + "'; cat");
  git({"config", "filter.f.clean", (dir_ / "bin" / "clean").string()});
  write(".gitattributes", "*.txt filter=f\n");
  write("a.txt", "a\n");
  // The prefix opens descriptor 7 in the shell and exec hands it to gitdump, which must not let it
  // reach git. Staging then runs the clean filter.
  const auto d = dump({"stage", repo_.string(), "a.txt"}, {}, "exec 7</dev/null;");
  ASSERT_EQ(d.code, 0) << d.out.dump();
  const std::string list = fs::test::slurp(fds);
  // Proves that the filter ran; an empty listing would pass the next check without showing
  // anything.
  EXPECT_FALSE(list.empty());
  EXPECT_EQ(list.find("7\n"), std::string::npos) << list;
}

// Git translates its messages, so telling "no commits yet" by English wording could fail here. The
// activity list still has an entry for each of the 30 days, with a total of 0.
TEST_F(GitdumpTest, AnUnbornRepositoryInGermanHasEmptyLists) {
  const std::vector<std::string> german = {"LANGUAGE=de", "LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8"};
  const auto recent = dump({"recent", repo_.string(), "15"}, german);
  EXPECT_EQ(recent.out, json::parse(R"({"commits": []})"));
  const auto activity = dump({"activity", repo_.string(), "30"}, german);
  EXPECT_EQ(activity.out["total"], 0);
  EXPECT_EQ(activity.out["days"].size(), 30u);
}

TEST_F(GitdumpTest, StageAllAndUnstageAllTakeThePanelsLists) {
  write("kept.txt", "1\n");
  commit_all("one");
  write("kept.txt", "2\n");
  // The name has a space in its folder and a leading dash in its last part, which must survive the
  // trip from the status list to git.
  write("new dir/-n", "x");
  ASSERT_EQ(dump({"stage-all", repo_.string()}).code, 0);
  // The length has to be given because the text holds NULs: 8 and 10 characters for the names plus
  // one NUL each make 20.
  EXPECT_EQ(git({"diff", "--cached", "--name-only", "-z"}),
            std::string("kept.txt\0new dir/-n\0", 20));
  // A third content, in neither commit nor index, shows that unstaging resets the index alone and
  // leaves the file on disk as it is.
  write("kept.txt", "3\n");
  ASSERT_EQ(dump({"unstage-all", repo_.string()}).code, 0);
  EXPECT_EQ(git({"diff", "--cached", "--name-only"}), "");
  EXPECT_EQ(fs::test::slurp(repo_ / "kept.txt"), "3\n");
  const auto none = dump({"unstage-all", repo_.string()});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out["error"], "nothing to unstage");
}

TEST_F(GitdumpTest, AgreesWithGitsOwnAnswers) {
  write("a b.txt", "1\n");
  commit_all("one");
  stdfs::create_directories(repo_ / "deep" / "er");
  // A newline in a file name, and below in a worktree's path, breaks any reader that splits git's
  // output by lines; both must come back whole.
  write("line\nfeed", "x");
  git({"worktree", "add", "-q", "-b", "side", (dir_ / "line\nwt").string()});
  const auto root = dump({"root", (repo_ / "deep" / "er").string()});
  // Git ends its answer with a newline, which is added to the JSON value before the two are
  // compared.
  EXPECT_EQ(root.out["root"].get<std::string>() + "\n", git({"rev-parse", "--show-toplevel"}));
  const auto head = dump({"head", (repo_ / "deep" / "er").string()});
  EXPECT_EQ(head.out["head"]["name"].get<std::string>() + "\n", git({"branch", "--show-current"}));
  const auto trees = dump({"worktrees", repo_.string()});
  ASSERT_EQ(trees.out["worktrees"].size(), 2u);
  EXPECT_EQ(trees.out["worktrees"][1]["path"], (dir_ / "line\nwt").string());
  const auto status = dump({"status", repo_.string()});
  ASSERT_EQ(status.out["entries"].size(), 1u);
  // The hex form carries the exact bytes of the name: 6c696e65 is "line", 0a the newline and
  // 66656564 "feed". The empty folders made above add no entry, since git tracks only files.
  EXPECT_EQ(status.out["entries"][0]["path_hex"], "6c696e650a66656564");
  EXPECT_EQ(status.out["label"], "main");
}

}  // namespace
}  // namespace brisklane::git
