/*
 * Drives the drawing-list editor with scripted keys on a headless console and checks both the
 * screen and the list that is left. The fixture makes drawings of one size and time stamp, so a
 * single text describes them all. A test fills program.drawings with Add, then Run queues the keys
 * and their checks and starts the editor. Checks passed to Run look at the screen while the editor
 * still waits for a key; expectations after Run see what it leaves behind.
 */
#include "drawings/edit_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "services/keyboard.h"
#include "tests/drives.h"
#include "tests/key_script.h"

namespace {

using Texts = std::vector<std::string>;

// Eight for the date, two blanks, eight for the time, a blank, the five digits of the size and two
// blanks. The blank before the size is the place of the sign, which a negative size fills.
const std::string kData = "01/15/91  10:30:00 12345  ";  // 26 characters

// 1991 becomes "01991" and gives "91"; 7 becomes "07" and stays whole; 100 becomes "0100" and
// gives "00".
TEST(TwoDigits, LastTwoOfALeadingZeroAndTheDigits) {
  const struct {
    int n;
    const char* text;
  } cases[] = {{7, "07"}, {12, "12"}, {1991, "91"}, {0, "00"}, {100, "00"}, {59, "59"}};
  for (const auto& c : cases) EXPECT_EQ(TwoDigits(c.n), c.text) << c.n;
}

class EditListTest : public ::testing::Test {
 protected:
  // The host names are in capitals while the tests ask for ".dwg", so finding a drawing must not
  // depend on case.
  EditListTest() {
    Drawing("DWG/AB.DWG");
    Drawing("DWG/PART1.DWG");
    Drawing("DWG/PART2.DWG");
    Drawing("DWG/ABC.DWG");
  }
  // A drawing of 12345 bytes stamped 15 January 1991, 10:30.
  void Drawing(const std::string& path) {
    t.Write('C', path, std::string(12345, 'x'));
    // The stamp comes after the write, since writing sets the modification time to now.
    t.SetTime('C', path, 1991, 1, 15, 10, 30);
  }
  // Puts an entry in the list without making a file; the drawing must exist already if the details
  // line is to show its data.
  void Add(const std::string& directory, const std::string& name, const std::string& configuration = "PLOT14.CFG") {
    AppendDrawing(program.drawings, directory, name, configuration);
  }

  // Keys as ScriptKeys writes them.
  void Run(const std::string& keys, std::vector<std::function<void()>> checks = {}) {
    // The script has to be queued before the editor starts, because the editor returns only when
    // its keys have brought it to an end.
    const std::size_t used = ScriptKeys(t.machine.console, keys, checks);
    EditDrawingList(program.colours, info, program);
    // An @ in the keys stands for one check, so a count that differs means the script and the
    // checks do not match.
    EXPECT_EQ(used, checks.size());
  }

