// Tamlin itself on a terminal under tmux, on the demo drives in a temporary
// folder, with keys sent as a user types them: from the title to the batch
// that runs after the hand-off, out through "Exit to Dos", and a configuration
// changed, saved and selected again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "prompt/run_report.h"
#include "tests/dxf_samples.h"
#include "tests/escp_decoder.h"
#include "tests/pdf_tools.h"
#include "tests/plot_raster.h"
#include "tests/programs.h"
#include "tests/tamlin_pane.h"

namespace {

namespace fs = std::filesystem;

class TamlinTmux : public DemoDrivesTmux {
 protected:
  TamlinTmux() : DemoDrivesTmux("tamlin_tmux") {}

  // The shell line the pane runs: a mark on the shell's screen, Tamlin from
  // D:\ on the demo drives, and a mark once the shell has it back. before:
  // words in front of Tamlin's environment (a limit of its resources);
  // lpt1: the printer; installed: the directory of installed programs to run
  // Tamlin from, with the default search path; else path: where the batch
  // finds its programs.
  std::string Command(const std::string& before = "", const std::string& lpt1 = "",
                      const std::string& installed = "", const std::string& path = TAMLIN_BIN_DIR) const {
    return PaneCommand(root / "D",
                       {"TAMLIN_DRIVE_C=" + (root / "C").string(), "TAMLIN_DRIVE_D=" + (root / "D").string(),
                        "TAMLIN_PROGRAM_DIR=C:\\TAMLIN", "TAMLIN_LPT1=" + (lpt1.empty() ? Lpt1().string() : lpt1),
                        installed.empty() ? "TAMLIN_PATH=" + path : std::string("PATH=/usr/bin:/bin"),
                        "XDG_STATE_HOME=" + (root / "state").string()},
                       "echo SHELL-BEFORE && " + before, installed.empty() ? BuiltProgram("tamlin") : installed + "/tamlin");
  }
  std::set<std::string> ProgramFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(ProgramDirectory())) names.insert(entry.path().filename().string());
    return names;
  }
};

// From the title: the configuration WIDE selected, FLOOR1 and FLOOR2 of
// D:\PLANS marked with it, and ROOF too when asked; Files' menu is open.
void SelectWideAndMarkTheFloorPlans(TmuxSession& tmux, bool roofToo = false) {
  ASSERT_TRUE(PastTheTitle(tmux));
  EXPECT_TRUE(Has(tmux.Screen(), "Select Configuration"));
  EXPECT_TRUE(Has(tmux.Output(), "Scanning all Drives")) << "the scan's box went to the terminal";
  ASSERT_TRUE(SelectWide(tmux));

  // Files, Select Files: on to the directories, PLANS, its files; mark two.
  ASSERT_TRUE(OpenSelectFiles(tmux));
  tmux.Keys("Right");
  ASSERT_TRUE(UntilHighlighted(tmux, 7, ".."));
  ASSERT_TRUE(Press(tmux, "Down", "BRACKET.DWG"));
  ASSERT_TRUE(Press(tmux, "Down", "HINGE.DWG"));
  ASSERT_TRUE(Press(tmux, "Down", "FLOOR1.DWG"));
  tmux.Keys("Right");
  ASSERT_TRUE(UntilHighlighted(tmux, 7, "FLOOR1.DWG"));
  ASSERT_TRUE(Press(tmux, "Enter", "FLOOR1.DWG  " + kVertical + " " + kMark));
  tmux.Keys("Down");
  ASSERT_TRUE(UntilHighlighted(tmux, 8, "FLOOR2.DWG"));
  ASSERT_TRUE(Press(tmux, "Enter", "FLOOR2.DWG  " + kVertical + " " + kMark));
  if (roofToo) {
    tmux.Keys("Down");
    ASSERT_TRUE(UntilHighlighted(tmux, 9, "ROOF.DWG"));
    ASSERT_TRUE(Press(tmux, "Enter", "ROOF.DWG    " + kVertical + " " + kMark));
  }
  ASSERT_TRUE(Press(tmux, "Escape", "Edit Selection"));
}

