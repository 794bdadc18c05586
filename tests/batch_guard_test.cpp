// A running batch kept to what was picked and written: the drawings it plots
// are the files picked, its lines and scripts are its own whatever is written
// over them, one batch at a time runs in the program directory, and its end
// tells the truth about its lines.
#include "prompt/batch_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/drives/alias_pins.h"
#include "platform/drives/picked_drawings.h"
#include "platform/host/directory_lock.h"
#include "platform/host/file_descriptor.h"
#include "platform/terminal/headless_console.h"
#include "prompt/command_interpreter.h"
#include "prompt/run_report.h"
#include "tests/drives.h"

namespace {

namespace fs = std::filesystem;
using prompt::CommandInterpreter;

std::vector<std::string> DrawingLines(const std::string& drawing) {
  return {"ACAD " + drawing + " TaP001", "EP -f" + drawing + ".prp -p -w  -d2 ", "DEL " + drawing + ".prp",
          "DIR " + drawing + ".dwg  > File.dat", "Tamsel", "DEL File.dat"};
}

class BatchGuardTest : public ::testing::Test {
 protected:
  TestDrives t;
  fs::path programs = t.Root() / "programs";
  fs::path screenPath = t.Root() / "screen.txt";
  fs::path reports = t.Root() / "state";
  platform::FileDescriptor screen;
  platform::FakeClock clock{{2026, 3, 16, (9 * 3600 + 12 * 60 + 3) * 1000LL}};

