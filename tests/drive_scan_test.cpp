#include "drawings/drive_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/disk.h"
#include "tests/drives.h"

namespace {

using Texts = std::vector<std::string>;

// Keeps every page the program puts on the display, for what the scan shows
// while it runs (it never waits for a key, so only those pages tell).
class RecordingConsole final : public platform::Console {
 public:
  explicit RecordingConsole(platform::Console& inner) : inner_(inner) {}
  void Present(const platform::Page& page) override {
    pages.push_back(page);
    inner_.Present(page);
  }
  bool Wait(std::int64_t timeoutMs, int keyRoom) override { return inner_.Wait(timeoutMs, keyRoom); }
  std::optional<platform::InputEvent> NextEvent(int keyRoom) override { return inner_.NextEvent(keyRoom); }
  void Beep() override { inner_.Beep(); }
  unsigned LockKeys() override { return inner_.LockKeys(); }
  int Colours() override { return inner_.Colours(); }
  bool MousePresent() override { return inner_.MousePresent(); }

  std::vector<platform::Page> pages;

 private:
  platform::Console& inner_;
};

// A clock that moves on by a step every time it is read, so that a scan of a
// few dozen directories takes seconds.
class SteppingClock final : public platform::Clock {
 public:
  explicit SteppingClock(std::int64_t stepMs) : stepMs_(stepMs) {}
  platform::LocalTime Now() override {
    now_ += stepMs_;
    return {1991, 4, 12, 9 * 3600 * 1000LL + now_};
  }
  std::int64_t MonotonicMs() override { return now_; }

 private:
  std::int64_t stepMs_;
  std::int64_t now_ = 0;
};

class ScanTest : public ::testing::Test {
 protected:
  void Scan() { ScanDrawingDirectories("*.dwg", drives, directories, colours); }
  // Maps a drive letter to a fresh folder beside C and D.
  void Map(char letter) {
    t.MakeFolder(letter, "");
    t.drives.MapDrive(letter, t.Host(letter).string());
  }
  void Drawing(char drive, const std::string& path) { t.Write(drive, path, "drawing"); }

