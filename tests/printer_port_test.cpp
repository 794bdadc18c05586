#include "platform/host/printer_port.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/host/cups_queue.h"
#include "platform/host/user_directories.h"
#include "platform/host/file_descriptor.h"
#include "platform/host/interrupt_catcher.h"
#include "platform/host/program_runner.h"
#include "services/disk.h"
#include "tests/drives.h"
#include "tests/environment.h"

namespace {

using platform::PrinterPort;
using platform::PrinterStatusReady;

TEST(PrinterPort, AFileIsAppendedToAndReadyWhenItCanBeOpened) {
  TestDrives t;
  const auto path = t.Root() / "out.prn";
  t.Write('C', "../out.prn", "before|");
  PrinterPort port(path.string());
  EXPECT_EQ(port.kind(), PrinterPort::Kind::File);
  EXPECT_TRUE(PrinterStatusReady(port.Status()));
  EXPECT_TRUE(PrinterStatusReady(port.ProbeCharacter(' ')));
  EXPECT_TRUE(port.Write("line 1\r\n"));
  EXPECT_TRUE(port.Write("\x0C"));
  EXPECT_TRUE(port.Close());
  EXPECT_EQ(TestDrives::ReadHost(path), "before|line 1\r\n\x0C");
  EXPECT_TRUE(port.Write("again"));
  EXPECT_TRUE(port.Close());
  EXPECT_EQ(TestDrives::ReadHost(path), "before|line 1\r\n\x0C" "again");
}

TEST(PrinterPort, AFileThatCannotBeOpenedIsNotReady) {
  TestDrives t;
  PrinterPort missing((t.Root() / "no/such/dir/LPT1.PRN").string());
  EXPECT_FALSE(PrinterStatusReady(missing.Status()));
  EXPECT_FALSE(missing.Write("x"));
  const auto readOnly = t.Root() / "ro.prn";
  t.Write('C', "../ro.prn", "");
  chmod(readOnly.c_str(), 0444);
  PrinterPort protectedFile(readOnly.string());
  EXPECT_FALSE(PrinterStatusReady(protectedFile.Status()));
}

TEST(PrinterPort, ACommandGetsTheBytesOnItsInput) {
  TestDrives t;
  const auto out = t.Root() / "piped.prn";
  PrinterPort port("|dd of=" + out.string() + " status=none");
  EXPECT_EQ(port.kind(), PrinterPort::Kind::Command);
  EXPECT_TRUE(PrinterStatusReady(port.Status()));
  EXPECT_TRUE(PrinterStatusReady(port.ProbeCharacter(' ')));
  EXPECT_FALSE(port.IsOpen());  // the test started nothing
  EXPECT_TRUE(port.Write("stamp\r\n"));
  EXPECT_TRUE(port.Close());
  EXPECT_EQ(TestDrives::ReadHost(out), "stamp\r\n");
}

TEST(PrinterPort, ACommandThatIsMissingOrGoesAwayFailsCleanly) {
  PrinterPort missing("|no-such-printer-program-here -o raw");
  EXPECT_FALSE(PrinterStatusReady(missing.Status()));
  EXPECT_FALSE(missing.Write("x"));
  EXPECT_FALSE(missing.Close());

  // "true" ends without reading: the writes fail, and no SIGPIPE ends us.
  PrinterPort gone("|true");
  EXPECT_TRUE(PrinterStatusReady(gone.Status()));
  const std::string page(1 << 20, 'x');
  bool wrote = true;
  for (int i = 0; i < 4 && wrote; ++i) wrote = gone.Write(page);
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(gone.Close());

  PrinterPort failing("|false");
  failing.Write("x");
  EXPECT_FALSE(failing.Close());
}

// A command that ends with success before it has read everything lost the
// rest of the output: the print failed.
TEST(PrinterPort, ACommandThatEndsBeforeTakingEverythingFails) {
  for (const char* setting : {"|true", "|head -c 10"}) {
    PrinterPort port(setting);
    port.Write("\r\nprinted 01-15-1991 at 10:31:07\r\nfile data : C:\\DWG\\PART1    DWG\f");
    EXPECT_FALSE(port.Close()) << setting;
  }
  // One that takes everything and then succeeds printed it.
  PrinterPort whole("|head -c 10");
  EXPECT_TRUE(whole.Write("0123456789"));
  EXPECT_TRUE(whole.Close());
}

// A FIFO is a file that blocks: without a reader it is not ready, at once.
TEST(PrinterPort, AFifoWithoutAReaderIsNotReadyAndNeverWaits) {
  TestDrives t;
  const auto fifo = t.Root() / "printer.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  t.printer = PrinterPort(fifo.string());
  EXPECT_FALSE(PrinterStatusReady(t.printer.Status()));
  EXPECT_FALSE(PrinterReady(1));
  EXPECT_FALSE(t.printer.Write("stamp"));
  EXPECT_FALSE(t.printer.Close());

  // With a reader it takes the bytes as a file does.
  platform::FileDescriptor reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_TRUE(PrinterReady(1));
  EXPECT_TRUE(t.printer.Write("stamp"));
  EXPECT_TRUE(t.printer.Close());
  char got[16] = {};
  EXPECT_EQ(read(reader.Get(), got, sizeof got), 5);
  EXPECT_EQ(std::string(got), "stamp");
}

// The default file lies in the data directory, which is made with drive C:
// only while C: is the default; the printer makes it itself when missing.
TEST(PrinterPort, TheDefaultFileMakesItsDirectory) {
  TestDrives t;
  Environment environment;
  environment.Set("XDG_DATA_HOME", (t.Root() / "data").string());
  environment.Unset("TAMLIN_LPT1");
  PrinterPort port = PrinterPort::FromEnvironment();
  EXPECT_TRUE(PrinterStatusReady(port.Status()));
  EXPECT_TRUE(port.Write("stamp"));
  EXPECT_TRUE(port.Close());
  EXPECT_EQ(TestDrives::ReadHost(t.Root() / "data/tamlin/LPT1.PRN"), "stamp");
}

// It is started as every host program is: with the usual signal handling,
// whatever ours is (here Ctrl+\ ignored).
TEST(PrinterPort, ACommandStartsWithTheUsualSignalHandling) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGQUIT, &ignore, &old);
  TestDrives t;
  const auto script = t.Root() / "quits";
  t.Write('C', "../quits", "#!/bin/sh\nulimit -c 0\nkill -QUIT $$\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  PrinterPort port("|" + script.string());
  EXPECT_TRUE(port.Write(""));  // started, given nothing
  EXPECT_FALSE(port.Close()) << "the signal ended it";
  sigaction(SIGQUIT, &old, nullptr);
}