  void SetUp() override {
    // Stand-ins that say what they were given; acad shows its script.
    Script("acad", "echo acad \"$@\"; cat \"$2.scr\"; echo");
    Script("ep", "echo ep \"$@\"");
    Script("tamsel", "echo tamsel");
    Script("probe", "echo \"$@\"");
    Script("fails", "echo 'ACAD: drawing C:\\DWG\\X.dwg not found' >&2; exit 2");
    screen = platform::FileDescriptor(::open(screenPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(t.drives.ChangeDirectory("C:\\TAMLIN"));
  }
  void Script(const std::string& name, const std::string& body) {
    fs::create_directories(programs);
    std::ofstream(programs / name, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(programs / name, fs::perms::owner_all);
  }
  CommandInterpreter::Options Options() {
    CommandInterpreter::Options options;
    options.searchPath = {programs.string()};
    options.outputFd = screen.Get();
    options.reportDirectory = reports.string();
    options.clock = &clock;
    return options;
  }
  std::string Screen() const { return TestDrives::ReadHost(screenPath); }
  std::string Report() const {
    const auto all = prompt::ReportsIn(reports.string());
    return all.empty() ? std::string() : TestDrives::ReadHost(all.back());
  }
  // Writes the batch and the record of its drawings' host files, as the
  // batch print does.
  std::string WriteBatch(const std::vector<std::string>& lines, const std::vector<platform::PickedDrawing>& picked,
                         const std::string& pins = {}) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    t.Write('C', "TAMLIN/TaBatch.bat", bytes);
    platform::PickedDrawings record{platform::BatchHash(bytes), picked, pins};
    t.Write('C', "TAMLIN/.TaBatch.bat.picked", platform::PickedDrawingsText(record));
    return bytes;
  }
  std::string HostOf(char drive, const std::string& relative) const { return platform::PinKey(t.Host(drive, relative).string()); }
};

// The picked A-101 Floor Plan.dwg (A-101~ZA.DWG) is gone, and a file that
// wants its alias has come; by the usual rule the alias would name that one
// now. Its lines are passed over with the reason, the next drawing prints,
// and the run counts as failed.
TEST_F(BatchGuardTest, ADrawingThatIsNoLongerThePickedFileIsPassedOver) {
  t.Write('C', "P/A-101 Floor Plan (copy 223).dwg", "another drawing");
  t.Write('C', "DWG/PART1.DWG", "part");
  t.Write('C', "TAMLIN/TaP001.scr", "plot script\r\n");
  std::vector<std::string> lines = {"ACAD Reconfig TaUser"};
  for (const auto& part : {DrawingLines("C:\\P\\A-101~ZA"), DrawingLines("C:\\DWG\\PART1")})
    lines.insert(lines.end(), part.begin(), part.end());
  lines.push_back("DEL C:\\TAMLIN\\TaBatch.bat");
  WriteBatch(lines,
             {{"C:\\P\\A-101~ZA", HostOf('C', "P/A-101 Floor Plan.dwg")}, {"C:\\DWG\\PART1", HostOf('C', "DWG/PART1.DWG")}},
             "pin " + platform::EscapeField(HostOf('C', "P")) + " A-101~ZA.DWG A-101%20Floor%20Plan.dwg\n");
  t.Write('C', "TAMLIN/TaUser.scr", "0\r\n");
  CommandInterpreter prompt(t.drives, Options());
  ASSERT_TRUE(prompt.RunBatchFile("TABATCH.BAT"));

  const std::string why = "C:\\P\\A-101~ZA.dwg is no longer the drawing picked (it was A-101 Floor Plan.dwg)";
  const std::string shown = Screen();
  EXPECT_NE(shown.find("\n" + why + "\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("acad C:\\P\\A-101~ZA"), std::string::npos) << "nothing of it ran:\n" << shown;
  EXPECT_NE(shown.find("acad C:\\DWG\\PART1 TaP001\nplot script"), std::string::npos) << shown;
  EXPECT_NE(shown.find("7 program lines ran, 3 failed:\n  ACAD C:\\P\\A-101~ZA TaP001   (not run: " + why + ")\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(prompt.LastOutcome().ExitStatus(), 1);
  const std::string report = Report();
  EXPECT_NE(report.find("-- drawing 1 of 2: C:\\P\\A-101~ZA: not run: " + why + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find("-- drawing 2 of 2: C:\\DWG\\PART1\n"), std::string::npos) << report;
  // The batch deleted itself: its record went with it.
  EXPECT_FALSE(t.Exists('C', "TAMLIN/TaBatch.bat"));
  EXPECT_FALSE(t.Exists('C', "TAMLIN/.TaBatch.bat.picked"));
}

// A drawing saved again under its name (a new file renamed over it) is still
// the drawing picked; a record that belongs to other bytes is not trusted.
TEST_F(BatchGuardTest, ADrawingSavedAgainIsStillThePickedOne) {
  t.Write('C', "DWG/PART1.DWG", "first");
  t.Write('C', "TAMLIN/TaP001.scr", "plot\r\n");
  const auto lines = DrawingLines("C:\\DWG\\PART1");
  WriteBatch(lines, {{"C:\\DWG\\PART1", HostOf('C', "DWG/PART1.DWG")}});
  t.Write('C', "DWG/PART1.new", "saved again");
  fs::rename(t.Host('C', "DWG/PART1.new"), t.Host('C', "DWG/PART1.DWG"));
  {
    CommandInterpreter prompt(t.drives, Options());
    ASSERT_TRUE(prompt.RunBatchFile("TABATCH.BAT"));
    EXPECT_NE(Screen().find("acad C:\\DWG\\PART1 TaP001"), std::string::npos) << Screen();
    EXPECT_EQ(prompt.LastOutcome().ExitStatus(), 0) << Screen();
    EXPECT_TRUE(t.Exists('C', "TAMLIN/.TaBatch.bat.picked")) << "the batch is still there, and its record";
  }
  // The record names a file that is not the drawing, but the batch has been
  // edited since it was written: the record tells nothing about it.
  WriteBatch(lines, {{"C:\\DWG\\PART1", HostOf('C', "DWG/OTHER.DWG")}});
  t.Write('C', "TAMLIN/TaBatch.bat", TestDrives::ReadHost(t.Host('C', "TAMLIN/TaBatch.bat")) + "probe edited\r\n");
  CommandInterpreter prompt(t.drives, Options());
  ASSERT_TRUE(prompt.RunBatchFile("TABATCH.BAT"));
  EXPECT_EQ(prompt.LastOutcome().ExitStatus(), 0) << Screen();
}

// A line in the middle of the batch writes another batch over the file and
// changes the plot script: the batch goes on with its own lines, and acad
// gets the script as it was when the batch started.
TEST_F(BatchGuardTest, ItsOwnLinesAndScriptsWhateverIsWrittenOverThem) {
  Script("rewrite",
         "printf 'probe foreign\\r\\nprobe foreign\\r\\nprobe foreign\\r\\n' > TaBatch.bat; printf 'extents\\r\\n' > TaP001.scr");
  t.Write('C', "DWG/PART1.DWG", "part");
  t.Write('C', "TAMLIN/TaP001.scr", "window\r\n");
  t.Write('C', "TAMLIN/TaBatch.bat", "probe before\r\nrewrite\r\nACAD C:\\DWG\\PART1 TaP001\r\nprobe after\r\n");
  CommandInterpreter prompt(t.drives, Options());
  ASSERT_TRUE(prompt.RunBatchFile("TABATCH.BAT"));
  const std::string shown = Screen();
  EXPECT_EQ(shown.find("foreign"), std::string::npos) << shown;
  EXPECT_NE(shown.find("C:\\TAMLIN\\TAP001.SCR had been changed since the batch started: its own was put back\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("acad C:\\DWG\\PART1 TaP001\nwindow\r\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nafter\n"), std::string::npos) << shown;
  EXPECT_EQ(t.Read('C', "TAMLIN/TaP001.scr"), "window\r\n");
  EXPECT_EQ(prompt.LastOutcome().ExitStatus(), 0);
}

// Another program holds the program directory: a batch there is refused,
// before anything runs and without a report; one elsewhere runs. Once free,
// the batch runs, and holds the lock only while it runs.
TEST_F(BatchGuardTest, OneBatchAtATimeInTheProgramDirectory) {
  t.Write('C', "TAMLIN/JOB.BAT", "probe job\r\n");
  t.Write('C', "DWG/ELSE.BAT", "probe elsewhere\r\n");
  const std::string programDirectory = t.Host('C', "TAMLIN").string();
  platform::DirectoryLock::Outcome outcome;
  std::optional<platform::LockHolder> holder;
  std::string whyNot;
  platform::DirectoryLock tamlin =
      platform::DirectoryLock::Take(programDirectory, "Tamlin", clock, outcome, holder, whyNot);
  ASSERT_TRUE(tamlin.Held());
  CommandInterpreter::Options options = Options();
  options.lockAs = "tamcmd";
  {
    CommandInterpreter prompt(t.drives, options);
    ASSERT_TRUE(prompt.RunBatchFile("JOB.BAT"));
    EXPECT_EQ(Screen(), "C:\\TAMLIN is in use by Tamlin, process " + std::to_string(::getpid()) + " of user " +
                            platform::CurrentUserName() + ", since 09:12:03\n");
    EXPECT_EQ(prompt.LastOutcome().ExitStatus(), 1);
    EXPECT_TRUE(prompt::ReportsIn(reports.string()).empty()) << "nothing touched";
    prompt.RunLine("JOB");
    EXPECT_EQ(prompt.LastOutcome().ExitStatus(), 1) << "typed at the prompt too";
    EXPECT_TRUE(prompt.RunBatchFile("C:\\DWG\\ELSE.BAT"));
    EXPECT_NE(Screen().find("\nelsewhere\n"), std::string::npos) << Screen();
    EXPECT_EQ(prompt.LastOutcome().ExitStatus(), 0);
  }
  tamlin.Release();
  CommandInterpreter prompt(t.drives, options);
  ASSERT_TRUE(prompt.RunBatchFile("JOB.BAT"));
  EXPECT_NE(Screen().find("\njob\n"), std::string::npos) << Screen();
  EXPECT_EQ(prompt.LastOutcome().ExitStatus(), 0);
  EXPECT_TRUE(platform::DirectoryLock::Take(programDirectory, "Tamlin", clock, outcome, holder, whyNot).Held())
      << "the batch let the lock go when it ended";
}

// The exit status: 0 only when every program line ran and ended with 0. The
// report and the summary carry a failed program's own last words.
TEST_F(BatchGuardTest, TheOutcomeTellsWhetherEveryProgramLineRanAndEndedWell) {
  struct Case {
    const char* lines;
    int status;
  } cases[] = {
      {"probe a\r\nCD \\NOWHERE\r\nprobe b\r\n", 0},
      {"probe a\r\nfails\r\nprobe b\r\n", 1},
      {"NOSUCH\r\n", 1},
      {"probe a > Q:\\NO.TXT\r\n", 1},
  };
  for (const Case& c : cases) {
    t.Write('C', "TAMLIN/JOB.BAT", c.lines);
    CommandInterpreter prompt(t.drives, Options());
    ASSERT_TRUE(prompt.RunBatchFile("JOB.BAT"));
    EXPECT_EQ(prompt.LastOutcome().ExitStatus(), c.status) << c.lines;
  }
  EXPECT_EQ((CommandInterpreter::Outcome{SIGINT, true}.ExitStatus()), 130);
  t.Write('C', "TAMLIN/JOB.BAT", "fails\r\n");
  CommandInterpreter prompt(t.drives, Options());
  ASSERT_TRUE(prompt.RunBatchFile("JOB.BAT"));
  const std::string reason = "      ACAD: drawing C:\\DWG\\X.dwg not found\n";
  EXPECT_NE(Screen().find("  fails   (exit status 2)\n" + reason), std::string::npos) << Screen();
  EXPECT_NE(Report().find("  2                         fails\n" + reason), std::string::npos) << Report();
}

}  // namespace
