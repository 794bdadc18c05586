#include "platform/host/program_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/file_descriptor.h"
#include "tests/environment.h"
#include "tests/file_size_limit.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::FindProgram;
using platform::RunProgram;
using platform::ValidProgramName;

// A run of the program with these arguments and nothing else set.
platform::ProgramRun Bare(std::string path, std::vector<std::string> arguments = {}) {
  platform::ProgramRun run;
  run.program = std::move(path);
  run.arguments = std::move(arguments);
  return run;
}

class ProgramRunnerTest : public ScratchFolderTest {
 protected:
  // An executable copy of a host program under a name of our choosing.
  void Install(const fs::path& where, const std::string& name, const char* from = "/bin/true", bool exec = true) {
    fs::create_directories(where);
    fs::copy_file(from, where / name, fs::copy_options::overwrite_existing);
    fs::permissions(where / name, exec ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST(ProgramName, OnlyPlainDosNamesAreAccepted) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"ACAD", true},        {"ep", true},          {"Tamsel", true},       {"TABATCH", true},
      {"A$B_(1)", true},     {"", false},           {"TOOLONGNA", false},   {"ACAD.EXE", false},
      {"..", false},         {"../sh", false},      {"/bin/sh", false},     {"C:\\ACAD", false},
      {"a;b", false},        {"a|b", false},        {"a b", false},         {"*", false},
      {"x?", false},         {"a=b", false},        {"a,b", false},         {"\x82t\xE9", false},
      {"a\tb", false},       {"a<b", false},        {"a>b", false},         {"[x]", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidProgramName(c.name), c.valid) << c.name;
}

TEST_F(ProgramRunnerTest, FindsByNameWithoutCaseInOrder) {
  Install(dir / "one", "tamsel");
  Install(dir / "two", "acad");
  Install(dir / "two", "tamsel");
  const std::vector<std::string> path{(dir / "missing").string(), (dir / "one").string(), (dir / "two").string()};
  EXPECT_EQ(FindProgram("ACAD", path), (dir / "two" / "acad").string());
  EXPECT_EQ(FindProgram("Tamsel", path), (dir / "one" / "tamsel").string());
  EXPECT_EQ(FindProgram("EP", path), std::nullopt);
}

TEST_F(ProgramRunnerTest, SkipsWhatIsNotAnExecutableFile) {
  Install(dir / "one", "ep", "/bin/true", false);
  fs::create_directories(dir / "one" / "acad");
  Install(dir / "two", "ep");
  Install(dir / "two", "acad");
  const std::vector<std::string> path{(dir / "one").string(), (dir / "two").string()};
  EXPECT_EQ(FindProgram("EP", path), (dir / "two" / "ep").string());
  EXPECT_EQ(FindProgram("ACAD", path), (dir / "two" / "acad").string());
}

TEST_F(ProgramRunnerTest, CaseTwinsChooseTheExactSpellingElseTheSmallest) {
  Install(dir, "acad");
  Install(dir, "Acad");
  Install(dir, "ACAD");
  EXPECT_EQ(FindProgram("Acad", {dir.string()}), (dir / "Acad").string());
  EXPECT_EQ(FindProgram("aCaD", {dir.string()}), (dir / "ACAD").string());
}

// A relative search directory (from PATH or the setting) means the same
// directory for the program started in another working directory.
TEST_F(ProgramRunnerTest, ARelativeDirectoryGivesAnAbsolutePath) {
  Install(dir / "rel", "acad");
  const std::string relative = fs::relative(dir / "rel", fs::current_path()).string();
  ASSERT_FALSE(relative.empty());
  ASSERT_NE(relative.front(), '/');
  const auto found = FindProgram("ACAD", {relative});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->front(), '/') << *found;
  EXPECT_TRUE(fs::equivalent(*found, dir / "rel" / "acad")) << *found;
}

TEST_F(ProgramRunnerTest, NamesThatAreNoPlainNameFindNothing) {
  Install(dir, "sh");
  Install(dir / "sub", "x");
  for (const char* name : {"/bin/sh", "sub/x", "../sh", "sh;x", "sh x", "SH.", "*"})
    EXPECT_EQ(FindProgram(name, {dir.string(), "/bin", "/usr/bin"}), std::nullopt) << name;
}