  TestDrives t;
  ColourSet colours = ColourColours(7);
  Texts drives = {"stale"};
  Texts directories = {"stale"};
};

TEST_F(ScanTest, DirectoriesComeInCharacterCodeOrderAndDrivesFollowThem) {
  Map('E');
  Drawing('C', "DWG/OLD/c.dwg");
  Drawing('C', "DWG2/B.DWG");
  Drawing('C', "DWG/A.DWG");
  Drawing('C', "ACAD/SAMPLE/Site.Dwg");
  Drawing('C', "ACAD/NOTES.TXT");
  Drawing('D', "plan.dwg");
  Drawing('E', "X/Y/Z/deep.dwg");
  Scan();
  EXPECT_EQ(directories, (Texts{"C:\\ACAD\\SAMPLE", "C:\\DWG", "C:\\DWG2", "C:\\DWG\\OLD", "D:\\", "E:\\X\\Y\\Z"}));
  EXPECT_EQ(drives, (Texts{"C", "D", "E"}));
}

TEST_F(ScanTest, NothingFoundLeavesBothListsEmpty) {
  struct Case {
    const char* name;
    bool unmapAll;
  };
  for (const Case c : {Case{"no drawing anywhere", false}, Case{"no usable drive", true}}) {
    TestDrives fresh;
    fresh.Write('C', "DWG/README.TXT", "");
    fresh.MakeFolder('D', "PLAN.DWG");  // a directory is not a file
    if (c.unmapAll) {
      fresh.drives.MapDrive('C', "");
      fresh.drives.MapDrive('D', "");
    }
    Texts found = {"stale"}, letters = {"stale"};
    ScanDrawingDirectories("*.dwg", letters, found, colours);
    EXPECT_TRUE(found.empty()) << c.name;
    EXPECT_TRUE(letters.empty()) << c.name;
  }
}

TEST_F(ScanTest, OnlyUsableDrivesCToGAreScanned) {
  for (char letter : {'A', 'B', 'F', 'G', 'H', 'Z'}) {
    Map(letter);
    Drawing(letter, "DWG/P.DWG");
  }
  Drawing('D', "DWG/P.DWG");
  chmod(t.Host('D').c_str(), 0555);  // refuses a new file, for root too
  Scan();
  EXPECT_EQ(directories, (Texts{"F:\\DWG", "G:\\DWG"}));
  EXPECT_EQ(drives, (Texts{"F", "G"}));
}

TEST_F(ScanTest, FindUsableDrivesKeepsExistingWritableDrivesInOrder) {
  Map('F');
  Map('E');
  chmod(t.Host('E').c_str(), 0555);
  Texts usable;
  FindUsableDrives("GFEDC", usable);
  EXPECT_EQ(usable, (Texts{"F:", "D:", "C:"}));
  FindUsableDrives("", usable);
  EXPECT_TRUE(usable.empty());
}

TEST_F(ScanTest, EveryDriveGetsItsCurrentDirectoryBack) {
  Map('E');
  Drawing('C', "DWG/A.DWG");
  Drawing('D', "WORK/SUB/B.DWG");
  t.MakeFolder('E', "EMPTY");
  ChangeDirectory("C:\\TAMLIN");
  ChangeDirectory("D:\\WORK\\SUB");
  ChangeDirectory("E:\\EMPTY");
  ChangeDrive("D");
  Scan();
  EXPECT_EQ(CurrentDirectory("C"), "\\TAMLIN");
  EXPECT_EQ(CurrentDirectory("D"), "\\WORK\\SUB");
  EXPECT_EQ(CurrentDirectory("E"), "\\EMPTY");
  EXPECT_EQ(CurrentDrive(), 'E');  // the last usable drive
  EXPECT_EQ(directories, (Texts{"C:\\DWG", "D:\\WORK\\SUB"}));
}

TEST_F(ScanTest, DirectoriesThatCannotBeEnteredArePassedOver) {
  Drawing('C', "OPEN/A.DWG");
  // Without read, without search, without both: what lies in or below them is
  // not found, for root as well, since the drive's mode-bit rules decide.
  const struct {
    const char* folder;
    mode_t mode;
  } locked[] = {{"NOREAD", 0333}, {"NOSEARCH", 0666}, {"NOTHING", 0000}};
  for (const auto& l : locked) {
    Drawing('C', std::string(l.folder) + "/IN.DWG");
    Drawing('C', std::string(l.folder) + "/SUB/BELOW.DWG");
  }
  // A path past 64 characters is never entered.
  std::string deep = "LONGPATH";
  while (deep.size() < 60) deep += "/ABCDEFGH";
  Drawing('C', deep + "/NEAR.DWG");
  Drawing('C', deep + "/TOOFAR12/FAR.DWG");
  Drawing('D', "LAST/Z.DWG");
  for (const auto& l : locked) chmod(t.Host('C', l.folder).c_str(), l.mode);

  Scan();
  std::string near = "C:\\";
  for (char c : deep) near += c == '/' ? '\\' : c;
  ASSERT_LE(near.size() - 2, 64u);
  EXPECT_EQ(directories, (Texts{near, "C:\\OPEN", "D:\\LAST"}));
}

TEST_F(ScanTest, WalkCountsBeforeRecordingAndPassesTheSameWay) {
  Drawing('C', "DWG/A.DWG");
  Drawing('C', "DWG/OLD/B.DWG");
  Drawing('C', "XREF/C.DWG");
  ChangeDirectory("C:\\DWG");
  int count = 0;
  Texts none;
  WalkDirectory("C:", "*.dwg", count, none, false);
  EXPECT_EQ(count, 2);  // only what lies below the current directory
  EXPECT_TRUE(none.empty());
  ChangeDirectory("C:\\");
  Texts sized(3);
  count = 0;
  WalkDirectory("C:", "*.dwg", count, sized, true);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sized, (Texts{"C:\\DWG", "C:\\DWG\\OLD", "C:\\XREF"}));  // walk order
  RestoreDrive('C', "\\XREF");
  EXPECT_EQ(CurrentDirectory("C"), "\\XREF");
}

