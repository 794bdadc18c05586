#include "platform/host/printer_port.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/host/user_directories.h"
#include "platform/host/file_descriptor.h"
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

}  // namespace
