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

#include <chrono>
#include <thread>

#include "platform/host/file_descriptor.h"
#include "platform/host/interrupt_catcher.h"
#include "platform/host/program_finder.h"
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
  // The descriptors, environment and working directory keep the defaults of the struct; a caller
  // that needs one sets it afterwards.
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
    // This replaces the mode that came with the copy. The source is executable, so without it a
    // file meant to lack the execute bit would still have it.
    fs::permissions(where / name, exec ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  }
  // A file that cannot be opened reads as an empty string, so compare with expected text to notice
  // a missing one.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST(ProgramName, OnlyPlainDosNamesAreAccepted) {
  // A name has one to eight characters and no extension: "TABATCH" passes, "TOOLONGNA" with nine
  // does not. Separators, wildcards, blanks and bytes above 127 are refused too.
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
  // The first directory does not exist and must be passed over without ending the search. "tamsel"
  // is in both others, so the earlier one wins, and the result carries the spelling on the disk.
  const std::vector<std::string> path{(dir / "missing").string(), (dir / "one").string(), (dir / "two").string()};
  EXPECT_EQ(FindProgram("ACAD", path), (dir / "two" / "acad").string());
  EXPECT_EQ(FindProgram("Tamsel", path), (dir / "one" / "tamsel").string());
  EXPECT_EQ(FindProgram("EP", path), std::nullopt);
}

TEST_F(ProgramRunnerTest, SkipsWhatIsNotAnExecutableFile) {
  Install(dir / "one", "ep", "/bin/true", false);
  // A directory of the wanted name usually has execute permission, so that bit alone would not
  // rule it out. Both lookups must go on to the second directory.
  fs::create_directories(dir / "one" / "acad");
  Install(dir / "two", "ep");
  Install(dir / "two", "acad");
  const std::vector<std::string> path{(dir / "one").string(), (dir / "two").string()};
  EXPECT_EQ(FindProgram("EP", path), (dir / "two" / "ep").string());
  EXPECT_EQ(FindProgram("ACAD", path), (dir / "two" / "acad").string());
}

TEST_F(ProgramRunnerTest, CaseTwinsChooseTheExactSpellingElseTheSmallest) {
  // The three names are separate files only where the file system distinguishes case.
  Install(dir, "acad");
  Install(dir, "Acad");
  Install(dir, "ACAD");
  EXPECT_EQ(FindProgram("Acad", {dir.string()}), (dir / "Acad").string());
  // No spelling matches exactly, so byte order decides; capitals sort before small letters, which
  // puts "ACAD" ahead of "Acad" and "acad".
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
  // Compared as files and not as text, since an absolute path may still hold ".." steps or links.
  EXPECT_TRUE(fs::equivalent(*found, dir / "rel" / "acad")) << *found;
}