TEST(PrinterPort, ACharacterDeviceReportsWhetherItTakesTheBytes) {
  PrinterPort null("/dev/null");
  EXPECT_EQ(null.kind(), PrinterPort::Kind::Device);
  EXPECT_TRUE(PrinterStatusReady(null.ProbeCharacter(' ')));
  EXPECT_TRUE(null.Write("bytes"));
  EXPECT_TRUE(null.Close());
  PrinterPort unplugged("/dev/no-such-printer-lp9");
  EXPECT_EQ(unplugged.kind(), PrinterPort::Kind::Device);
  EXPECT_FALSE(PrinterStatusReady(unplugged.Status()));
  EXPECT_FALSE(unplugged.Write("x"));
  EXPECT_FALSE(std::filesystem::exists("/dev/no-such-printer-lp9"));
  PrinterPort full("/dev/full");
  EXPECT_FALSE(PrinterStatusReady(full.ProbeCharacter(' ')));
  EXPECT_FALSE(full.Write("bytes"));
}

TEST(PrinterPort, StatusLinesGiveTheServiceStatus) {
  struct Case {
    int lines;
    int status;
    bool ready;
  };
  // Lines: 0x80 not busy (inverted), 0x40 acknowledge (active low), 0x20 out
  // of paper, 0x10 selected, 0x08 error (active low).
  const Case cases[] = {
      {0x80 | 0x40 | 0x10 | 0x08, 0x80 | 0x10, true},   // idle and on line
      {0x40 | 0x10 | 0x08, 0x10, true},                 // busy: still ready
      {0x10 | 0x08, 0x40 | 0x10, true},                 // acknowledging
      {0x80 | 0x40 | 0x08, 0x80, false},                // off line
      {0x80 | 0x40 | 0x20 | 0x10 | 0x08, 0xB0, false},  // out of paper
      {0x80 | 0x40 | 0x10, 0x98, false},                // error
      {0x00, 0x48, false},                              // switched off
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::PrinterStatusFromLines(c.lines), c.status) << c.lines;
    EXPECT_EQ(PrinterStatusReady(platform::PrinterStatusFromLines(c.lines)), c.ready) << c.lines;
  }
  EXPECT_FALSE(PrinterStatusReady(0x10 | 0x01));  // time-out
}