TEST_F(ProgramRunnerTest, ArgumentsGoUnchangedWithoutAShell) {
  const platform::FileDescriptor out(::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  ASSERT_TRUE(out.IsOpen());
  std::string whyNot;
  platform::ProgramRun run;
  run.program = "/bin/echo";
  run.arguments = {"$HOME", "a;b", "`x`", "*", "C:\\DWG\\PART1.prp"};
  run.environment = platform::EnvironmentWith({});
  run.outputFd = out.Get();
  const auto status = RunProgram(run, whyNot);
  ASSERT_EQ(status, 0) << whyNot;
  EXPECT_EQ(Read(dir / "out.txt"), "$HOME a;b `x` * C:\\DWG\\PART1.prp\n");
}

TEST_F(ProgramRunnerTest, WorkingDirectoryEnvironmentAndStatus) {
  const platform::FileDescriptor out(::open((dir / "env.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  ASSERT_TRUE(out.IsOpen());
  Environment environment;
  environment.Set("TAMLIN_CURRENT_DRIVE", "Q");
  std::string whyNot;
  platform::ProgramRun run;
  run.program = "/usr/bin/env";
  run.environment = platform::EnvironmentWith({"TAMLIN_CURRENT_DRIVE=D"});
  run.outputFd = out.Get();
  auto status = RunProgram(run, whyNot);
  environment.Unset("TAMLIN_CURRENT_DRIVE");
  ASSERT_EQ(status, 0) << whyNot;
  const std::string env = Read(dir / "env.txt");
  EXPECT_NE(env.find("TAMLIN_CURRENT_DRIVE=D\n"), std::string::npos);
  EXPECT_EQ(env.find("TAMLIN_CURRENT_DRIVE=Q"), std::string::npos);

  fs::create_directories(dir / "work");
  const platform::FileDescriptor pwdOut(::open((dir / "pwd.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  run.program = "/bin/pwd";
  run.arguments = {"-P"};
  run.workingDirectory = (dir / "work").string();
  run.outputFd = pwdOut.Get();
  status = RunProgram(run, whyNot);
  ASSERT_EQ(status, 0) << whyNot;
  EXPECT_EQ(Read(dir / "pwd.txt"), fs::canonical(dir / "work").string() + "\n");

  EXPECT_EQ(RunProgram(Bare("/bin/false"), whyNot), 1);
  int signal = -1;
  EXPECT_EQ(RunProgram(Bare("/bin/sh", {"-c", "kill -TERM $$"}), whyNot, &signal), 128 + SIGTERM);
  EXPECT_EQ(signal, SIGTERM);
  EXPECT_EQ(RunProgram(Bare((dir / "none").string()), whyNot), std::nullopt);
  EXPECT_FALSE(whyNot.empty());
}

// We take a file-size limit as a full disk; a program we start gets the
// usual end by SIGXFSZ back, as from a shell.
TEST_F(ProgramRunnerTest, AStartedProgramGetsTheUsualActionOfAFileSizeLimit) {
  const platform::FileDescriptor out(::open((dir / "big").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  ASSERT_TRUE(out.IsOpen());
  platform::ProgramRun run = Bare("/usr/bin/head", {"-c", "100000", "/dev/zero"});
  run.outputFd = out.Get();
  std::string whyNot;
  int signal = 0;
  std::optional<int> status;
  {
    const FileSizeLimit limit(4096);  // ignored here, as our programs do
    status = RunProgram(run, whyNot, &signal);
  }
  EXPECT_EQ(status, 128 + SIGXFSZ) << whyNot;
  EXPECT_EQ(signal, SIGXFSZ);
}

TEST_F(ProgramRunnerTest, AStartedProgramRunsWhileWeFeedItAndIsWaitedForByItsOwner) {
  platform::FileDescriptor input;
  platform::FileDescriptor feed;
  ASSERT_TRUE(platform::MakePipe(input, feed));
  const platform::FileDescriptor out(::open((dir / "cat.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  platform::ProgramRun run;
  run.program = "/bin/cat";
  run.environment = platform::EnvironmentWith({});
  run.inputFd = input.Get();
  run.outputFd = out.Get();
  std::string whyNot;
  auto cat = platform::StartProgram(run, whyNot);
  ASSERT_TRUE(cat) << whyNot;
  input.Close();
  EXPECT_TRUE(cat->Running());
  ASSERT_TRUE(platform::WriteAll(feed.Get(), "fed while it runs\n"));
  feed.Close();  // the end of its input
  EXPECT_EQ(cat->Wait(whyNot), 0) << whyNot;
  EXPECT_FALSE(cat->Running());
  EXPECT_EQ(Read(dir / "cat.txt"), "fed while it runs\n");

  { auto dropped = platform::StartProgram(Bare("/bin/true"), whyNot); }
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "no child left unwaited";
  EXPECT_EQ(errno, ECHILD);
  EXPECT_FALSE(platform::StartProgram(Bare((dir / "none").string()), whyNot));
  EXPECT_FALSE(whyNot.empty());
}


// A wait with a limit: a program that ends in time gives its status; one that
// would run on is killed at the limit and waited for, so none is left.
TEST_F(ProgramRunnerTest, AWaitWithALimitKillsWhatRunsPastIt) {
  std::string whyNot;
  bool timedOut = true;
  auto quick = platform::StartProgram(Bare("/bin/sh", {"-c", "exit 3"}), whyNot);
  ASSERT_TRUE(quick) << whyNot;
  EXPECT_EQ(quick->WaitAtMost(std::chrono::seconds(20), timedOut, whyNot), 3) << whyNot;
  EXPECT_FALSE(timedOut);
  EXPECT_FALSE(quick->Running());

  auto slow = platform::StartProgram(Bare("/bin/sleep", {"30"}), whyNot);
  ASSERT_TRUE(slow) << whyNot;
  const auto start = std::chrono::steady_clock::now();
  int signal = 0;
  EXPECT_EQ(slow->WaitAtMost(std::chrono::milliseconds(200), timedOut, whyNot, &signal), 128 + SIGKILL) << whyNot;
  EXPECT_TRUE(timedOut);
  EXPECT_EQ(signal, SIGKILL);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "no child left unwaited";
}
TEST_F(ProgramRunnerTest, HostCommandsAreFoundAsAShellFindsThem) {
  Install(dir / "bin", "lp");
  Install(dir / "bin", "notexec", "/bin/true", false);
  Environment environment;
  environment.Set("PATH", "/nowhere:" + (dir / "bin").string());
  EXPECT_EQ(platform::FindHostProgram("lp"), (dir / "bin" / "lp").string());
  EXPECT_EQ(platform::FindHostProgram("LP"), std::nullopt) << "host names keep their case";
  EXPECT_EQ(platform::FindHostProgram("notexec"), std::nullopt);
  EXPECT_EQ(platform::FindHostProgram("sh"), std::nullopt) << "only the directories of PATH";
  EXPECT_EQ(platform::FindHostProgram("/bin/sh"), "/bin/sh");
  EXPECT_EQ(platform::FindHostProgram((dir / "bin" / "notexec").string()), std::nullopt);
  EXPECT_EQ(platform::FindHostProgram(""), std::nullopt);
}

TEST(ProgramRunner, CommandLinesSplitOnBlanks) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"lp -d QUEUE -o raw", {"lp", "-d", "QUEUE", "-o", "raw"}},
      {"  lp\t-d  office\t", {"lp", "-d", "office"}},
      {"dd of=/tmp/x;y status=none", {"dd", "of=/tmp/x;y", "status=none"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SplitOnBlanks(c.line), c.words) << c.line;
}

TEST(ProgramSearchPath, SettingFirstElseOwnDirectoryThenPath) {
  Environment environment;
  environment.Set("TAMLIN_PATH", "/a::/b/c:");
  EXPECT_EQ(platform::ProgramSearchPath(), (std::vector<std::string>{"/a", "/b/c"}));
  environment.Unset("TAMLIN_PATH");
  const auto path = platform::ProgramSearchPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), platform::ExecutableDirectory());
  EXPECT_GT(path.size(), 1u);
}

// The programs' data lies in share/tamlin beside their bin directory, in the
// build tree as where they are installed.
TEST(InstalledData, IsFoundFromTheProgramsDirectory) {
  EXPECT_EQ(platform::InstalledDataDirectory(), std::string(TAMLIN_BUILD_DIR) + "/share/tamlin");
  EXPECT_EQ(platform::ExecutableDirectory(), TAMLIN_BIN_DIR);
  EXPECT_TRUE(fs::is_directory(platform::InstalledDataDirectory()));
}

}  // namespace