TEST_F(TamlinTmux, FromTheTitleToTheBatchRunAfterTheHandOff) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux(Command(), "road");
  SelectWideAndMarkTheFloorPlans(tmux);
  if (HasFatalFailure()) return;

  // The edit list shows both, with their configuration.
  ASSERT_TRUE(Press(tmux, "Down Enter", "E D I T    L I S T"));
  ASSERT_TRUE(tmux.UntilText("FLOOR2   " + kVertical + " WIDE")) << tmux.Screen();
  EXPECT_TRUE(Has(tmux.Screen(), "FLOOR1   " + kVertical + " WIDE")) << tmux.Screen();
  EXPECT_TRUE(Has(tmux.Screen(), "Total Files in List = 2")) << tmux.Screen();
  ASSERT_TRUE(Press(tmux, "Escape", "Select Files"));

  // Print: the batch runs on the shell's screen, then the shell is back.
  ASSERT_TRUE(BatchPrint(tmux));
  ASSERT_TRUE(tmux.UntilText("SHELL-BACK 0")) << tmux.Screen();
  const std::string history = tmux.History();
  const std::string lines[] = {"C:\\TAMLIN>TaBatch", "C:\\TAMLIN>ACAD Reconfig TaB001",
                                 "C:\\TAMLIN>ACAD D:\\PLANS\\FLOOR1 TaP001", "C:\\TAMLIN>EP -fD:\\PLANS\\FLOOR2.prp",
                                 "C:\\TAMLIN>Tamsel", "C:\\TAMLIN>DEL Ta*.scr", "D:\\>DEL C:\\TAMLIN\\TaBatch.bat",
                                 "8 program lines ran, none failed.", "The report of this run: ",
                                 "The printer output (LPT1) went to the file " + Lpt1().string()};
  for (const std::string& line : lines) EXPECT_TRUE(Has(history, line)) << line << " not in\n" << history;
  // The report of the run, each program line in it.
  const auto reports = prompt::ReportsIn((root / "state" / "tamlin").string());
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = ReadHostFile(reports[0]);
  for (const char* line : {"  0                         ACAD D:\\PLANS\\FLOOR1 TaP001\n",
                           "  0                         Tamsel\n", "  0                         ACAD Reconfig TaUser\n"})
    EXPECT_TRUE(Has(report, line)) << line << " not in\n" << report;
  // The batch shows on the normal screen, where the shell's own line still is.
  EXPECT_LT(history.find("SHELL-BEFORE"), history.find("C:\\TAMLIN>TaBatch")) << history;
  EXPECT_EQ(tmux.PaneValue("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.PaneValue("#{cursor_flag}"), "1");

  // LPT1: per drawing EP's plot on the 14-inch carriage at 90 x 180 and Tamsel's stamp under it.
  const std::string printed = EpPlotsShown(ReadHostFile(Lpt1()));
  const std::size_t first = printed.find("<PLOT Q140 *38>");
  const std::size_t firstStamp = printed.find("file data : D:\\PLANS\\FLOOR1   DWG");
  const std::size_t second = printed.find("<PLOT Q140 *38>", first + 1);
  const std::size_t secondStamp = printed.find("file data : D:\\PLANS\\FLOOR2   DWG");
  ASSERT_EQ(first, 0u) << printed;
  EXPECT_LT(first, firstStamp) << printed;
  EXPECT_LT(firstStamp, second) << printed;
  EXPECT_LT(second, secondStamp);
  EXPECT_NE(secondStamp, std::string::npos) << printed;
  // The scripts, the user script among them, the batch file, its record of
  // the picked drawings and File.dat are gone; the lock file stays.
  EXPECT_EQ(ProgramFiles(), (std::set<std::string>{".tamlin-lock", "NARROW.cfg", "WIDE.cfg"}));
  EXPECT_FALSE(fs::exists(root / "D" / "PLANS" / "FLOOR1.prp"));
}

// The demo's printer makes PDF pages: after a batch of three drawings there
// are three pages, each with its plot and its stamp under it, and the
// batch's summary names them.
TEST_F(TamlinTmux, TheDemoPrinterMakesAPdfPageOfEachPlotWithItsStamp) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const fs::path pages = root / "PRINTED";
  TmuxSession tmux(Command("", "pdf:" + pages.string()), "pages");
  SelectWideAndMarkTheFloorPlans(tmux, true);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(BatchPrint(tmux));
  ASSERT_TRUE(tmux.UntilText("SHELL-BACK 0")) << tmux.Screen();
  const std::string history = tmux.History();
  EXPECT_TRUE(Has(history, "11 program lines ran, none failed.")) << history;
  // The line is longer than the terminal: it goes on on the next rows.
  std::string joined = history;
  joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
  EXPECT_TRUE(Has(joined, "The printer output (LPT1) went to the PDF pages in " + pages.string() +
                              ": page-000001.pdf, page-000002.pdf, page-000003.pdf."))
      << history;
  int number = 0;
  for (const char* drawing : {"FLOOR1", "FLOOR2", "ROOF"}) {
    const fs::path page = pages / ("page-00000" + std::to_string(++number) + ".pdf");
    const std::string text = PdfText(page, root / "scratch");
    EXPECT_TRUE(Has(text, std::string("file data : D:\\PLANS\\") + drawing)) << page << "\n" << text;
    // WIDE's window at 1:1 on a page of 0.2 + 21.25 + 0.5 + 0.2 inches (the
    // stamp's three lines), 14 inches across; at WIDE's density, 90 across
    // and 180 along, the plot's ink lies in its 21.25 inches and the stamp's
    // under them.
    const auto size = PdfPageInches(page, root / "scratch");
    ASSERT_TRUE(size) << page;
    EXPECT_DOUBLE_EQ(size->first, 14) << page;
    EXPECT_NEAR(size->second, 0.2 + 21.25 + 0.5 + 0.2, 1e-6) << page;
    const auto raster = PdfRaster(page, 90, 180, root / "scratch");
    ASSERT_TRUE(raster) << page;
    const auto [top, bottom] = InkedRows(*raster, 0, raster->width);
    EXPECT_GE(top, 36) << page;
    EXPECT_GT(bottom, 36 + 21.25 * 180) << page << ": the stamp under the plot";
    long plotInk = 0;
    for (int y = 36; y < 36 + 21.25 * 180; ++y)
      for (int x = 18; x < 18 + 13.59 * 90; ++x) plotInk += raster->At(x, y);
    EXPECT_GT(plotInk, 1000) << page << ": the plot";
  }
  EXPECT_FALSE(fs::exists(pages / "page-000004.pdf"));
}

