// The whole road of a batch: the batch print writes the batch file and its
// scripts and hands off; the command interpreter runs it with ACAD (which
// plots each drawing into a PDF), EP (which prints it as the 24-pin printer
// does) and Tamsel, all as real programs.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "batch/batch_print.h"
#include "batch/scripts.h"
#include "config/configuration.h"
#include "platform/host/file_descriptor.h"
#include "prompt/command_interpreter.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "services/program.h"
#include "tests/batch_example.h"
#include "tests/drives.h"
#include "tests/escp_decoder.h"
#include "tests/dxf_samples.h"
#include "ui/msgbox.h"

namespace {

namespace fs = std::filesystem;

// A drawing ACAD plots: the test drawing, a comment making each its own size.
std::string DrawingText(std::size_t extra = 0) {
  return "999\n" + std::string(extra, 'd') + "\n" + dxf_samples::TestDrawing(1);
}

// A drawing's line of a DIR listing: name, extension, size, date and time.
std::string Entry(const std::string& name, std::size_t size, const std::string& stamp) {
  char text[64];
  std::snprintf(text, sizeof text, "%-8s DWG%9zu  %s", name.c_str(), size, stamp.c_str());
  return text;
}

// Every host path under root, relative, with "/" for directories.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    names.insert(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
  return names;
}