// The screen a scan leaves and shows: cleared, with the box while it runs.
class ScanScreenTest : public ScanTest {
 protected:
  ScanScreenTest() { Reattach(t.machine.clock); }
  void Reattach(platform::Clock& clock) {
    recorder.pages.clear();
    AttachPlatform(platform::Platform{&recorder, &clock, &t.drives, &t.printer});
  }
  RecordingConsole recorder{t.machine.console};
};

TEST_F(ScanScreenTest, TheBoxShowsTheSpecAloneOnItsLastLineAndGoesAgain) {
  Drawing('C', "DWG/A.DWG");
  for (const bool colour : {true, false}) {
    colours = colour ? ColourColours(7) : MonochromeColours(6);
    Reattach(t.machine.clock);
    for (int row = 1; row <= kScreenRows; ++row) PrintAt(std::string(80, 'x'), row, 1, 0x4E);
    Scan();
    ASSERT_FALSE(recorder.pages.empty());
    const platform::Page& shown = recorder.pages.front();
    const Texts box = {
        "\xC9" + std::string(22, '\xCD') + "\xBB", "\xBA Scanning all Drives  \xBA",
        "\xBA and Directories for  \xBA",           "\xBA File Specification   \xBA",
        "\xBA       *.dwg          \xBA",           "\xC8" + std::string(22, '\xCD') + "\xBC",
    };
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PageLine(shown, 10 + i, 28, 51), box[i]) << colour << " row " << 10 + i;
    for (int column = 29; column <= 35; ++column)
      EXPECT_EQ(PageAttribute(shown, 14, column), colours.emphasisColour) << column;
    EXPECT_EQ(PageAttribute(shown, 14, 36), colours.textColour);
    EXPECT_EQ(PageLine(shown, 9), std::string(80, ' '));  // cleared around the box
    // When the box goes the screen is the cleared one.
    EXPECT_EQ(WholeScreen(), std::vector<ScreenCell>(kScreenRows * kScreenColumns, 0x0720)) << colour;
    EXPECT_EQ(directories, (Texts{"C:\\DWG"}));
  }
}

TEST_F(ScanScreenTest, RowTwentyFiveCountsTheSearchAfterAboutASecond) {
  // Enough directories for the count to be reported several times.
  for (int i = 0; i < 50; ++i)
    for (int j = 0; j < 50; ++j) t.MakeFolder('D', "TREE/D" + std::to_string(i) + "/E" + std::to_string(j));
  Drawing('D', "TREE/D7/P.DWG");
  const long total = 2 + 2 + 50 + 50 * 50;  // C:\, C:\TAMLIN, D:\, D:\TREE and below it
  struct Case {
    const char* name;
    std::int64_t stepMs;  // how far the clock moves each time it is read
    bool counted;
  };
  for (const Case c : {Case{"a quick scan", 0, false}, Case{"a slow scan", 250, true}}) {
    SteppingClock clock(c.stepMs);
    Reattach(clock);
    Scan();
    std::vector<long> counts;
    for (const auto& page : recorder.pages) {
      const std::string row = PageLine(page, 25);
      const std::string label = " Directories searched: ";
      if (row.compare(0, label.size(), label) == 0) {
        counts.push_back(std::stol(row.substr(label.size())));
      } else {
        EXPECT_EQ(row, std::string(80, ' ')) << c.name;
      }
    }
    EXPECT_EQ(counts.size() >= 3, c.counted) << c.name << " " << counts.size();
    EXPECT_TRUE(counts.empty() || counts.back() <= total) << c.name;
    for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_GT(counts[i], counts[i - 1]) << c.name;
    EXPECT_EQ(ScreenLine(25), std::string(80, ' ')) << c.name;
    EXPECT_EQ(directories, (Texts{"D:\\TREE\\D7"})) << c.name;
    AttachPlatform(platform::Platform{&recorder, &t.machine.clock, &t.drives, &t.printer});
  }
}

}  // namespace