TEST(PrinterPort, PrinterReadyOverEachKindOfPort) {
  struct Case {
    std::string setting;
    bool ready;
  };
  const Case cases[] = {
      {"/dev/null", true},
      {"/dev/full", false},
      {"|cat", true},
      {"|no-such-printer-program-here", false},
      {"/no/such/dir/LPT1.PRN", false},
  };
  for (const auto& c : cases) {
    TestDrives t;
    t.printer = PrinterPort(c.setting);
    EXPECT_EQ(PrinterReady(1), c.ready) << c.setting;
  }
}

TEST(PrinterPort, SettingsComeFromTheEnvironment) {
  Environment environment;
  environment.Set("TAMLIN_LPT1", "|lp -d office -o raw");
  auto port = PrinterPort::FromEnvironment();
  EXPECT_EQ(port.kind(), PrinterPort::Kind::Command);
  EXPECT_EQ(port.Environment(), std::vector<std::string>{"TAMLIN_LPT1=|lp -d office -o raw"});
  environment.Unset("TAMLIN_LPT1");
  EXPECT_EQ(PrinterPort::FromEnvironment().Setting(), platform::DataDirectory() + "/LPT1.PRN");
}

TEST(PrinterPort, ARelativeFileReachesTheProgramsOfABatchAsTheSameFile) {
  // They start in the DOS current directory, not in ours.
  const PrinterPort relative("out/LPT1.PRN");
  EXPECT_EQ(relative.Environment(),
            std::vector<std::string>{"TAMLIN_LPT1=" + (std::filesystem::current_path() / "out/LPT1.PRN").string()});
  EXPECT_EQ(PrinterPort("/tmp/LPT1.PRN").Environment(), std::vector<std::string>{"TAMLIN_LPT1=/tmp/LPT1.PRN"});
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What a printer path is decides its kind, not the folder it lies in: /dev/shm
// holds files like any folder, a missing name elsewhere under /dev is a device
// not plugged in (no file is made there), and a terminal is a device wherever
// it is.
TEST(PrinterPort, APathIsWhatItIs) {
  const std::string shm = "/dev/shm/tamlin-printer-" + std::to_string(getpid());
  std::filesystem::remove(shm);
  ASSERT_FALSE(std::filesystem::exists(shm));
  {
    PrinterPort missing(shm);
    EXPECT_EQ(missing.kind(), PrinterPort::Kind::File);
    EXPECT_EQ(PrinterPort::SettingProblem(shm), "");
    EXPECT_TRUE(missing.Write("stamp"));
    EXPECT_TRUE(missing.Close());
  }
  EXPECT_EQ(TestDrives::ReadHost(shm), "stamp");
  EXPECT_EQ(PrinterPort(shm).kind(), PrinterPort::Kind::File) << "a regular file there";
  std::filesystem::remove(shm);
  EXPECT_EQ(PrinterPort("/dev/null").kind(), PrinterPort::Kind::Device);
  EXPECT_EQ(PrinterPort("/dev/usb/no-such-lp9").kind(), PrinterPort::Kind::Device);
  const platform::FileDescriptor terminal(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(terminal.IsOpen());
  ASSERT_EQ(grantpt(terminal.Get()), 0);
  ASSERT_EQ(unlockpt(terminal.Get()), 0);
  EXPECT_EQ(PrinterPort(ptsname(terminal.Get())).kind(), PrinterPort::Kind::Device);
}

// A printer that takes no byte for the time-out is not ready: the write gives
// up, as a PC's printer time-out did. Here a terminal nobody reads (a device
// busy for good) and a FIFO whose reader stopped reading, each after its
// buffer has filled.
TEST(PrinterPort, APrinterThatTakesNothingTimesOut) {
  const platform::FileDescriptor terminal(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(terminal.IsOpen());
  ASSERT_EQ(grantpt(terminal.Get()), 0);
  ASSERT_EQ(unlockpt(terminal.Get()), 0);
  TestDrives t;
  const auto fifo = t.Root() / "stopped.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const platform::FileDescriptor reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(reader.IsOpen());
  const std::string page(1 << 20, 'x');
  for (const std::string& setting : {std::string(ptsname(terminal.Get())), fifo.string()}) {
    PrinterPort port(setting);
    port.SetTimeoutMs(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.Write(page)) << setting;
    const double took = SecondsSince(start);
    EXPECT_TRUE(port.TimedOut()) << setting;
    EXPECT_GE(took, 0.3) << setting;
    EXPECT_LT(took, 5.0) << setting;
    EXPECT_GT(port.Taken(), 0u) << setting;
    EXPECT_LT(port.Taken(), page.size()) << setting;
    EXPECT_FALSE(port.Close()) << setting;
    EXPECT_EQ(port.Problem().rfind("printer time-out: ", 0), 0u) << port.Problem();
    EXPECT_NE(port.Problem().find(" took no byte for 300 ms"), std::string::npos) << port.Problem();
  }
}

// A command that reads nothing (|sleep 3600), or reads everything and never
// ends, is ended after the time-out; one that goes on reading slowly is given
// the time it takes, the time-out counting from the last byte it read.
TEST(PrinterPort, ACommandIsGivenTheTimeOutFromTheLastByteItRead) {
  TestDrives t;
  struct Case {
    const char* script;  // the command, a script: the setting is split on blanks
    bool printed;
    std::uint64_t taken;
  };
  const Case cases[] = {
      {"exec sleep 3600\n", false, 0},
      {"cat >/dev/null\nexec sleep 3600\n", false, 1000},
      {"for i in 1 2 3 4 5 6; do dd bs=100 count=1 status=none >/dev/null; sleep 0.2; done\ncat >/dev/null\n", true,
       1000},
  };
  for (const Case& c : cases) {
    const auto script = t.Root() / "command";
    std::ofstream(script, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << c.script;
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    PrinterPort port("|" + script.string());
    port.SetTimeoutMs(500);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(port.Write(std::string(1000, 'x'))) << c.script;
    EXPECT_EQ(port.Close(), c.printed) << c.script;
    EXPECT_EQ(port.TimedOut(), !c.printed) << c.script;
    EXPECT_LT(SecondsSince(start), 5.0) << c.script;
    EXPECT_EQ(port.Taken(), c.taken) << c.script;
  }
}

// A stop (SIGTERM to us while the catcher lives) ends a write that waits on
// the printer at once, whatever the time-out.
TEST(PrinterPort, AStopEndsAWaitingWrite) {
  TestDrives t;
  const auto fifo = t.Root() / "stopped.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const platform::FileDescriptor reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  platform::InterruptCatcher stop;
  PrinterPort port(fifo.string());
  port.SetTimeoutMs(60000);
  platform::ProgramRun run;
  run.program = "/bin/sh";
  run.arguments = {"-c", "sleep 0.3; kill -TERM " + std::to_string(getpid())};
  run.environment = platform::EnvironmentWith({});
  std::string whyNot;
  auto stopper = platform::StartProgram(run, whyNot);
  ASSERT_TRUE(stopper) << whyNot;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port.Write(std::string(1 << 20, 'x')));
  EXPECT_LT(SecondsSince(start), 5.0);
  EXPECT_FALSE(port.TimedOut());
  EXPECT_EQ(stop.Signal(), SIGTERM);
  stopper->Wait(whyNot);
}

// One setting for the printer's patience, the port's writes and a page
// printer's server alike: 1 to 86400 seconds.
TEST(PrinterPort, TheTimeOutSetting) {
  for (const char* good : {"1", "60", "3601", "86400"})
    EXPECT_EQ(platform::PrinterTimeLimitProblem(good), "") << good;
  for (const char* bad : {"0", "86401", "", "5s", " 5", "-1"})
    EXPECT_EQ(platform::PrinterTimeLimitProblem(bad), "not a whole number of seconds from 1 to 86400") << bad;
  const char* old = getenv("TAMLIN_PRINTER_TIMEOUT");
  const std::string saved = old ? old : "";
  setenv("TAMLIN_PRINTER_TIMEOUT", "2", 1);
  EXPECT_EQ(PrinterPort::FromEnvironment().TimeoutMs(), 2000);
  unsetenv("TAMLIN_PRINTER_TIMEOUT");
  EXPECT_EQ(PrinterPort::FromEnvironment().TimeoutMs(), 60000);
  if (old) setenv("TAMLIN_PRINTER_TIMEOUT", saved.c_str(), 1);
  EXPECT_NE(PrinterPort::SettingHelp().find("TAMLIN_PRINTER_TIMEOUT"), std::string::npos);
}

}  // namespace