// make install: the programs, their data directory, the manual pages and the
// copyright file go under DESTDIR and the prefix; Tamlin started from there
// runs its batch with the programs beside it, found by the default search
// path; make uninstall takes away exactly what the install put there, the
// directories it made included.
TEST_F(TamlinTmux, TheInstalledProgramsRunABatchAndUninstallTakesThemAway) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const fs::path dest = root / "dest";
  const fs::path record = root / "installed.txt";
  const std::string tools = std::string(TAMLIN_SOURCE_DIR) + "/tools/";
  ASSERT_EQ(std::system(("DESTDIR=" + ShellQuote(dest.string()) + " sh " + ShellQuote(tools + "install.sh") + " " +
                         ShellQuote(TAMLIN_BUILD_DIR) + " /usr " + ShellQuote(record.string()) + " >/dev/null")
                            .c_str()),
            0);
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dest))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), dest).string());
  for (const char* program : {"tamlin", "tamsel", "tamcmd", "acad", "ep"}) {
    EXPECT_EQ(files.count(std::string("usr/bin/") + program), 1u) << program;
    EXPECT_EQ(files.count(std::string("usr/share/man/man1/") + program + ".1"), 1u) << program;
  }
  EXPECT_TRUE(fs::is_directory(dest / "usr" / "share" / "tamlin"));
  EXPECT_EQ(files.count("usr/share/doc/tamlin/copyright"), 1u);
  const std::string recorded = ReadHostFile(record);
  for (const std::string& file : files) EXPECT_TRUE(Has(recorded, (dest / file).string() + "\n")) << file;

  TmuxSession tmux(Command("", "", (dest / "usr" / "bin").string()), "installed");
  SelectWideAndMarkTheFloorPlans(tmux);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(BatchPrint(tmux));
  ASSERT_TRUE(tmux.UntilText("SHELL-BACK")) << tmux.Screen();
  const std::string history = tmux.History();
  for (const char* line : {"SHELL-BACK 0", "8 program lines ran, none failed.", "ACAD: plotted D:\\PLANS\\FLOOR2.dwg"})
    EXPECT_TRUE(Has(history, line)) << line << " not in\n" << history;
  const std::string printed = EpPlotsShown(ReadHostFile(Lpt1()));
  EXPECT_TRUE(Has(printed, "<PLOT Q140 *38>\r\nprinted ")) << printed;
  EXPECT_TRUE(Has(printed, "file data : D:\\PLANS\\FLOOR2   DWG")) << printed;

  ASSERT_EQ(std::system(("cmake -DRECORD=" + ShellQuote(record.string()) + " -P " +
                         ShellQuote(tools + "uninstall.cmake") + " >/dev/null")
                            .c_str()),
            0);
  EXPECT_FALSE(fs::exists(dest)) << "the install made it";
  EXPECT_FALSE(fs::exists(record));
}

