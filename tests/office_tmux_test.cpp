// Tamlin under tmux on an office's drawings, as its user sees them: folders
// and sheets under names that read as their own, in their number order, the
// long name of the highlighted one on row 22, and after Tamlin ends the line
// that tells what the scan passed over and where its report is.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/office_tree.h"
#include "tests/programs.h"
#include "tests/tamlin_pane.h"

namespace {

namespace fs = std::filesystem;

// Row 22 holds text centred, bright white on blue: the screen's text colours.
bool UntilLongName(TmuxSession& tmux, const std::string& text) {
  // (80 - length) / 2 blanks before it, rounded half to even.
  std::size_t left = (80 - text.size()) / 2;
  if ((80 - text.size()) % 2 != 0 && left % 2 != 0) ++left;
  const bool shown = tmux.Until([&](const std::string&) {
    const std::string line = tmux.Line(22);
    if (line.size() < left + text.size() || line.compare(left, text.size(), text) != 0) return false;
    const auto rows = CellsOf(tmux.Screen(true));
    return rows.size() >= 22 && ColoursAt(rows[21], text) == "97/44";
  });
  if (!shown) ADD_FAILURE() << "row 22 does not show \"" << text << "\":\n" << tmux.Line(22, true);
  return shown;
}

bool Blank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

class OfficeTmux : public DemoDrivesTmux {
 protected:
  OfficeTmux() : DemoDrivesTmux("tamlin_office") {
    office::MakeOfficeTree(root / "office");
    // Drawings on a drive nothing may be written to.
    fs::create_directories(root / "readonly" / "PLANS");
    WriteHostFile(root / "readonly" / "PLANS" / "SITE.DWG", "");
    chmod((root / "readonly").c_str(), 0555);
  }
  ~OfficeTmux() override {
    chmod((root / "readonly").c_str(), 0755);
    chmod((root / "office" / office::kLocked).c_str(), 0755);
  }

  std::string Command() const {
    return PaneCommand(root / "office",
                       {"TAMLIN_DRIVE_C=" + (root / "C").string(), "TAMLIN_DRIVE_D=" + (root / "office").string(),
                        "TAMLIN_DRIVE_E=" + (root / "readonly").string(), "TAMLIN_PROGRAM_DIR=C:\\TAMLIN",
                        "TAMLIN_LPT1=" + Lpt1().string(), "TAMLIN_PATH=" + std::string(TAMLIN_BIN_DIR),
                        "XDG_STATE_HOME=" + (root / "state").string()});
  }
};

TEST_F(OfficeTmux, TheDrawingsShowAsTheirOwnNamesInNumberOrderAndTheScanSaysWhatItPassedOver) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux(Command(), "office");
  ASSERT_TRUE(PastTheTitle(tmux));
  ASSERT_TRUE(SelectWide(tmux));
  // Only D: holds drawings it may plot; the folders in their number order.
  ASSERT_TRUE(OpenSelectFiles(tmux));
  EXPECT_TRUE(Blank(tmux.Line(22))) << "the drive pane has no long names: " << tmux.Line(22);
  tmux.Keys("Right");
  ASSERT_TRUE(UntilHighlighted(tmux, 7, "PROJ2024\\SITEA\\SHEETS"));
  const std::string folders[] = {"PROJ2025\\SITEA\\SHEETS",     "PROJ2026\\OFFIC~11\\LEVEL01",
                                 "PROJ2026\\OFFIC~11\\LEVEL02", "PROJ2026\\OFFIC~11\\LEVEL03",
                                 "PROJ2026\\OFFIC~11\\LEVEL04", "PROJ2026\\OFFIC~11\\LEVEL05"};
  for (std::size_t i = 0; i < std::size(folders); ++i)
    EXPECT_TRUE(Has(tmux.Line(8 + static_cast<int>(i)), folders[i])) << tmux.Screen();
  ASSERT_TRUE(UntilLongName(tmux, "Projects 2024\\Site A\\Sheets"));
  tmux.Keys("Down");
  ASSERT_TRUE(UntilLongName(tmux, "Projects 2025\\Site A\\Sheets"));

  // Its sheets in their number order, the highlighted one's name below.
  tmux.Keys("Right");
  ASSERT_TRUE(UntilHighlighted(tmux, 7, "SHEET001.DWG"));
  ASSERT_TRUE(UntilLongName(tmux, "Sheet 001.dwg"));
  for (int n = 1; n <= 13; ++n)
    EXPECT_TRUE(Has(tmux.Line(6 + n), "SHEET" + std::string(n < 10 ? "00" : "0") + std::to_string(n) + ".DWG"))
        << n << "\n" << tmux.Screen();
  tmux.Keys("Down Down");
  ASSERT_TRUE(UntilLongName(tmux, "Sheet 003.dwg"));
  // Back in the drive pane the line goes.
  tmux.Keys("Right");
  ASSERT_TRUE(UntilHighlighted(tmux, 7, "D "));
  ASSERT_TRUE(tmux.Until([&](const std::string&) { return Blank(tmux.Line(22)); })) << tmux.Line(22);

  ASSERT_TRUE(Press(tmux, "Escape", "Edit Selection"));
  ASSERT_TRUE(Press(tmux, "Left Left", "Exit to Dos"));
  ASSERT_TRUE(Press(tmux, "End Enter", "SHELL-BACK 0"));
  // The line after Tamlin, wrapped by the terminal's width.
  const fs::path report = root / "state" / "tamlin" / "scan.txt";
  std::string screen = tmux.Screen();
  std::string joined;
  for (char c : screen)
    if (c != '\n') joined += c;
  EXPECT_TRUE(Has(joined,
                  "tamlin: the drive scan passed over 1 drive that takes no new file, 1 folder that may not be "
                  "read, 1 folder past 64 characters and 1 name DOS cannot show; see " +
                      report.string()))
      << screen;
  const std::string text = ReadHostFile(report);
  for (const std::string& part :
       {"  E:\\  " + (root / "readonly").string() + "\n", "  " + (root / "office" / office::kLocked).string() + "\n",
        "  " + (root / "office" / office::kTooDeep).string() + "\n",
        "  " + (root / "office" / office::kUnnamed).string() + "\n"})
    EXPECT_TRUE(Has(text, part)) << part << " not in\n" << text;
}

}  // namespace