  TestDrives t;
  ProgramState program;
  // Carried from one lookup to the next: a missing file shows the time and size that the lookup
  // before it left here.
  FileInfoRecord info;
};

TEST_F(EditListTest, FileDataTextGivesDateTimeAndSize) {
  EXPECT_EQ(FileDataText("C:\\DWG\\AB.dwg", info), kData);
  EXPECT_EQ(info.year, 1991);
  // No such file: the year shows 00, the rest as before.
  EXPECT_EQ(FileDataText("C:\\DWG\\NONE.dwg", info), "01/15/00  10:30:00 12345  ");
  // A size past 2 GiB shows as the signed number it makes, without the blank.
  std::filesystem::resize_file(t.Host('C', "DWG/AB.DWG"), 3'000'000'000);
  // Resizing changed the modification time, so the stamp is set again to keep the date in the
  // expected text.
  t.SetTime('C', "DWG/AB.DWG", 1991, 1, 15, 10, 30);
  // 3000000000 - 4294967296 = -1294967296: the size wraps round as a signed 32-bit number.
  EXPECT_EQ(FileDataText("C:\\DWG\\AB.dwg", info), "01/15/91  10:30:00-1294967296  ");
}

TEST_F(EditListTest, FileDataTextReachesADrawingPastSixtyFourCharacters) {
  const std::string deep = "LONG0001/LONG0002/LONG0003/LONG0004/LONG0005/LONG0006/LONG0007";
  Drawing(deep + "/DEEP.DWG");
  std::string path = "C:\\" + deep + "\\DEEP.dwg";
  // The folders are made with the host's "/", but the path looked up is a DOS path.
  for (auto& c : path) c = c == '/' ? '\\' : c;
  // The path has 3 + 62 + 9 = 74 characters; the check keeps the test meaningful if the folder
  // names are changed.
  ASSERT_GT(path.size(), 64u);
  // A current directory other than the drawing's, so the expectations below show that the lookup
  // leaves directory and drive as they were.
  ChangeDirectory("C:\\TAMLIN");
  EXPECT_EQ(FileDataText(path, info), kData);
  EXPECT_EQ(CurrentDirectory("C"), "\\TAMLIN");
  EXPECT_EQ(CurrentDrive(), 'C');
}

TEST_F(EditListTest, AnEmptyListSaysSoAndLeavesTheKey) {
  Run("@x", {[] {
        EXPECT_EQ(ScreenLine(11, 26, 53), "FILES must first be SELECTED");
        EXPECT_EQ(ScreenLine(24, 1, 24), " Press [Esc] to continue");
      }});
  // The key that ended the message is still waiting for whoever reads next.
  EXPECT_EQ(InKeyNoWait(), "x");
  EXPECT_EQ(ScreenLine(11), std::string(80, ' '));
  EXPECT_EQ(ScreenLine(25, 1, 18), " [F1] = Help/Info.");
}

TEST_F(EditListTest, TheListTheHeaderAndTheCentredDetailsLine) {
  Add("C:\\DWG\\", "AB.DWG");
  Add("C:\\DWG\\", "ABC.DWG", "WIDE.CFG");
  // The first check sees the first entry highlighted, the second sees the details after the
  // highlight has moved down.
  Run("@v@!", {[] {
                 EXPECT_EQ(ScreenLine(2, 31, 48), "E D I T    L I S T");
                 EXPECT_EQ(AttributeAt(2, 31), 30);
                 EXPECT_EQ(ScreenLine(5, 26, 51), " File Name   Configuration");
                 EXPECT_EQ(AttributeAt(5, 26), 23);
                 EXPECT_EQ(ScreenLine(6, 26, 26), "\xC9");
                 EXPECT_EQ(ScreenLine(7, 28, 51), " AB       \xB3 PLOT14      ");
                 EXPECT_EQ(ScreenLine(8, 28, 51), " ABC      \xB3 WIDE        ");
                 EXPECT_EQ(ScreenLine(24, 1, 32), "  Use [Arrow] keys to navigate  ");
                 EXPECT_EQ(ScreenLine(24, 36, 58), "[Enter] to DELETE file ");
                 EXPECT_EQ(ScreenLine(25, 26, 48), "Total Files in List = 2");
                 // 40 characters from column 21, 20 blanks after them.
                 EXPECT_EQ(ScreenLine(23), std::string(20, ' ') + "C:\\DWG\\AB.dwg " + kData + std::string(20, ' '));
                 // Both ends and the middle, to show that the whole row is painted and not just
                 // the text.
                 for (int column : {1, 40, 80}) EXPECT_EQ(AttributeAt(23, column), 116);
               },
               [] {
                 // 41 characters: 19.5 blanks before them round to the even 20.
                 EXPECT_EQ(ScreenLine(23), std::string(20, ' ') + "C:\\DWG\\ABC.dwg " + kData + std::string(19, ' '));
               }});
  EXPECT_EQ(ScreenLine(7), std::string(80, ' '));
  EXPECT_EQ(AttributeAt(7, 30), 31);
  EXPECT_EQ(ScreenLine(25, 1, 18), " [F1] = Help/Info.");
}

TEST_F(EditListTest, APathTooLongForTheRowShowsTheFixedText) {
  // With "AB.dwg " and the data this makes 48 + 7 + 26 = 81 characters, one more than the row
  // holds.
  const std::string directory = "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\";  // 48 characters
  Drawing("ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/AB.DWG");
  Add(directory, "AB.DWG");
  const std::string shown = "*** The path is too long to display *** " + kData;
  Run("@#@n!", {[&] {
                  // The fixed text has 40 characters, so 66 are shown with 7 blanks on either
                  // side.
                  const int left = (80 - static_cast<int>(shown.size())) / 2;
                  const std::string right(80 - left - shown.size(), ' ');
                  EXPECT_EQ(ScreenLine(23), std::string(left, ' ') + shown + right);
                },
                [&] {
                  // The question box is as wide as the text and two more.
                  const int width = static_cast<int>(shown.size()) + 2, left = (80 - width) / 2;
                  // Width 68 puts the left corner in column 6 and the text in columns 8 to 73,
                  // just where it stood before the question.
                  EXPECT_EQ(ScreenLine(23, left + 2, left + 1 + static_cast<int>(shown.size())), shown);
                  EXPECT_EQ(ScreenLine(21, left, left), "\xDA");
                  EXPECT_EQ(ScreenLine(25, left + width, left + width), "\xD9");
                }});
  EXPECT_EQ(program.drawings.Count(), 1);
}

TEST_F(EditListTest, OnlyYDeletesAndTheQuestionSitsOnTheBoxTop) {
  struct Case {
    char answer;
    bool deleted;
  };
  // 27 is Esc and 13 is Enter, which accepts the N already shown.
  const Case cases[] = {{'Y', true}, {'y', true}, {'N', false}, {'n', false}, {27, false}, {13, false}, {'x', false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // The cases share one fixture, so each starts from a fresh list of two.
    program.drawings.entries.clear();
    Add("C:\\DWG\\", "AB.DWG");
    Add("C:\\DWG\\", "PART1.DWG");
    const std::string details = "C:\\DWG\\AB.dwg " + kData;  // 40: shorter than the question
    Run(std::string("#@") + c.answer + "!", {[&] {
          // 47 wide, from column 16: (80 - 47) / 2 = 16.5 rounds to the even 16.
          EXPECT_EQ(ScreenLine(22, 17, 59), " Delete this File from the List (Y or N) ? ");
          EXPECT_EQ(ScreenLine(22, 60, 60), "N");
          EXPECT_EQ(AttributeAt(22, 17), 112);
          EXPECT_EQ(AttributeAt(22, 60), 116);
          EXPECT_EQ(ScreenLine(21, 16, 16), "\xDA");
          EXPECT_EQ(ScreenLine(21, 63, 63), "\xBF");
          EXPECT_EQ(AttributeAt(22, 62), 119);
          // Beside the wider question the details start two columns after the corner, at 18,
          // instead of at column 21 where they stand alone.
          EXPECT_EQ(ScreenLine(23, 18, 57), details);
          EXPECT_EQ(ScreenLine(24, 26, 48), "Total Files in List = 2");
          EXPECT_EQ(AttributeAt(24, 26), 112);
        }});
    EXPECT_EQ(program.drawings.Count(), c.deleted ? 1 : 2);
    if (c.deleted) {
      // Entries count from 1, and the one that followed the deleted entry has moved up.
      EXPECT_EQ(SplitEntry(program.drawings.Entry(1)).drawing, "C:\\DWG\\PART1");
    }
  }
}

TEST_F(EditListTest, DeletingMovesTheHighlightToTheNewLastAndTheLastEntryEnds) {
  Add("C:\\DWG\\", "AB.DWG");
  Add("C:\\DWG\\", "PART1.DWG");
  Add("C:\\DWG\\", "PART2.DWG");
  // Delete the last of three: the second is highlighted; then delete the rest
  // and the command ends by itself.
  Run("E#y@#y#y", {[] {
        EXPECT_EQ(AttributeAt(8, 28), 31);
        // The frame shrinks with the list: top in row 6, two entries in rows 7 and 8, bottom in
        // row 9.
        EXPECT_EQ(ScreenLine(9, 26, 26), "\xC8");
        // The details have 17 + 26 = 43 characters; 18.5 blanks round to the even 18, so index 17
        // is the last blank and the path follows it.
        EXPECT_EQ(ScreenLine(23).substr(17, 17), " C:\\DWG\\PART1.dwg");
      }});
  EXPECT_EQ(program.drawings.Count(), 0);
  EXPECT_EQ(ScreenLine(24, 1, 30), "  Use [Arrow] keys to navigate");
  EXPECT_EQ(ScreenLine(8), std::string(80, ' '));
  // The script holds no Esc, so the editor must have returned on its own with every key read.
  EXPECT_TRUE(t.machine.console.ScriptDone());
}

// The two rows look the same, so removing by matching text could take both; one must stay.
TEST_F(EditListTest, OfTwoEqualEntriesDeletingOneKeepsTheOther) {
  Add("C:\\DWG\\", "AB.DWG");
  Add("C:\\DWG\\", "AB.DWG");
  Run("@#Y!", {[] {
        EXPECT_EQ(ScreenLine(7, 28, 51), ScreenLine(8, 28, 51));
      }});
  ASSERT_EQ(program.drawings.Count(), 1);
  EXPECT_EQ(SplitEntry(program.drawings.Entry(1)).drawing, "C:\\DWG\\AB");
}

}  // namespace
