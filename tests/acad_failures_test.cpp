// Plots that fail: a drawing ACAD cannot read, a renderer that hangs or
// crashes, a helper program that is not installed. Each is one line "ACAD:
// DRAWING.dwg: reason" and status 2, and leaves no plot file (not even an
// earlier one) and nothing in the temporary directory.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <cstdio>
#include <thread>

#include "batch/scripts.h"
#include "platform/host/program_runner.h"
#include "tests/dxf_samples.h"
#include "tests/programs.h"

namespace {

namespace fs = std::filesystem;

// Area E fits the plot to the extents the drawing records, so the cases below that rename or leave
// out those extents can fail.
const ScriptValues kExtents{"13.59", "90.00", "180.00", "0.375", "21.625", "1", "E"};

// Reads the DWG anew on each call, so that a case can cut or overwrite its own copy of the bytes.
std::string Fixture() {
  return ReadHostFile(fs::path(TAMLIN_SOURCE_DIR) / "tests" / "fixtures" / "triangle-2018.dwg");
}

// The test drawing with more entities before the end of its ENTITIES section.
std::string WithEntities(const std::string& entities) {
  // The search runs from the back, so the new entities land in ENTITIES only while that is the
  // drawing's last section. They go before the "  0" that opens ENDSEC, which keeps the pairs of
  // group code and value whole.
  std::string drawing = dxf_samples::TestDrawing(1);
  const std::size_t end = drawing.rfind("  0\nENDSEC\n");
  return drawing.insert(end, entities);
}

// A POLYLINE without its SEQEND: LibreCAD waits on a dialog nobody sees.
std::string HangingDrawing() { return WithEntities("  0\nPOLYLINE\n  8\n0\n 66\n1\n  0\nVERTEX\n  8\n0\n 10\n1.0\n 20\n1.0\n"); }

// A block that holds itself: LibreCAD recurses until it crashes.
std::string CrashingDrawing() {
  // The INSERT among the entities is what draws the block; the second one, inside the block, makes
  // it hold itself.
  std::string drawing = WithEntities("  0\nINSERT\n  8\n0\n  2\nSELF\n 10\n1.0\n 20\n1.0\n");
  // The BLOCKS section goes in front of ENTITIES, so SELF is defined before the first INSERT names
  // it.
  const std::size_t entities = drawing.find("  0\nSECTION\n  2\nENTITIES\n");
  return drawing.insert(entities,
                        "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nSELF\n 70\n0\n 10\n0.0\n 20\n0.0\n"
                        "  0\nINSERT\n  8\n0\n  2\nSELF\n 10\n1.0\n 20\n1.0\n  0\nENDBLK\n  8\n0\n  0\nENDSEC\n");
}

// Replaces each occurrence of from, which must not be empty, since an empty text is found at every
// position.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the text just put in, so a replacement that contains from is not
  // replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Gives each test a configured plotter, a plot script and an empty temporary directory, so that a
// failure comes from what the test itself changes.
class AcadFailures : public ::testing::Test {
 protected:
  AcadFailures() {
    fs::create_directories(temporary);
    fs::create_directories(emptyPath);
    WriteHostFile(drives.program / "TaB001.scr", ReconfigurationScriptText(kExtents));
    WriteHostFile(drives.program / "TaP001.scr", PlotScriptText(kExtents));
    // A plot is refused until a reconfiguration has run, so this comes first. It is an EXPECT
    // because an ASSERT returns from its function, which a constructor does not allow.
    EXPECT_EQ(drives.Run("acad", {"Reconfig", "TaB001"}).status, 0);
  }
  // Stands before the paths below, which are built from its folders: members are initialised in
  // the order they are declared.
  StandInDrives drives{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::path temporary = drives.root / "tmp";
  // Serves as a PATH on which no program can be found.
  fs::path emptyPath = drives.root / "nothing";
  fs::path plot = drives.c / "DWG" / "PART1.prp";
};

TEST_F(AcadFailures, EachFailureIsOneLineNamingTheDrawingAndLeavesNoPlot) {
  const std::string fixture = Fixture();
  std::string binary = "AutoCAD Binary DXF\r\n\x1a";
  // The zero byte is added as a string of length one, because appending a literal would stop at
  // it.
  binary += std::string(1, '\0') + "binary groups";
  // Most drawings are a good one with one change. A DWG names its version in its first six bytes,
  // so "AC1040" before substr(6) changes nothing else; "$EXT" to "$XXT" renames both $EXTMIN and
  // $EXTMAX.
  const struct {
    const char* what;
    std::string drawing;
    std::vector<std::string> environment;
    // Only a part of the message, as some go on with a line or signal number that is not fixed
    // here.
    const char* reason;
  } cases[] = {
      {"a damaged DWG", fixture.substr(0, 19000), {}, "the DWG reader cannot read it: LibreDWG error 256"},
      {"a DWG of a later version", "AC1040" + fixture.substr(6), {}, "a DWG drawing of version AC1040, which the DWG reader cannot read"},
      {"a DXF cut short", dxf_samples::TestDrawing(1).substr(0, 3000), {}, "the DXF text is cut short"},
      {"a DXF with a damaged line", Replaced(dxf_samples::TestDrawing(1), " 40\n", " 4O\n"), {},
       "the DXF text is damaged at line "},
      {"an empty file", "", {}, "the file is empty: it holds no drawing"},
      {"a text file", "Notes on the drawings\n", {}, "the file holds neither a DXF nor a DWG drawing"},
      {"a binary DXF", binary, {}, "a binary DXF drawing cannot be plotted"},
      {"no extents recorded", Replaced(dxf_samples::TestDrawing(1), "$EXT", "$XXT"), {},
       "the drawing records no extents ($EXTMIN, $EXTMAX): plot it by window"},
      {"empty extents", dxf_samples::DxfWriter().Bytes(), {}, "the drawing's extents are empty"},
      {"a DXF that makes LibreCAD hang", HangingDrawing(), {"TAMLIN_ACAD_SECONDS=1"},
       "LibreCAD ran past its time limit of 1 s and was stopped"},
      {"a DXF that makes LibreCAD crash", CrashingDrawing(), {}, "LibreCAD failed (ended by signal "},
      {"LibreCAD not installed", dxf_samples::TestDrawing(1), {"PATH=" + emptyPath.string()},
       "LibreCAD, which draws the plots, is not installed (no librecad on PATH): install the librecad package"},
      {"Node.js not installed", fixture, {"PATH=" + emptyPath.string()},
       "Node.js, which reads DWG drawings, is not installed (no node on PATH): install the nodejs package"},
  };
  for (const auto& c : cases) {
    WriteHostFile(drives.c / "DWG" / "PART1.DWG", c.drawing);
    // Written again for each case, so that its absence afterwards shows this run removed it.
    WriteHostFile(plot, "an earlier plot");
    std::vector<std::string> environment = c.environment;
    environment.push_back("TMPDIR=" + temporary.string());
    const auto result = drives.Run("acad", {"C:\\DWG\\PART1", "TaP001"}, environment);
    EXPECT_EQ(result.status, 2) << c.what;
    const std::string start = "ACAD: C:\\DWG\\PART1.dwg: ";
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(result.err.rfind(start, 0), 0u) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find(c.reason, start.size()), std::string::npos) << c.what << ": " << result.err;
    // The first line end must also be the last character. An empty text would pass here, npos
    // being equal to size() - 1, but it fails the prefix check above.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << c.what << ": one line: " << result.err;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_FALSE(fs::exists(plot)) << c.what;
    EXPECT_TRUE(fs::is_empty(temporary)) << c.what << ": the work folder is gone";
  }
  // Nothing but the drawing is left beside it (no temporary plot file).
  EXPECT_EQ(std::distance(fs::directory_iterator(drives.c / "DWG"), fs::directory_iterator()), 1);
}

// The build puts the DWG reader in the programs' data beside bin/; a copy of acad
// elsewhere has none and says so.
TEST_F(AcadFailures, ADwgReaderThatIsNotInstalled) {
  WriteHostFile(drives.c / "DWG" / "PART1.DWG", Fixture());
  fs::create_directories(drives.root / "elsewhere" / "bin");
  // Only the program is copied, without the share folder that would stand beside bin.
  fs::copy_file(fs::path(TAMLIN_BIN_DIR) / "acad", drives.root / "elsewhere" / "bin" / "acad");
  platform::ProgramRun run;
  run.program = (drives.root / "elsewhere" / "bin" / "acad").string();
  run.arguments = {"C:\\DWG\\PART1", "TaP001"};
  run.workingDirectory = drives.program.string();
  std::vector<std::string> environment = drives.Environment();
  environment.push_back("TMPDIR=" + temporary.string());
  run.environment = platform::EnvironmentWith(environment);
  const fs::path err = drives.root / "acad.err";
  // Must live until the program has run, as the run is given only the descriptor's number.
  const platform::FileDescriptor errors(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  run.errorFd = errors.Get();
  std::string whyNot;
  EXPECT_EQ(platform::RunProgram(run, whyNot), 2) << whyNot;
  const std::string message = ReadHostFile(err);
  // The check stops at "(no " because the full path depends on where the test runs; the next one
  // looks for the path's fixed tail.
  EXPECT_EQ(message.rfind("ACAD: C:\\DWG\\PART1.dwg: the DWG reader is not installed (no ", 0), 0u) << message;
  EXPECT_NE(message.find("/elsewhere/share/tamlin/dwg/dwg2dxf.mjs)"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(plot));
}

TEST_F(AcadFailures, ATimeLimitThatCannotBeUsedEndsAtOnce) {
  WriteHostFile(drives.c / "DWG" / "PART1.DWG", dxf_samples::TestDrawing(1));
  // 0 and 3601 lie just outside the range, "soon" is no number and "12345" is far too large.
  for (const char* value : {"0", "3601", "soon", "12345"}) {
    const auto result = drives.Run("acad", {"C:\\DWG\\PART1", "TaP001"}, {std::string("TAMLIN_ACAD_SECONDS=") + value});
    EXPECT_EQ(result.status, 2) << value;
    EXPECT_EQ(result.err, std::string("acad: TAMLIN_ACAD_SECONDS=") + value +
                              ": not a whole number of seconds from 1 to 3600\n");
    EXPECT_FALSE(fs::exists(plot)) << value;
  }
  // The upper limit itself is accepted, and the same drawing then plots.
  EXPECT_EQ(drives.Run("acad", {"C:\\DWG\\PART1", "TaP001"}, {"TAMLIN_ACAD_SECONDS=3600"}).status, 0);
}

// SIGTERM while LibreCAD hangs: ACAD ends LibreCAD, removes its work and ends
// by the signal, as the batch's runner expects of a program it stops.
TEST_F(AcadFailures, SigtermStopsThePlotAndTheRendererWithIt) {
  WriteHostFile(drives.c / "DWG" / "PART1.DWG", HangingDrawing());
  platform::ProgramRun run;
  run.program = std::string(TAMLIN_BIN_DIR) + "/acad";
  run.arguments = {"C:\\DWG\\PART1", "TaP001"};
  run.workingDirectory = drives.program.string();
  std::vector<std::string> environment = drives.Environment();
  environment.push_back("TMPDIR=" + temporary.string());
  // Far longer than the 30 s this test waits at the end, so the time limit cannot be what ends the
  // plot.
  environment.push_back("TAMLIN_ACAD_SECONDS=600");
  run.environment = platform::EnvironmentWith(environment);
  const fs::path err = drives.root / "acad.err";
  const platform::FileDescriptor errors(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  run.errorFd = errors.Get();
  std::string whyNot;
  auto acad = platform::StartProgram(run, whyNot);
  ASSERT_TRUE(acad) << whyNot;
  // LibreCAD runs once its log is there; its process works in the work folder.
  pid_t librecad = 0;
  // Looks up to 400 times, 25 ms apart, so the sleeps give LibreCAD about 10 s to start.
  for (int i = 0; i < 400 && librecad == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    for (const auto& work : fs::directory_iterator(temporary)) {
      if (!fs::exists(work.path() / "librecad.log")) continue;
      for (const auto& process : fs::directory_iterator("/proc")) {
        std::error_code error;
        // The error code keeps the scan going: a process may have ended since it was listed, and
        // some entries of /proc have no cwd link.
        const auto cwd = fs::read_symlink(process.path() / "cwd", error);
        if (!error && cwd == work.path()) librecad = std::atoi(process.path().filename().c_str());
      }
    }
  }
  ASSERT_NE(librecad, 0) << "LibreCAD never started";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // ACAD is LibreCAD's parent (field 4 of its stat).
  const std::string stat = ReadHostFile("/proc/" + std::to_string(librecad) + "/stat");
  int parent = 0;
  // The name in parentheses may hold blanks or parentheses itself, so reading starts behind the
  // last one. From " S 805 ..." the state is skipped and 805 stored, which counts as one item.
  // Were parent left at 0, the kill below would signal this test's own process group, hence the
  // ASSERT.
  ASSERT_EQ(std::sscanf(stat.c_str() + stat.rfind(')') + 1, " %*c %d", &parent), 1) << stat;
  ASSERT_EQ(::kill(parent, SIGTERM), 0);
  bool timedOut = false;
  int signal = 0;
  // A program ended by a signal gives 128 plus its number, here 128 + 15 = 143.
  EXPECT_EQ(acad->WaitAtMost(std::chrono::seconds(30), timedOut, whyNot, &signal), 128 + SIGTERM) << whyNot;
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(signal, SIGTERM);
  // Signal 0 only asks whether the process exists. One that has ended but was not waited for still
  // does, so this also needs LibreCAD to have been reaped.
  EXPECT_NE(::kill(librecad, 0), 0) << "LibreCAD is gone";
  EXPECT_TRUE(fs::is_empty(temporary));
  EXPECT_FALSE(fs::exists(plot));
  EXPECT_EQ(ReadHostFile(err), "ACAD: C:\\DWG\\PART1.dwg: plot stopped\n");
}

}  // namespace