TEST_F(ProgramRunnerTest, NamesThatAreNoPlainNameFindNothing) {
  // Targets for most of these names exist here or in /bin, so a name used as a path would find
  // something.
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
  // Only the number is passed on; out keeps the descriptor and must live until the program has
  // run.
  run.outputFd = out.Get();
  const auto status = RunProgram(run, whyNot);
  ASSERT_EQ(status, 0) << whyNot;
  // echo joins its arguments with one blank. A shell would have expanded $HOME and * and run `x`.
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
    // The child inherits the limit, and 100000 bytes exceed it. An ignored signal also stays
    // ignored across exec, so unless it is reset, head would see a write error and exit by itself
    // instead of ending by SIGXFSZ.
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
  // The program has its own copy of the read end. If ours stayed open, writes would not fail after
  // the program had gone.
  input.Close();
  // No race here: cat waits for input until feed is closed.
  EXPECT_TRUE(cat->Running());
  ASSERT_TRUE(platform::WriteAll(feed.Get(), "fed while it runs\n"));
  // Without this cat would go on reading and Wait would not return.
  feed.Close();  // the end of its input
  EXPECT_EQ(cat->Wait(whyNot), 0) << whyNot;
  EXPECT_FALSE(cat->Running());
  EXPECT_EQ(Read(dir / "cat.txt"), "fed while it runs\n");

  { auto dropped = platform::StartProgram(Bare("/bin/true"), whyNot); }
  // The handle above was dropped without a call to Wait, so its destructor must have collected the
  // child. waitpid gives -1 with ECHILD when no child is left; 0 or a process number would mean
  // one remains.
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
  // Runs of blanks and tabs count as one separator and give no empty words at either end. Other
  // characters, such as ';', stay inside their word.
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

// Without the setting only the directory of these programs is searched, never
// the host PATH: a batch line "RM X" finds no host program. Entries that are
// not there are passed over with a warning.
TEST_F(ProgramRunnerTest, TheSettingElseOnlyOurOwnDirectory) {
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b" / "c");
  const std::string a = (dir / "a").string();
  const std::string c = (dir / "b" / "c").string();
  ::setenv("TAMLIN_PATH", (a + "::" + c + ":" + (dir / "gone").string() + ":").c_str(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(platform::ProgramSearchPath(), (std::vector<std::string>{a, c}));
  const std::string warned = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(warned.find("TAMLIN_PATH: " + (dir / "gone").string() + " is not a directory, passed over\n"),
            std::string::npos)
      << warned;
  ::unsetenv("TAMLIN_PATH");
  EXPECT_EQ(platform::ProgramSearchPath(), std::vector<std::string>{platform::ExecutableDirectory()});
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Whether a process is still there (and not only waiting to be reaped).
bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// The first line of a file that a started program writes, once it is there.
std::string AwaitLine(const fs::path& path) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(path);
    std::string line;
    if (std::getline(in, line) && in.good()) return line;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

// A program line's program leads a process group of its own, so that what it
// starts in turn is reached with it.
TEST_F(ProgramRunnerTest, AProgramLeadsAGroupOfItsOwn) {
  const platform::FileDescriptor out(::open((dir / "group.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  platform::ProgramRun run = Bare("/bin/sh", {"-c", "read a b c d e rest < /proc/self/stat; echo $$ $e"});
  run.outputFd = out.Get();
  std::string whyNot;
  ASSERT_EQ(RunProgram(run, whyNot), 0) << whyNot;
  std::istringstream words(Read(dir / "group.txt"));
  long pid = 0;
  long group = -1;
  words >> pid >> group;
  EXPECT_EQ(pid, group);
  EXPECT_NE(group, static_cast<long>(::getpgrp()));
}

// A stop that reaches us while a program runs (SIGTERM, SIGHUP, SIGINT sent
// to us) is passed on to the program's whole group at once; a program that
// does not end on it is killed soon after.
TEST_F(ProgramRunnerTest, AStopReachesTheProgramsGroupAndEndsItWithinASecond) {
  struct Case {
    int signal;
    const char* script;  // writes the pid of what it started, then waits
    int status;
  };
  const Case cases[] = {
      {SIGTERM, "sleep 300 & echo $! > started; wait", 128 + SIGTERM},
      {SIGHUP, "sleep 300 & echo $! > started; wait", 128 + SIGHUP},
      {SIGINT, "sleep 300 & echo $! > started; wait", 128 + SIGINT},
      // Deaf to the signal, it and what it started: killed.
      {SIGTERM, "trap '' TERM; sleep 300 & echo $! > started; while :; do wait; done", 128 + SIGKILL},
  };
  for (const Case& c : cases) {
    fs::remove(dir / "started");
    platform::InterruptCatcher stop;
    platform::ProgramRun run = Bare("/bin/sh", {"-c", c.script});
    run.workingDirectory = dir.string();
    run.environment = platform::EnvironmentWith({});
    // The stop comes from outside once the program has started what it starts.
    platform::ProgramRun sender = Bare("/bin/sh", {"-c", "while ! test -s started; do sleep 0.01; done; kill -" +
                                                             std::to_string(c.signal) + " " + std::to_string(getpid())});
    sender.workingDirectory = dir.string();
    std::string whyNot;
    auto stopper = platform::StartProgram(sender, whyNot);
    ASSERT_TRUE(stopper) << whyNot;
    int signal = 0;
    const auto status = RunProgram(run, whyNot, &signal);
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(status, c.status) << c.script << " " << c.signal;
    EXPECT_EQ(stop.Signal(), c.signal);
    const pid_t started = static_cast<pid_t>(std::stol(AwaitLine(dir / "started")));
    // What it started ends with it.
    bool gone = false;
    while (!gone && SecondsSince(ended) < 1.0) {
      gone = !Alive(started);
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << c.script;
    stopper->Wait(whyNot);
  }
}

TEST_F(ProgramRunnerTest, AStopNotedOnlyStopsWhatRunsNow) {
  // Without a catcher nothing is passed on: the program runs to its end.
  std::string whyNot;
  EXPECT_EQ(RunProgram(Bare("/bin/sh", {"-c", "exit 3"}), whyNot), 3);
  EXPECT_EQ(platform::NotedStopSignal(), 0);
}

// The output a program line sends to the printer passes through us piece by
// piece, so that a printer that takes nothing never holds the program up.
TEST_F(ProgramRunnerTest, AnOutputRelayGetsAllTheProgramWrote) {
  std::string relayed;
  int pieces = 0;
  platform::OutputRelay relay{[&](std::string_view bytes) {
    relayed += bytes;
    ++pieces;
  }};
  std::string whyNot;
  const auto status =
      RunProgram(Bare("/bin/sh", {"-c", "echo one; sleep 0.1; head -c 200000 /dev/zero; echo two"}), whyNot, nullptr,
                 &relay);
  EXPECT_EQ(status, 0) << whyNot;
  EXPECT_EQ(relayed.size(), 4 + 200000 + 4u);
  EXPECT_EQ(relayed.substr(0, 4), "one\n");
  EXPECT_EQ(relayed.substr(relayed.size() - 4), "two\n");
  EXPECT_GT(pieces, 1);
}

// The programs a batch starts end when we do, however we end: kill -9 of
// the process that runs the line ends the program and what it started.
TEST_F(ProgramRunnerTest, AProgramEndsWhenItsRunnerIsKilled) {
  const std::string script = "sleep 300 & echo $$ $! > started; wait";
  // A runner of our own, the way tamcmd runs a line, killed with SIGKILL.
  const pid_t runner = ::fork();
  if (runner == 0) {
    std::string whyNot;
    platform::ProgramRun run = Bare("/bin/sh", {"-c", script});
    run.workingDirectory = dir.string();
    RunProgram(run, whyNot);
    ::_exit(0);
  }
  ASSERT_GT(runner, 0);
  std::istringstream pids(AwaitLine(dir / "started"));
  pid_t program = 0;
  pid_t started = 0;
  pids >> program >> started;
  ASSERT_GT(started, 0);
  ASSERT_EQ(::kill(runner, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(runner, &status, 0), runner);
  const auto killed = std::chrono::steady_clock::now();
  while ((Alive(program) || Alive(started)) && SecondsSince(killed) < 2.0)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(Alive(program));
  EXPECT_FALSE(Alive(started));
}

// A folder's listing is read once while the folder does not change; a file
// added (or removed) shows at once, and each match's mode is looked at
// afresh.
TEST_F(ProgramRunnerTest, AFinderReadsAFolderOnlyWhenItChanged) {
  Install(dir / "one", "acad");
  Install(dir / "two", "ep");
  platform::ProgramFinder finder({(dir / "one").string(), (dir / "gone").string(), (dir / "two").string()});
  finder.SetSettledAge(0);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(finder.Find("ACAD"), (dir / "one" / "acad").string());
    EXPECT_EQ(finder.Find("ep"), (dir / "two" / "ep").string());
  }
  EXPECT_EQ(finder.Reads(), 2u);
  Install(dir / "one", "ep");
  EXPECT_EQ(finder.Find("EP"), (dir / "one" / "ep").string());
  EXPECT_EQ(finder.Reads(), 3u);
  fs::permissions(dir / "one" / "ep", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(finder.Find("EP"), (dir / "two" / "ep").string()) << "no longer executable";
  fs::remove(dir / "two" / "ep");
  EXPECT_EQ(finder.Find("EP"), std::nullopt);
  EXPECT_EQ(finder.Find("a.b"), std::nullopt);

  // A folder changed moments ago is read again each time: a change within
  // the same tick of its clock would not show in its times.
  platform::ProgramFinder fresh({(dir / "one").string()});
  fresh.Find("ACAD");
  fresh.Find("ACAD");
  EXPECT_EQ(fresh.Reads(), 2u);
}

// The programs' data lies in share/tamlin beside their bin directory, in the
// build tree as where they are installed.
TEST(InstalledData, IsFoundFromTheProgramsDirectory) {
  EXPECT_EQ(platform::InstalledDataDirectory(), std::string(TAMLIN_BUILD_DIR) + "/share/tamlin");
  EXPECT_EQ(platform::ExecutableDirectory(), TAMLIN_BIN_DIR);
  EXPECT_TRUE(fs::is_directory(platform::InstalledDataDirectory()));
}

}  // namespace

namespace {

// What a program writes to its standard error still reaches it, and its last
// lines are kept: the reason a failed line gives in the report.
TEST_F(ProgramRunnerTest, TheLastLinesOfTheErrorOutputAreKept) {
  const fs::path shown = dir / "errors.txt";
  const platform::FileDescriptor errors(::open(shown.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  std::vector<std::string> tail;
  platform::ProgramRun run = Bare("/bin/sh", {"-c", "echo one >&2; echo two >&2; printf '\\n\\033[2Jthree\\r\\nfour' >&2; exit 3"});
  run.errorFd = errors.Get();
  run.errorTail = &tail;
  std::string whyNot;
  EXPECT_EQ(RunProgram(run, whyNot), 3);
  EXPECT_EQ(Read(shown), "one\ntwo\n\n\033[2Jthree\r\nfour");
  // The escape shows as its glyph, as every message shows it.
  EXPECT_EQ(tail, (std::vector<std::string>{"two", "\xE2\x86\x90[2Jthree", "four"}));

  platform::ErrorTail long_;
  long_.Feed(std::string(10'000, 'x') + "\nend");
  const auto lines = long_.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(platform::ErrorTail::kWidth, 'x'));

  // A host name's UTF-8 stays; a tab is a blank; a line cut in the middle of
  // a character loses the part of it, not shown as other characters.
  platform::ErrorTail text;
  text.Feed("jos\xC3\xA9\tA\x07\n" + std::string(platform::ErrorTail::kWidth - 1, 'y') + "\xC3\xA9\n");
  EXPECT_EQ(text.Lines(), (std::vector<std::string>{"jos\xC3\xA9 A\xE2\x80\xA2",
                                                    std::string(platform::ErrorTail::kWidth - 1, 'y')}));
}

// A program that leaves one of its own behind holding the error output open
// is waited for, not the one it left.
TEST_F(ProgramRunnerTest, AProgramLeftBehindDoesNotHoldTheRunUp) {
  const fs::path pidFile = dir / "left.pid";
  std::vector<std::string> tail;
  platform::ProgramRun run =
      Bare("/bin/sh", {"-c", "sleep 60 & echo $! > " + pidFile.string() + "; echo started >&2; exit 1"});
  run.errorTail = &tail;
  std::string whyNot;
  EXPECT_EQ(RunProgram(run, whyNot), 1);
  EXPECT_EQ(tail, std::vector<std::string>{"started"});
  const pid_t left = static_cast<pid_t>(std::atol(Read(pidFile).c_str()));
  ASSERT_GT(left, 0);
  EXPECT_EQ(::kill(left, 0), 0) << "the one left behind still runs: the run did not wait for it";
  ::kill(left, SIGKILL);
}

}  // namespace