// The batch print of the list from D:\PLOT (started from C:), then the hand-off
// with the real programs, the run's report going to reports when one is
// named; what the prompt showed.
std::string PrintAndHandOff(TestDrives& t, const DrawingList& list, const std::string& reports = "") {
  ColourSet colours = ColourColours(7);
  const BatchPrintState state = ExampleState();
  bool ended = false;
  try {
    BatchPrint(colours, list, state);
  } catch (const ProgramExit& exit) {
    ended = exit.status == 0;
  }
  EXPECT_TRUE(ended);
  const fs::path screenPath = t.Root() / "screen.txt";
  platform::FileDescriptor screen(::open(screenPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  prompt::CommandInterpreter::Options options;
  options.searchPath = {TAMLIN_BIN_DIR};
  options.outputFd = screen.Get();
  options.environment = t.printer.Environment();
  options.reportDirectory = reports;
  prompt::RunTypedLines(t.drives, TypeAheadText(), options);
  screen.Close();
  MsgBox("", 0, colours);
  return TestDrives::ReadHost(screenPath);
}

std::string Stamp(const std::string& fileData) { return "\r\nprinted DATE at TIME\r\nfile data : " + fileData + "\f"; }

// Names that DOS allows but a shell would read reach the programs as written;
// names DOS forbids are seen only under their aliases; nothing else is started
// or made.
TEST(BatchEndToEnd, NamesReachTheProgramsAsWrittenAndNothingElseRuns) {
  TestDrives t;
  t.MakeFolder('D', "PLOT");
  t.MakeFolder('D', "WORK");
  t.Write('C', "$(TOUCH)/$HOME.DWG", DrawingText(1));
  t.Write('C', "`ID`/A'B.DWG", DrawingText(2));
  t.Write('C', "A&B/%PATH%.DWG", DrawingText(3));
  for (const char* hostile : {"A&B/a b.dwg", "A&B/a|b.dwg", "A&B/$(touch${IFS}x).dwg", "A&B/semi;colon/Z.DWG",
                              "A&B/ok.dwg.sh"})
    t.Write('C', hostile, "h");
  t.Write('C', "A&B/x;touch PWNED.dwg", DrawingText(4));
  const std::size_t size = DrawingText(0).size();
  for (const char* name : {"$(TOUCH)/$HOME.DWG", "`ID`/A'B.DWG", "A&B/%PATH%.DWG", "A&B/x;touch PWNED.dwg"})
    t.SetTime('C', name, 2001, 2, 3, 4, 5);
  ChangeDrive("D");
  ChangeDirectory("D:\\PLOT");
  EnsureUserScript();
  SaveConfiguration("$(X)&Y", "13.59", "-w ", "-d1 ");
  SetDefaultConfiguration();
  const std::set<std::string> before = Tree(t.Root());

  // What the listing of the drawings' directory shows is what can be picked.
  prompt::CommandInterpreter::Options quiet;
  const fs::path listingPath = t.Root() / "listing.txt";
  platform::FileDescriptor listingFile(::open(listingPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  quiet.outputFd = listingFile.Get();
  prompt::CommandInterpreter(t.drives, quiet).RunLine("DIR C:\\A&B");
  listingFile.Close();
  const std::string listing = TestDrives::ReadHost(listingPath);
  EXPECT_NE(listing.find("%PATH%   DWG"), std::string::npos) << listing;
  for (const std::string& aliased : {Entry("X_TOU~BT", size + 4, " 2-03-01   4:05a x;touch PWNED.dwg"),
                                     std::string(" a b.dwg"), std::string(" a|b.dwg"),
                                     std::string(" $(touch${IFS}x).dwg"), std::string("SEMI_~BH     <DIR>"),
                                     std::string(" semi;colon"), std::string("OKDWG~YB SH "), std::string(" ok.dwg.sh")})
    EXPECT_NE(listing.find(aliased), std::string::npos) << aliased << " not in\n" << listing;
  EXPECT_NE(listing.find("        9 File(s)"), std::string::npos) << listing;  // with . and ..

  DrawingList list;
  AppendDrawing(list, "C:\\$(TOUCH)\\", "$HOME.DWG", "$(X)&Y.CFG");
  AppendDrawing(list, "C:\\`ID`\\", "A'B.DWG", "$(X)&Y.CFG");
  AppendDrawing(list, "C:\\A&B\\", "%PATH%.DWG", "$(X)&Y.CFG");
  AppendDrawing(list, "C:\\A&B\\", "X_TOU~BT.DWG", "$(X)&Y.CFG");
  const std::string shown = PrintAndHandOff(t, list);
  EXPECT_EQ(shown.find("Bad command"), std::string::npos) << shown;

  std::string expected;
  for (const auto& [drawing, entry] : std::vector<std::pair<std::string, std::string>>{
           {"C:\\$(TOUCH)\\$HOME", Entry("$HOME", size + 1, " 2-03-01   4:05a")},
           {"C:\\`ID`\\A'B", Entry("A'B", size + 2, " 2-03-01   4:05a")},
           {"C:\\A&B\\%PATH%", Entry("%PATH%", size + 3, " 2-03-01   4:05a")},
           {"C:\\A&B\\X_TOU~BT", Entry("X_TOU~BT", size + 4, " 2-03-01   4:05a x;touch PWNED.dwg")}}) {
    const std::size_t cut = drawing.rfind('\\');
    expected += "<PLOT Q140 *32>" +
                Stamp(drawing.substr(0, cut + 1) + entry);
  }
  EXPECT_EQ(EpPlotsShown(WithoutStampTimes(t.Printed())), expected);
  // Not a file more or less than before, but the printer's output.
  std::set<std::string> after = Tree(t.Root());
  after.erase("screen.txt");
  after.erase("listing.txt");
  after.erase("LPT1.PRN");
  std::set<std::string> expectedTree = before;
  for (auto it = expectedTree.begin(); it != expectedTree.end();) {
    it = it->size() > 4 && it->substr(it->size() - 4) == ".scr" ? expectedTree.erase(it) : std::next(it);
  }
  EXPECT_EQ(after, expectedTree);
}

TEST(BatchEndToEnd, ThreeDrawingsUnderTwoConfigurations) {
  TestDrives t;
  t.Write('C', "DWG/PART1.DWG", DrawingText(12345));
  t.Write('C', "DWG/part2.dwg", DrawingText(678));
  t.Write('D', "X/Plan.dwg", DrawingText(90));
  const std::size_t size = DrawingText(0).size();
  t.SetTime('C', "DWG/PART1.DWG", 1991, 1, 15, 10, 30);
  t.SetTime('C', "DWG/part2.dwg", 2026, 12, 20, 0, 5);
  t.SetTime('D', "X/Plan.dwg", 1999, 12, 31, 23, 59);
  // Tamlin started from C: with D:\WORK current on D:, and made its own D:\PLOT current.
  StartAsTheExample(t);
  SaveConfiguration("WIDE", "13.59", "-w ", "-d2 ");
  SaveConfiguration("NARROW", "7.99", " ", "-d5 ");
  SetDefaultConfiguration();

  DrawingList list;
  AppendDrawing(list, "C:\\DWG\\", "PART1.DWG", "WIDE.CFG");
  AppendDrawing(list, "C:\\DWG\\", "PART2.DWG", "WIDE.CFG");
  AppendDrawing(list, "D:\\X\\", "PLAN.DWG", "NARROW.CFG");
  const std::string shown = PrintAndHandOff(t, list);
  EXPECT_EQ(shown.find("Bad command"), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(0, 18), "\nD:\\PLOT>TaBatch\n\n") << shown;

  // Per drawing: EP's header and copy of the plot, then the stamp.
  EXPECT_EQ(EpPlotsShown(WithoutStampTimes(t.Printed())),
            "<PLOT Q140 *38>" +
                Stamp("C:\\DWG\\" + Entry("PART1", size + 12345, " 1-15-91  10:30a")) +
                "<PLOT Q140 *38>" +
                Stamp("C:\\DWG\\" + Entry("PART2", size + 678, "12-20-26  12:05a")) +
                "<PLOT Q85 *40>" +
                Stamp("D:\\X\\" + Entry("PLAN", size + 90, "12-31-99  11:59p")));

  // Nothing of the batch is left (File.dat, the plot files, the scripts, the
  // batch file, ACAD's plotter settings); the drawings and the
  // configurations are.
  EXPECT_EQ(Tree(t.Host('C')), (std::set<std::string>{"DWG/", "DWG/PART1.DWG", "DWG/part2.dwg", "TAMLIN/"}));
  EXPECT_EQ(Tree(t.Host('D')), (std::set<std::string>{"PLOT/", "PLOT/NARROW.cfg", "PLOT/WIDE.cfg", "WORK/", "X/",
                                                      "X/Plan.dwg"}));
  // The start drive and the program drive's start directory are back.
  EXPECT_EQ(t.drives.CurrentDrive(), 'C');
  EXPECT_EQ(t.drives.CurrentDirectory('D'), "\\WORK");
  EXPECT_EQ(t.drives.CurrentDirectory('C'), "\\");
}

// Drawings as users name them, in folders as users name them: the batch reaches
// each by its aliases, and every one is plotted, printed and stamped with the
// name the user knows.
TEST(BatchEndToEnd, LongNamedDrawingsInLongNamedFolders) {
  TestDrives t;
  struct Drawing {
    char drive;
    const char* folder;
    const char* name;
    int size;
  } drawings[] = {
      {'C', "Projects 2026/Ground floor", "A-101 Floor Plan.dwg", 5},
      {'C', "Projects 2026/Ground floor", "A-102 Ceiling Plan.dwg", 17},
      {'D', "Site Works (final)", "Site plan v2.1.dwg", 3},
  };
  for (const auto& d : drawings) {
    const std::string path = std::string(d.folder) + "/" + d.name;
    t.Write(d.drive, path, DrawingText(static_cast<std::size_t>(d.size)));
    t.SetTime(d.drive, path, 2001, 2, 3, 4, 5);
  }
  t.MakeFolder('D', "PLOT");
  t.MakeFolder('D', "WORK");
  ChangeDrive("D");
  ChangeDirectory("D:\\PLOT");
  EnsureUserScript();
  SaveConfiguration("WIDE", "13.59", "-w ", "-d2 ");
  SetDefaultConfiguration();

  // The drawings as a user picks them: by the names the searches show.
  DrawingList list;
  std::string expected;
  for (const auto& d : drawings) {
    const auto folder = t.drives.DosPathOfHost(t.Host(d.drive, d.folder).string());
    ASSERT_TRUE(folder) << d.folder;
    const auto search = t.drives.Find(*folder + "\\*.DWG", 0);
    ASSERT_TRUE(search);
    std::string alias;
    for (std::size_t i = 0; i < search->Count(); ++i)
      if ((*search)[i].hostName == d.name) alias = (*search)[i].name;
    ASSERT_EQ(alias.size(), 12u) << d.name;
    AppendDrawing(list, *folder + "\\", alias, "WIDE.CFG");
    const std::string drawing = *folder + "\\" + alias.substr(0, 8);
    expected += "<PLOT Q140 *38>" +
                Stamp(*folder + "\\" + Entry(alias.substr(0, 8), DrawingText(d.size).size(), std::string(" 2-03-01   4:05a ") + d.name));
  }
  const std::string shown = PrintAndHandOff(t, list, (t.Root() / "state").string());
  EXPECT_EQ(shown.find("Bad command"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\n11 program lines ran, none failed.\n"), std::string::npos) << shown;
  EXPECT_EQ(EpPlotsShown(WithoutStampTimes(t.Printed())), expected);
  // The drawings are as they were, and nothing of the batch is left beside them.
  EXPECT_EQ(Tree(t.Host('C')), (std::set<std::string>{"Projects 2026/", "Projects 2026/Ground floor/",
                                                      "Projects 2026/Ground floor/A-101 Floor Plan.dwg",
                                                      "Projects 2026/Ground floor/A-102 Ceiling Plan.dwg",
                                                      "TAMLIN/"}));
  EXPECT_EQ(Tree(t.Host('D', "Site Works (final)")), (std::set<std::string>{"Site plan v2.1.dwg"}));
}

}  // namespace