// A file-size limit in the user's shell is a full disk to Tamlin: the run's
// report cannot be written whole, which the end of the batch says, and the
// batch and Tamlin still end as they should. The plots cannot be written
// either: ACAD says so, EP finds no plot, and the summary counts both; so
// the hand-off ends with status 1.
TEST_F(TamlinTmux, AFileSizeLimitDoesNotEndTheHandOff) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  // Enough for the batch file, its scripts and File.dat, not for the report.
  TmuxSession tmux(Command("prlimit --fsize=768", "/dev/null"), "limit");
  SelectWideAndMarkTheFloorPlans(tmux);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(BatchPrint(tmux));
  ASSERT_TRUE(tmux.UntilText("SHELL-BACK")) << tmux.Screen();
  const std::string history = tmux.History();
  for (const char* line : {"SHELL-BACK 1", "8 program lines ran, 4 failed:",
                           "ACAD: D:\\PLANS\\FLOOR1.dwg: cannot write its copy for LibreCAD in ",
                           "The printer output (LPT1) went to the device /dev/null.",
                           "No report of this run could be written: "})
    EXPECT_TRUE(Has(history, line)) << line << " not in\n" << history;
  EXPECT_TRUE(Has(history, "File too large")) << history;
}

// On the add-files screen, marks the file on row 7 of the file pane once the
// keys have taken the highlight there.
void MarkFile(TmuxSession& tmux, const std::string& keys, int row, const std::string& directory,
              const std::string& file) {
  std::size_t start = 0;
  while (start < keys.size()) {
    std::size_t end = keys.find(' ', start);
    if (end == std::string::npos) end = keys.size();
    tmux.Keys(keys.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_TRUE(UntilHighlighted(tmux, row, directory));
  tmux.Keys("Right");
  ASSERT_TRUE(UntilHighlighted(tmux, 7, file));
  ASSERT_TRUE(Press(tmux, "Enter", file + std::string(12 - file.size(), ' ') + kVertical + " " + kMark));
  ASSERT_TRUE(Press(tmux, "Escape", "Edit Selection"));
}

// Two drawings under two configurations, printed in one batch: each plot is
// made as its configuration says. An EP in front of the real one keeps a copy
// of each plot file it is given, which is measured after the batch.
TEST_F(TamlinTmux, TwoDrawingsUnderTwoConfigurationsPlotEachAsItsConfigurationSays) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const fs::path bin = root / "bin";
  const fs::path kept = root / "kept";
  fs::create_directories(bin);
  fs::create_directories(kept);
  WriteHostFile(bin / "ep", "#!/bin/sh\n"
                            "for arg in \"$@\"; do case \"$arg\" in -f*) plot=${arg#-f} ;; esac; done\n"
                            "host=$(" + ShellQuote(BuiltProgram("tamcmd")) + " --host-path \"$plot\") && cp \"$host\" " +
                            ShellQuote(kept.string()) + "\n"
                            "exec " + ShellQuote(BuiltProgram("ep")) + " \"$@\"\n");
  fs::permissions(bin / "ep", fs::perms::owner_all);
  TmuxSession tmux(Command("", "", "", bin.string() + ":" + TAMLIN_BIN_DIR), "two");
  ASSERT_TRUE(PastTheTitle(tmux));
  // WIDE for the bracket (D:\PARTS), NARROW for the first floor (D:\PLANS).
  ASSERT_TRUE(SelectWide(tmux));
  ASSERT_TRUE(OpenSelectFiles(tmux, "Home Enter"));
  tmux.Keys("Right");
  ASSERT_TRUE(UntilHighlighted(tmux, 7, ".."));
  MarkFile(tmux, "Down", 8, "PARTS", "BRACKET.DWG");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Press(tmux, "Left", "Select Configuration"));
  ASSERT_TRUE(Press(tmux, "Home Enter", "NARROW.CFG"));
  ASSERT_TRUE(Press(tmux, "Enter", "Configuration File : NARROW.CFG"));
  ASSERT_TRUE(Press(tmux, "Right", "Edit Selection"));
  // The screen comes back where it was left: in the file pane of PARTS.
  ASSERT_TRUE(Press(tmux, "Home Enter", "Configuration = NARROW"));
  ASSERT_TRUE(UntilHighlighted(tmux, 7, "BRACKET.DWG"));
  tmux.Keys("Left");
  ASSERT_TRUE(UntilHighlighted(tmux, 8, "PARTS"));
  MarkFile(tmux, "Down Down", 10, "PLANS", "FLOOR1.DWG");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(BatchPrint(tmux));
  ASSERT_TRUE(tmux.UntilText("SHELL-BACK 0")) << tmux.Screen();
  const std::string history = tmux.History();
  for (const char* line : {"C:\\TAMLIN>ACAD Reconfig TaB001", "ACAD: plotted D:\\PARTS\\BRACKET.dwg into D:\\PARTS\\BRACKET.prp",
                           "C:\\TAMLIN>ACAD Reconfig TaB002", "ACAD: plotted D:\\PLANS\\FLOOR1.dwg into D:\\PLANS\\FLOOR1.prp",
                           "9 program lines ran, none failed."})
    EXPECT_TRUE(Has(history, line)) << line << " not in\n" << history;
  // Printed, then deleted by the batch.
  // Each at its configuration's carriage and density: WIDE 14 inches at 90 x
  // 180, NARROW 8.5 inches at 180 x 180.
  const std::string printed = EpPlotsShown(ReadHostFile(Lpt1()));
  const std::size_t bracket = printed.find("<PLOT Q140 *38>\r\nprinted ");
  const std::size_t floor = printed.find("<PLOT Q85 *39>\r\nprinted ");
  EXPECT_NE(bracket, std::string::npos) << printed;
  EXPECT_NE(floor, std::string::npos) << printed;
  EXPECT_LT(bracket, printed.find("file data : D:\\PARTS\\BRACKET"));
  EXPECT_LT(floor, printed.find("file data : D:\\PLANS\\FLOOR1"));
  EXPECT_FALSE(fs::exists(root / "D" / "PARTS" / "BRACKET.prp"));
  EXPECT_FALSE(fs::exists(root / "D" / "PLANS" / "FLOOR1.prp"));

  using plot_raster::Box;
  const fs::path scratch = root / "raster";
  // WIDE: the window 0.375 to 21.625 at 1:1 on a page of 21.25 by 13.59
  // inches; the test drawing's square, circle and frame where they belong.
  const auto wide = plot_raster::PdfInfo(kept / "BRACKET.prp", scratch);
  ASSERT_TRUE(wide);
  EXPECT_NEAR(wide->width, 21.25 * 72, 0.01);
  EXPECT_NEAR(wide->height, 13.59 * 72, 0.01);
  auto page = plot_raster::Rasterise(kept / "BRACKET.prp", 200, scratch);
  ASSERT_TRUE(page);
  // The pixels of a box of the drawing whose point origin lies at the page's
  // lower-left corner, at scale, on a page height inches high.
  struct Place {
    double originX, originY, scale, height;
    Box At(double x0, double y0, double x1, double y1) const {
      return Box{static_cast<int>(std::lround((x0 - originX) * scale * 200)),
                 static_cast<int>(std::lround((height - (y1 - originY) * scale) * 200)),
                 static_cast<int>(std::lround((x1 - originX) * scale * 200)),
                 static_cast<int>(std::lround((height - (y0 - originY) * scale) * 200))};
    }
  };
  const Place window{0.375, 0, 1, 13.59};
  for (const Box& expected : {window.At(2, 2, 3, 3), window.At(9, 6, 11, 8), window.At(0.5, 0.5, 21.5, 13.0)}) {
    const Box ink = page->InkBox(expected.Grown(8));
    EXPECT_LE(std::abs(ink.left - expected.left), 1) << ink << " for " << expected;
    EXPECT_LE(std::abs(ink.right - expected.right), 1) << ink << " for " << expected;
    EXPECT_LE(std::abs(ink.top - expected.top), 1) << ink << " for " << expected;
    EXPECT_LE(std::abs(ink.bottom - expected.bottom), 1) << ink << " for " << expected;
  }
  EXPECT_EQ(page->InkOutside(window.At(0.5, 0.5, 21.5, 13.0).Grown(2)), 0);
  // NARROW: the plan's extents (its frame, 20.25 by 12.59 inches) fitted to
  // the 10.275 by 7.99 inches of narrow paper, by their length.
  const auto narrow = plot_raster::PdfInfo(kept / "FLOOR1.prp", scratch);
  ASSERT_TRUE(narrow);
  EXPECT_NEAR(narrow->width, 10.275 * 72, 0.01);
  EXPECT_NEAR(narrow->height, 7.99 * 72, 0.01);
  page = plot_raster::Rasterise(kept / "FLOOR1.prp", 200, scratch);
  ASSERT_TRUE(page);
  const double scale = 10.275 / 20.25;
  const Box frame = Place{0.5, 0.5, scale, 7.99}.At(0.5, 0.5, 20.75, 13.09);
  const Box ink = page->InkBox(page->Page());
  EXPECT_LE(ink.left, 1) << ink;
  EXPECT_GE(ink.right, page->width - 2) << ink;
  EXPECT_LE(std::abs(ink.top - frame.top), 1) << ink << " for " << frame;
  EXPECT_GE(ink.bottom, page->height - 2) << ink;
}

