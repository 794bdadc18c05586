// The page printer's pages as jobs of a real print queue: a CUPS server of
// the test's own, its queues printing into files.
#include "platform/host/cups_queue.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

#include "platform/host/printer_port.h"
#include "tests/private_cups.h"
#include "tests/programs.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::PrinterPort;

using namespace std::string_literals;

// A band of three columns on the 14-inch carriage and a stamp under it.
const std::string kPage = "\x1BQ\x8C\x1B*\x27\x03\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\r\x1BJ\x18"s +
                          "\r\nprinted 01-15-1991 at 10:31:07\r\nfile data : C:\\DWG\\PART1    DWG    12345\f";

// An environment variable set for the test, put back after.
class Setting {
 public:
  Setting(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = old;
    had_ = old != nullptr;
    ::setenv(name, value.c_str(), 1);
  }
  ~Setting() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

class CupsQueueTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    // Queues are made over the server's socket as root, as CI runs.
    if (::geteuid() != 0) GTEST_SKIP() << "a private CUPS server's queues are made as root";
    ASSERT_EQ(cups.Problem(), "");
  }
  PrinterPort Port(const std::string& setting) { return PrinterPort(setting, (dir / "spool").string()); }
  PrivateCups cups;
  Setting server{"CUPS_SERVER", cups.Socket()};
};

TEST_F(CupsQueueTest, PagesArriveAsPdfJobsOfTheirOwnSize) {
  ASSERT_TRUE(cups.AddQueue("roll"));
  for (const std::string& setting :
       {std::string("cups:roll"), "ipp://127.0.0.1:" + std::to_string(cups.Port()) + "/printers/roll"}) {
    fs::remove(cups.Output("roll"));
    PrinterPort port = Port(setting);
    EXPECT_TRUE(platform::PrinterStatusReady(port.Status())) << setting << ": " << port.Problem();
    ASSERT_EQ(port.BeginBatch(), "");
    EXPECT_TRUE(port.Write(kPage)) << setting << ": " << port.Problem();
    EXPECT_TRUE(port.Close());
    const auto end = port.EndBatch();
    ASSERT_EQ(end.pages.size(), 1u) << setting;
    EXPECT_EQ(end.pages[0].rfind("roll-", 0), 0u) << end.pages[0];
    // What the printer got: the page at its own size, 14 inches by the print and its margins.
    const auto size = PdfPageInches(cups.Output("roll"), dir);
    ASSERT_TRUE(size) << ReadHostFile(cups.Root() / "log/error_log");
    EXPECT_NEAR(size->first, 14, 0.01);
    EXPECT_NEAR(size->second, 0.2 + 48 / 360.0 + 3 / 6.0 + 0.2, 0.01);
    EXPECT_NE(PdfText(cups.Output("roll"), dir).find("file data : C:\\DWG\\PART1"), std::string::npos);
  }
  // The jobs as the server keeps them: PDF documents, completed.
  const auto jobs = cups.Admin("lpstat", {"-W", "completed", "-o", "roll"});
  EXPECT_NE(jobs.out.find("roll-1 "), std::string::npos) << jobs.out;
  EXPECT_NE(jobs.out.find("roll-2 "), std::string::npos) << jobs.out;
  EXPECT_NE(ReadHostFile(cups.Root() / "log/error_log").find("File of type application/pdf queued"),
            std::string::npos);
}

// A queue that will not take the page now is a failed print with its reason.
TEST_F(CupsQueueTest, AStoppedAQueueRejectingJobsAndAMissingQueueFailWithTheirReasons) {
  ASSERT_TRUE(cups.AddQueue("stopped"));
  ASSERT_TRUE(cups.AddQueue("closed"));
  ASSERT_EQ(cups.Admin("cupsdisable", {"-r", "out of paper", "stopped"}).status, 0);
  ASSERT_EQ(cups.Admin("cupsreject", {"-r", "closed for the night", "closed"}).status, 0);
  struct Case {
    const char* setting;
    const char* reason;
  } cases[] = {
      {"cups:stopped", "the print queue stopped is stopped: out of paper"},
      {"cups:closed", "the print queue closed does not accept jobs: closed for the night"},
      {"cups:nosuch", "the print queue nosuch at"},
  };
  for (const Case& c : cases) {
    PrinterPort port = Port(c.setting);
    EXPECT_FALSE(platform::PrinterStatusReady(port.Status())) << c.setting;
    EXPECT_FALSE(port.Write(kPage)) << c.setting;
    EXPECT_NE(port.Problem().find(c.reason), std::string::npos) << c.setting << ": " << port.Problem();
    EXPECT_FALSE(port.Close());
  }
  EXPECT_FALSE(fs::exists(cups.Output("stopped")));
}

// A print server that takes the connection and never answers: the writer
// gives up after the time limit, however long the server would keep it.
TEST_F(CupsQueueTest, AServerThatDoesNotAnswerFailsAtTheTimeLimit) {
  const PrivateCups::SilentPort silent;
  ASSERT_GT(silent.Port(), 0);
  const Setting limit("TAMLIN_PRINTER_TIMEOUT", "1");
  PrinterPort port = Port("ipp://127.0.0.1:" + std::to_string(silent.Port()) + "/printers/roll");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port.Write(kPage));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_NE(port.Problem().find("no answer from the print server 127.0.0.1:"), std::string::npos) << port.Problem();
  EXPECT_NE(port.Problem().find("within 1 seconds"), std::string::npos) << port.Problem();
  EXPECT_GE(waited, 0.9);
  EXPECT_LT(waited, 10) << "it never hangs";
}

// A job the printer never gets on with (a printer that took the connection
// and hangs) fails at the time limit and is taken back from the queue, so
// that it never prints later, unannounced.
TEST_F(CupsQueueTest, AJobThatGetsNoFurtherIsCancelledAtTheTimeLimit) {
  const PrivateCups::SilentPort printer;
  ASSERT_TRUE(cups.AddQueue("stuck", "socket://127.0.0.1:" + std::to_string(printer.Port())));
  const Setting limit("TAMLIN_PRINTER_TIMEOUT", "2");
  PrinterPort port = Port("cups:stuck");
  EXPECT_FALSE(port.Write(kPage));
  EXPECT_NE(port.Problem().find("job stuck-1 got no further within 2 seconds"), std::string::npos) << port.Problem();
  const auto jobs = cups.Admin("lpstat", {"-W", "not-completed", "-o", "stuck"});
  EXPECT_EQ(jobs.out.find("stuck-1"), std::string::npos) << jobs.out;
}

TEST(CupsQueueSettings, TheTimeLimit) {
  for (const char* bad : {"0", "86401", "-1", "1.5", "ten", ""})
    EXPECT_NE(platform::PrinterTimeLimitProblem(bad), "") << bad;
  for (const char* good : {"1", "60", "3600", "86400"})
    EXPECT_EQ(platform::PrinterTimeLimitProblem(good), "") << good;
}

}  // namespace
