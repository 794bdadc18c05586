// An office's drawings as the program shows them: folders and drawings under
// aliases that read as their names, in their number order; the long name of
// what is highlighted on row 22 in Select Files and Edit Selection; both case
// twins reachable; and the scan's report of what it passed over.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "drawings/add_files.h"
#include "drawings/drive_scan.h"
#include "drawings/edit_list.h"
#include "drawings/scan_report.h"
#include "services/disk.h"
#include "services/host_names.h"
#include "services/screen.h"
#include "services/strings.h"
#include "tests/drives.h"
#include "tests/key_script.h"
#include "tests/office_tree.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

const std::string kBar = "\xB3";

// Row 22 as the long name line shows text: centred, in the screen's text
// attribute.
void ExpectLongName(const std::string& text) {
  const int left = RoundHalfEven((80 - static_cast<int>(text.size())) / 2.0);
  EXPECT_EQ(ScreenLine(22), std::string(static_cast<std::size_t>(left), ' ') + text +
                                std::string(80 - text.size() - static_cast<std::size_t>(left), ' '));
  EXPECT_EQ(AttributeAt(22, left + 1), 31);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class OfficeTree : public ::testing::Test {
 protected:
  OfficeTree() {
    office::MakeOfficeTree(t.Host('D'));
    // A drive of drawings the program may not write to.
    t.drives.MapDrive('E', (t.Root() / "E").string());
    t.Write('E', "PLANS/SITE.DWG", "");
    chmod((t.Root() / "E").c_str(), 0555);
    AddFilesPaneState() = {};
    CurrentConfiguration().fileName() = "PLOT14.CFG";
  }
  ~OfficeTree() override { SetReportDirectory(""); }

  void Scan() {
    ScanDrawingDirectories("*.dwg", program.driveList, program.drawingDirectories, program.colours, &report);
  }

  TestDrives t;
  ProgramState program;
  ScanReport report;
};

TEST_F(OfficeTree, TheScanFindsTheFoldersInTheirNumberOrderUnderNamesThatReadAsTheirOwn) {
  Scan();
  EXPECT_EQ(program.drawingDirectories,
            (Texts{"D:\\PROJ2024\\SITEA\\SHEETS", "D:\\PROJ2025\\SITEA\\SHEETS", "D:\\PROJ2026\\OFFIC~11\\LEVEL01",
                   "D:\\PROJ2026\\OFFIC~11\\LEVEL02", "D:\\PROJ2026\\OFFIC~11\\LEVEL03",
                   "D:\\PROJ2026\\OFFIC~11\\LEVEL04", "D:\\PROJ2026\\OFFIC~11\\LEVEL05",
                   std::string("D:\\") + office::kRevisionDos, "D:\\PROJ2026\\SITEA\\SHEETS"}));
  EXPECT_EQ(program.driveList, Texts{"D"});
  // The sheets in their number order, each under the name it has without
  // its blank.
  const int count = CountFiles("D:\\PROJ2025\\SITEA\\SHEETS\\*.dwg");
  ASSERT_EQ(count, office::kSheets);
  std::vector<std::string> names(static_cast<std::size_t>(count) + 1, std::string(12, ' '));
  names[0] = "D:\\PROJ2025\\SITEA\\SHEETS\\*.dwg";
  ReadFileNames(names);
  for (int n = 1; n <= count; ++n) {
    std::string expected = office::SheetName(n);
    expected.erase(expected.find(' '), 1);
    for (auto& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    expected.resize(12, ' ');
    EXPECT_EQ(names[static_cast<std::size_t>(n)], expected) << n;
  }
}

// plan.dwg beside PLAN.DWG: the upper-case one keeps the name, the other is
// reached under an alias of its own, and each leads to its own file.
TEST_F(OfficeTree, BothCaseTwinsAreReachable) {
  const std::string level = "D:\\PROJ2026\\OFFIC~11\\LEVEL01\\";
  const int count = CountFiles(level + "*.DWG");
  ASSERT_EQ(count, 4);
  std::vector<std::string> names(5, std::string(12, ' '));
  names[0] = level + "*.DWG";
  ReadFileNames(names);
  EXPECT_EQ(names, (Texts{level + "*.DWG", "A-101~03.DWG", "A-101~ZA.DWG", "PLAN.DWG    ", "PLAN~4Y.DWG "}));
  EXPECT_EQ(HostPathOf(level + "PLAN.DWG"), t.Host('D', "Projects 2026/Office Tower/Level 01/PLAN.DWG").string());
  EXPECT_EQ(HostPathOf(level + "PLAN~4Y.DWG"), t.Host('D', "Projects 2026/Office Tower/Level 01/plan.dwg").string());
  EXPECT_EQ(LongNameOf(level + "PLAN~4Y.DWG"), "plan.dwg");
  EXPECT_EQ(LongNameOf(level + "PLAN.DWG"), "");
  EXPECT_EQ(LongNameOf(level + "A-101~03.DWG"), "A-101 Floor Plan (rev 2).dwg");
  EXPECT_EQ(LongPathOf(level + "PLAN.DWG"), "Projects 2026\\Office Tower\\Level 01\\PLAN.DWG");
}

// The folder nobody may read, the one whose DOS path would pass 64
// characters, the name no alias carries and the drive that takes no file are
// named in the report, and the line for the terminal says where it is.
TEST_F(OfficeTree, TheScanReportNamesWhatWasPassedOver) {
  Scan();
  EXPECT_EQ(report.passedOver.unreadablePaths, Texts{t.Host('D', office::kLocked).string()});
  EXPECT_EQ(report.passedOver.tooDeepPaths, Texts{t.Host('D', office::kTooDeep).string()});
  EXPECT_EQ(report.passedOver.unnamedPaths, Texts{t.Host('D', office::kUnnamed).string()});
  ASSERT_EQ(report.drivesLeftOut.size(), 1u);
  EXPECT_EQ(report.drivesLeftOut[0].directory, "E:\\");
  EXPECT_EQ(report.drivesLeftOut[0].hostPath, (t.Root() / "E").string());

  const fs::path state = t.Root() / "state";
  SetReportDirectory(state.string());
  const std::string line = WriteScanReport(report);
  const fs::path written = state / std::string(kScanReportName);
  EXPECT_EQ(line,
            "tamlin: the drive scan passed over 1 drive that takes no new file, 1 folder that may not be read, "
            "1 folder past 64 characters and 1 name DOS cannot show; see " +
                written.string());
  const std::string text = ReadText(written);
  const Texts parts = {
      "Drives left out, as no new file can be made in them: 1\n",
      "drawing drives must be writable: the plot files are written beside the drawings",
      "  E:\\  " + (t.Root() / "E").string() + "\n",
      "Folders that may not be read: 1\n  " + t.Host('D', office::kLocked).string() + "\n",
      "Folders whose DOS path would pass 64 characters: 1\n  " + t.Host('D', office::kTooDeep).string() + "\n",
      "Folders and drawings whose names no DOS name can carry: 1\n  " + t.Host('D', office::kUnnamed).string() +
          "\n"};
  for (const std::string& part : parts)
    EXPECT_NE(text.find(part), std::string::npos) << part << " not in\n" << text;

  // A scan that passes over nothing says so in its report, and nothing on
  // the terminal.
  EXPECT_EQ(WriteScanReport(ScanReport()), "");
  EXPECT_NE(ReadText(written).find("nothing was passed over"), std::string::npos);
}

// Row 22 shows the highlighted folder's path below the drive and the
// highlighted drawing's name as the host has them, and nothing in the drive
// pane.
TEST_F(OfficeTree, SelectFilesShowsTheLongNameOfTheHighlightOnRowTwentyTwo) {
  Scan();
  const std::size_t used = ScriptKeys(
      t.machine.console, "@>@v@>@v@<E^@<@!",
      {[] { EXPECT_EQ(ScreenLine(22), std::string(80, ' ')); },
       [] {
         ExpectLongName("Projects 2024\\Site A\\Sheets");
         // The pane as wide as it gets, at column 16.
         EXPECT_EQ(ScreenLine(7, 16, 49), "\xBA PROJ2024\\SITEA\\SHEETS" + std::string(10, ' ') + "\xBA");
       },
       [] { ExpectLongName("Projects 2025\\Site A\\Sheets"); },
       [] {
         ExpectLongName("Sheet 001.dwg");
         for (int n = 1; n <= 13; ++n)
           EXPECT_EQ(ScreenLine(6 + n, 58, 70),
                     "SHEET" + std::string(n < 10 ? "00" : "0") + std::to_string(n) + ".DWG" + kBar)
               << n;
       },
       [] { ExpectLongName("Sheet 002.dwg"); },
       [] {
         // Longer than the row: its end, after "...".
         const std::string path = std::string(office::kRevision);
         std::string shown;
         for (char c : path) shown += c == '/' ? '\\' : c;
         ExpectLongName("..." + shown.substr(shown.size() - 75));
       },
       [] { EXPECT_EQ(ScreenLine(22), std::string(80, ' ')); }});
  AddFilesToList(program.colours, program);
  EXPECT_EQ(used, 7u);
}

// The highlighted entry's path as the host has it, above the details line;
// the delete question's box covers it while it is asked, and it is back
// after; an entry of plain names shows nothing there.
TEST_F(OfficeTree, EditSelectionShowsTheHostPathOfTheHighlightedEntry) {
  t.Write('C', "DWG/PART1.DWG", "");
  AppendDrawing(program.drawings, "D:\\PROJ2024\\SITEA\\SHEETS\\", "SHEET001.DWG", "PLOT14.CFG");
  AppendDrawing(program.drawings, "C:\\DWG\\", "PART1.DWG", "PLOT14.CFG");
  FileInfoRecord info;
  const std::string path = "D:\\Projects 2024\\Site A\\Sheets\\Sheet 001.dwg";
  const std::size_t used = ScriptKeys(t.machine.console, "@v@^#@N@!",
                                      {[&] {
                                         ExpectLongName(path);
                                         EXPECT_NE(ScreenLine(23).find("D:\\PROJ2024\\SITEA\\SHEETS\\SHEET001.dwg"),
                                                   std::string::npos);
                                       },
                                       [] { EXPECT_EQ(ScreenLine(22), std::string(80, ' ')); },
                                       [] {
                                         // The question's box, white on white around the text.
                                         EXPECT_NE(ScreenLine(22).find("Delete this File"), std::string::npos);
                                         EXPECT_EQ(ScreenLine(22).find("Site A"), std::string::npos);
                                       },
                                       [&] { ExpectLongName(path); }});
  EditDrawingList(program.colours, info, program);
  EXPECT_EQ(used, 4u);
  EXPECT_EQ(program.drawings.Count(), 2);
}

}  // namespace
