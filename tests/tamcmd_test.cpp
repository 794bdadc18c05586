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
  EXPECT_EQ(missing.out, "Batch file missing\n");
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
  EXPECT_EQ(Run({"a", "b"}).status, 2);
}

}  // namespace
