// tamcmd, the interpreter on its own, run as the real program.
#include <gtest/gtest.h>

#include "tests/programs.h"

namespace {

namespace fs = std::filesystem;

class Tamcmd : public ::testing::Test {
 protected:
  StandInDrives drives{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::path programs = drives.root / "programs";
  void SetUp() override {
    fs::create_directories(programs);
    fs::copy_file("/bin/echo", programs / "probe");
    fs::permissions(programs / "probe", fs::perms::owner_all);
  }
  ProgramResult Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return drives.Run("tamcmd", arguments, {"TAMLIN_PATH=" + programs.string()}, input);
  }
};

TEST_F(Tamcmd, RunsABatchFileByHand) {
  WriteHostFile(drives.program / "JOB.BAT", "probe one\r\nCD \\DWG\r\nprobe two\r\n");
  const auto result = Run({"job"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "\nC:\\TAMLIN>probe one\none\n\nC:\\TAMLIN>CD \\DWG\n\nC:\\DWG>probe two\ntwo\n");

  const auto byPath = Run({"C:\\TAMLIN\\JOB.BAT"});
  EXPECT_EQ(byPath.status, 0);
  const auto missing = Run({"NOJOB"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "Batch file missing: C:\\TAMLIN\\NOJOB.BAT\n");
  EXPECT_EQ(Run({"\\DWG\\none"}).out, "Batch file missing: C:\\DWG\\NONE.BAT\n");
  EXPECT_EQ(Run({"\\NODIR\\X.BAT"}).out, "Batch file missing: \\NODIR\\X.BAT\n");
}

TEST_F(Tamcmd, ReadsLinesFromItsInput) {
  const auto result = Run({}, "probe hello\nCD \\DWG\r\nNOSUCH\nexit\nprobe never\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "C:\\TAMLIN>probe hello\nhello\n\n"
            "C:\\TAMLIN>CD \\DWG\n\n"
            "C:\\DWG>NOSUCH\nBad command or file name\n\n"
            "C:\\DWG>exit\n");
}

TEST_F(Tamcmd, Help) {
  const auto help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("tamcmd FILE.BAT"), std::string::npos);
  EXPECT_NE(help.out.find("TAMLIN_PATH"), std::string::npos);
  const auto wrong = Run({"a", "b", "c"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err.rfind("tamcmd: one batch file at most, and 3 arguments were given: a b c\n\ntamcmd: the DOS", 0),
            0u)
      << wrong.err;
}

// The answer to DEL's question is the whole line: nothing of it runs after.
TEST_F(Tamcmd, TheAnswerToDeleteIsAWholeLine) {
  WriteHostFile(drives.program / "A.TXT", "a");
  const auto result = Run({}, "DEL *.*\nn" + std::string(200, ' ') + "probe RAN\nprobe next\n");
  EXPECT_EQ(result.out.find("RAN"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\nnext\n"), std::string::npos) << result.out;
  EXPECT_TRUE(fs::exists(drives.program / "A.TXT"));
}

// A batch that Ctrl+C ended is not a batch that ran: tamcmd says so in its status.
TEST_F(Tamcmd, ABatchEndedByCtrlCEndsItNonZero) {
  // A host shell here is only the test's way to have a program end by SIGINT.
  fs::copy_file("/bin/sh", programs / "selfint");
  fs::permissions(programs / "selfint", fs::perms::owner_all);
  WriteHostFile(drives.program / "STOP.BAT", "probe 1\r\nselfint -c kill${IFS}-INT${IFS}$$\r\nprobe never\r\n");
  const auto result = Run({"STOP"});
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.out.find("never"), std::string::npos);
  EXPECT_NE(result.out.find("^C\n"), std::string::npos) << result.out;
}

}  // namespace
