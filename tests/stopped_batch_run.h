// Test support: a batch of three drawings that Tamlin wrote into D:\PLOT, and
// tamcmd running it as a program of its own. Its ACAD and EP are scripts that
// do what the batch relies on (a plot file beside the drawing; its bytes on
// LPT1 under a line naming it), the first run's ACAD hanging on the second
// drawing until it is stopped; Tamsel is ours.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_print.h"
#include "batch/scripts.h"
#include "config/configuration.h"
#include "prompt/stopped_batch.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "services/program.h"
#include "tests/batch_example.h"
#include "tests/drives.h"
#include "tests/programs.h"
#include "ui/msgbox.h"

class StoppedBatchRun : public ::testing::Test {
 protected:
  TestDrives t;
  std::filesystem::path fakes = t.Root() / "fakes";
  std::filesystem::path state = t.Root() / "state";

  StoppedBatchRun() {
    for (const char* name : {"PART1", "PART2", "PART3"}) t.Write('C', std::string("DWG/") + name + ".DWG", name);
    StartAsTheExample(t);
    SetDefaultConfiguration();
    EXPECT_EQ(WriteConfigurationFile("WIDE"), ConfigurationFileResult::Done);
    std::filesystem::create_directories(fakes);
    WriteHostFile(fakes / "acad", "#!/bin/sh\n"
                                  "case \"$1\" in [Rr]econfig) exit 0;; esac\n"
                                  "case \"$HANG$1\" in yes*PART2) echo $$ > " + (t.Root() / "hanging").string() +
                                      "; exec sleep 300;; esac\n"
                                  "plot=$(\"$TAMCMD\" --host-path \"$1.prp\") || exit 2\n"
                                  "echo \"plot of $1\" > \"$plot\"\n");
    WriteHostFile(fakes / "ep", "#!/bin/sh\n"
                                "file=${1#-f}\n"
                                "plot=$(\"$TAMCMD\" --host-path \"$file\") || exit 2\n"
                                "{ echo \"EP plot file $file\"; cat \"$plot\"; } >> \"$TAMLIN_LPT1\"\n");
    for (const char* name : {"acad", "ep"}) std::filesystem::permissions(fakes / name, std::filesystem::perms::owner_all);
  }
  ~StoppedBatchRun() override { MsgBox("", 0, ColourColours(7)); }

  static std::string BuiltProgram(const std::string& name) { return std::string(TAMLIN_BIN_DIR) + "/" + name; }

  // The batch print, as Tamlin makes it; false when it wrote nothing.
  bool BatchPrinted(const std::function<std::string()>& stopped = {}) {
    DrawingList list;
    for (const char* name : {"PART1.DWG", "PART2.DWG", "PART3.DWG"}) AppendDrawing(list, "C:\\DWG\\", name, "WIDE.CFG");
    ColourSet colours = ColourColours(7);
    t.machine.console.Key(' ');
    try {
      BatchPrint(colours, list, ExampleState(), stopped);
    } catch (const ProgramExit&) {
      InKey();
      return true;
    }
    return false;
  }

  std::vector<std::string> Environment(bool slowAcad) const {
    return {"TAMLIN_DRIVE_C=" + t.Host('C').string(), "TAMLIN_DRIVE_D=" + t.Host('D').string(),
            "TAMLIN_PROGRAM_DIR=D:\\PLOT", "TAMLIN_LPT1=" + (t.Root() / "LPT1.PRN").string(),
            "XDG_STATE_HOME=" + state.string(), "TAMLIN_PATH=" + fakes.string() + ":" + TAMLIN_BIN_DIR,
            "TAMCMD=" + BuiltProgram("tamcmd"), std::string("HANG=") + (slowAcad ? "yes" : "no")};
  }
  ProgramResult Tamcmd(const std::vector<std::string>& arguments, const std::string& input = "") {
    return RunBinary("tamcmd", arguments, t.Host('D') / "PLOT", Environment(false), t.Root() / "scratch", input);
  }

  // Runs the batch with tamcmd and stops it with the signal while acad hangs
  // on the second drawing; tamcmd's exit status.
  int RunAndStop(int signal) {
    platform::ProgramRun run;
    run.program = BuiltProgram("tamcmd");
    run.arguments = {"TaBatch"};
    run.workingDirectory = (t.Host('D') / "PLOT").string();
    run.environment = platform::EnvironmentWith(Environment(true));
    const platform::HostFile quiet = platform::HostFile::Discard();
    run.outputFd = quiet.Descriptor();
    std::string whyNot;
    auto tamcmd = platform::StartProgram(run, whyNot);
    EXPECT_TRUE(tamcmd) << whyNot;
    if (!tamcmd) return -1;
    const pid_t acad = HangingAcad();
    EXPECT_GT(acad, 0);
    EXPECT_EQ(::kill(tamcmdPid(*tamcmd), signal), 0);
    const auto stopped = std::chrono::steady_clock::now();
    const auto status = tamcmd->Wait(whyNot);
    if (signal != SIGKILL) {
      EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count(), 1.0);
    }
    // The hanging program ends with tamcmd, however tamcmd ended.
    for (int i = 0; i < 200 && ::kill(acad, 0) == 0 && !Zombie(acad); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(::kill(acad, 0) != 0 || Zombie(acad)) << "acad " << acad << " still runs";
    return status.value_or(-1);
  }
  // Sleeps until the first run's acad hangs on the second drawing; its
  // process (0 when it never came there).
  pid_t HangingAcad() const {
    const auto hanging = t.Root() / "hanging";
    for (int i = 0; i < 1500 && !std::filesystem::exists(hanging); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return static_cast<pid_t>(std::stol("0" + TestDrives::ReadHost(hanging)));
  }
  static pid_t tamcmdPid(const platform::ChildProcess& child) { return child.Pid(); }
  static bool Zombie(pid_t pid) {
    const std::string stat = TestDrives::ReadHost("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
  }

  // The program directory as DOS sees it (the lock and the record of the
  // picked drawings lie there hidden, by a dot).
  std::set<std::string> ProgramDirectory() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(t.Host('D') / "PLOT"))
      if (entry.path().filename().string().front() != '.') names.insert(entry.path().filename());
    return names;
  }
  bool PickedRecordKept() const { return std::filesystem::exists(t.Host('D') / "PLOT" / ".TaBatch.bat.picked"); }
  std::string Printed() const { return WithoutStampTimes(t.Printed()); }
  // tamcmd --resume prints the rest: it ends with 0, LPT1 holds each drawing
  // once, and the program directory is left as a whole batch leaves it. What
  // the resume wrote and said.
  ProgramResult ExpectResumePrintsTheRest() {
    ProgramResult resumed = Tamcmd({"--resume"});
    EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
    for (const char* drawing : {"PART1", "PART2", "PART3"})
      EXPECT_EQ(Count(Printed(), std::string("EP plot file C:\\DWG\\") + drawing + ".prp"), 1u) << drawing;
    EXPECT_EQ(ProgramDirectory(), (std::set<std::string>{"WIDE.cfg"}));
    EXPECT_FALSE(PickedRecordKept());
    return resumed;
  }
  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