TEST_F(TamlinTmux, ExitToDosGivesTheShellItsScreenBack) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux(Command(), "exit");
  ASSERT_TRUE(PastTheTitle(tmux));
  // Left wraps round to the Quit menu; its last item is "Exit to Dos".
  ASSERT_TRUE(Press(tmux, "Left", "Exit to Dos"));
  ASSERT_TRUE(Press(tmux, "End Enter", "SHELL-BACK 0"));
  const std::string screen = tmux.Screen();
  EXPECT_TRUE(Has(screen, "SHELL-BEFORE")) << screen;
  EXPECT_FALSE(Has(screen, "Configuration")) << screen;
  EXPECT_EQ(tmux.PaneValue("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.PaneValue("#{cursor_flag}"), "1");
  EXPECT_EQ(ProgramFiles(), (std::set<std::string>{".tamlin-lock", "NARROW.cfg", "WIDE.cfg", "TaUser.scr"}));
  EXPECT_EQ(ReadHostFile(ProgramDirectory() / "TaUser.scr"), "0\r\n");
}

TEST_F(TamlinTmux, PaperWidthChangedSavedAndSelectedAgain) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux(Command(), "save");
  ASSERT_TRUE(PastTheTitle(tmux));
  // Paper Width: the 8.5-inch item is above the highlighted 14-inch one.
  ASSERT_TRUE(Press(tmux, "Down Enter", "8.5 in. wide"));
  ASSERT_TRUE(Press(tmux, "Up Enter", "Paper Width        : 8.5 in. wide"));
  ASSERT_TRUE(Press(tmux, "End Enter", "Save")) << tmux.Screen();
  (void)tmux.Until([](const std::string& s) { return Has(s, "ame"); });
  ASSERT_TRUE(Press(tmux, "N A R R O W 2 Enter", "Paper Width        : 8.5 in. wide")) << tmux.Screen();
  ASSERT_TRUE(tmux.Until([&](const std::string&) { return fs::exists(ProgramDirectory() / "NARROW2.cfg"); }))
      << tmux.Screen();
  // Select it: the list is NARROW.CFG, NARROW2.CFG, WIDE.CFG.
  ASSERT_TRUE(Press(tmux, "Home Enter", "NARROW2.CFG"));
  ASSERT_TRUE(Press(tmux, "Down Enter", "Configuration File : NARROW2.CFG"));
  const std::string screen = tmux.Screen();
  for (const char* line : {"Paper Width        : 8.5 in. wide", "Density (H*V)      : 90  * 180",
                           "Drawing Area       : Window - 0.375 / 21.625", "Units              : Imperial"})
    EXPECT_TRUE(Has(screen, line)) << line << " not in\n" << screen;
  // The 8.5-inch paper keeps the window's text as it was but moves its right side.
  EXPECT_EQ(ReadHostFile(ProgramDirectory() / "NARROW2.cfg"),
            "\"7.99\"\r\n\" \"\r\n\"90.00\"\r\n\"180.00\"\r\n\"-d2 \"\r\n\"0.375\"\r\n\"10.625\"\r\n\"1\"\r\n"
            "\"W\"\r\n\"\"\r\n\"\"\r\n\"8.5 in. wide\"\r\n\"90  * 180\"\r\n\"Window - 0.375 / 21.625\"\r\n"
            "\"Imperial\"\r\n");
  ASSERT_TRUE(Press(tmux, "Left", "Exit to Dos"));
  ASSERT_TRUE(Press(tmux, "End Enter", "SHELL-BACK 0"));
}

}  // namespace
