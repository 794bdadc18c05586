/*
 * Tests the plot configuration from its defaults, through its fifteen-line files, to the status
 * panel that shows it. All of it works on one shared object, CurrentConfiguration(): writing saves
 * it, ReadConfigurationFile replaces its values and texts except the two names,
 * LoadConfigurationValues replaces values only, and the panel calls draw from it.
 * ConfigurationDrives resets that object and makes C:\TAMLIN current, so tests that pass bare file
 * names need it first. Tests take copies of the object before a call to show what changed.
 */
#include "config/configuration.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "services/disk.h"
#include "services/screen.h"
#include "tests/drives.h"

namespace {

const char kDefaultFile[] =
    "\"13.59\"\r\n"
    "\"-w \"\r\n"
    "\"90.00\"\r\n"
    "\"180.00\"\r\n"
    "\"-d2 \"\r\n"
    "\"0.375\"\r\n"
    "\"21.625\"\r\n"
    "\"1\"\r\n"
    "\"W\"\r\n"
    "\"\"\r\n"
    "\"\"\r\n"
    "\"14  in. wide\"\r\n"
    "\"90  * 180\"\r\n"
    "\"Window - 0.375 / 21.625\"\r\n"
    "\"Imperial\"\r\n";

// The drives with the program directory current, as while Tamlin runs.
struct ConfigurationDrives : TestDrives {
  ConfigurationDrives() {
    ChangeDirectory("C:\\TAMLIN");
    // Clearing comes before the defaults because SetDefaultConfiguration leaves name() and spare()
    // alone, so what an earlier test put there would otherwise remain.
    CurrentConfiguration() = PlotConfiguration{};
    SetDefaultConfiguration();
  }
};

// Changes a copy, so the current configuration stays as it is, and name(), spare() and fileName()
// are whatever is current at the call. The trailing blanks in "-d6 " and "Metric  " make a round
// trip fail if anything trims them.
PlotConfiguration Metric() {
  PlotConfiguration c = CurrentConfiguration();
  c.plotWidth() = "7.99";
  c.widthSwitch() = " ";
  c.horizontalDensity() = "360.00";
  c.verticalDensity() = "360.00";
  c.densitySwitch() = "-d6 ";
  c.windowLeft() = "1.250";
  c.windowRight() = "10.625";
  c.unitFactor() = "25.4";
  c.drawingArea() = "E";
  c.paperWidthText() = "8.5 in. wide";
  c.densityText() = "360 * 360";
  c.drawingAreaText() = "Extents - Fit to paper Width";
  c.unitsText() = "Metric  ";
  return c;
}

TEST(Configuration, DefaultsFillEverySlotButNameAndSpare) {
  CurrentConfiguration() = PlotConfiguration{};
  CurrentConfiguration().name() = "PLOT14";
  CurrentConfiguration().spare() = "kept";
  SetDefaultConfiguration();
  const auto& c = CurrentConfiguration();
  const std::vector<std::string> values(c.values.begin(), c.values.end());
  // Order matters here: slot 0 is the name and slot 10 the spare, with the nine defaulted values
  // between them.
  EXPECT_EQ(values, (std::vector<std::string>{"PLOT14", "13.59", "-w ", "90.00", "180.00", "-d2 ", "0.375", "21.625",
                                              "1", "W", "kept"}));
  const std::vector<std::string> texts(c.texts.begin(), c.texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"None Selected", "", "14  in. wide", "90  * 180",
                                             "Window - 0.375 / 21.625", "Imperial"}));
  EXPECT_FALSE(NeedsUpdating());
  // texts[1] is already empty at this point without asking for an update, but an empty drawing
  // area does ask for one.
  CurrentConfiguration().drawingArea().clear();
  EXPECT_TRUE(NeedsUpdating());
}

TEST(ConfigurationFiles, TheDefaultWrittenAsTestGivesTheExactBytes) {
  ConfigurationDrives t;
  // Writing and LoadConfigurationValues take the name without an extension, while
  // ReadConfigurationFile takes it complete, as in METRIC.CFG.
  EXPECT_EQ(WriteConfigurationFile("TEST"), ConfigurationFileResult::Done);
  EXPECT_EQ(t.Read('C', "TAMLIN/TEST.cfg"), kDefaultFile);
  EXPECT_FALSE(t.Exists('C', "TAMLIN/TEST.$$$"));
  // Written again over itself: still one file, the same bytes.
  EXPECT_EQ(WriteConfigurationFile("TEST"), ConfigurationFileResult::Done);
  EXPECT_EQ(t.Read('C', "TAMLIN/TEST.cfg"), kDefaultFile);
  EXPECT_EQ(CountFiles("*.*"), 1);
}

TEST(ConfigurationFiles, WhatIsWrittenReadsBackTheSameBlanksIncluded) {
  ConfigurationDrives t;
  const PlotConfiguration metric = Metric();
  CurrentConfiguration() = metric;
  ASSERT_EQ(WriteConfigurationFile("METRIC"), ConfigurationFileResult::Done);
  // Going back to the defaults first means the metric values seen later can only have come from
  // the file.
  SetDefaultConfiguration();
  CurrentConfiguration().name() = "name stays";
  CurrentConfiguration().fileName() = "TEST.CFG";
  ASSERT_EQ(ReadConfigurationFile("METRIC.CFG"), ConfigurationFileResult::Done);
  PlotConfiguration expected = metric;
  expected.name() = "name stays";
  expected.fileName() = "TEST.CFG";
  EXPECT_EQ(CurrentConfiguration(), expected);
  EXPECT_EQ(CurrentConfiguration().unitsText(), "Metric  ");
}

TEST(ConfigurationFiles, LoadingTheValuesLeavesTheTexts) {
  ConfigurationDrives t;
  CurrentConfiguration() = Metric();
  ASSERT_EQ(WriteConfigurationFile("METRIC"), ConfigurationFileResult::Done);
  SetDefaultConfiguration();
  // This is a copy, not a reference, so it still holds the default texts after the load. The file
  // holds the metric ones, which would show if they were applied.
  const auto texts = CurrentConfiguration().texts;
  ASSERT_EQ(LoadConfigurationValues("METRIC"), ConfigurationFileResult::Done);
  EXPECT_EQ(CurrentConfiguration().values, Metric().values);
  EXPECT_EQ(CurrentConfiguration().texts, texts);
}

TEST(ConfigurationFiles, DamagedFilesAreReportedAndNeverHalfApplied) {
  struct Case {
    const char* what;
    std::string bytes;
    ConfigurationFileResult read;
    ConfigurationFileResult load;
  };
  std::string fifteen;
  for (int i = 1; i <= 15; ++i) fifteen += "line " + std::to_string(i) + "\r\n";
  std::string wide;
  for (int i = 1; i <= 15; ++i) wide += "\"" + std::string(20000, 'w') + "\"\r\n";
  const Case cases[] = {
      {"three lines", "\"1\"\r\n\"2\"\r\n\"3\"\r\n", ConfigurationFileResult::TooShort,
       ConfigurationFileResult::TooShort},
      {"twelve lines", std::string(kDefaultFile).substr(0, 12 * 9), ConfigurationFileResult::TooShort,
       ConfigurationFileResult::Done},
      {"empty", "", ConfigurationFileResult::TooShort, ConfigurationFileResult::TooShort},
      {"unquoted", fifteen, ConfigurationFileResult::Done, ConfigurationFileResult::Done},
      {"wide", wide, ConfigurationFileResult::Done, ConfigurationFileResult::Done},
      {"binary", std::string("\0\0\"\xFF\r\r\r", 7) + std::string(5000, '\n'), ConfigurationFileResult::Done,
       ConfigurationFileResult::Done},
  };
  for (const auto& c : cases) {
    ConfigurationDrives t;
    t.Write('C', "TAMLIN/BAD.CFG", c.bytes);
    const PlotConfiguration before = CurrentConfiguration();
    const auto read = ReadConfigurationFile("BAD.CFG");
    EXPECT_EQ(read, c.read) << c.what;
    if (read != ConfigurationFileResult::Done) {
      EXPECT_EQ(CurrentConfiguration(), before) << c.what;
    }
    // A successful read has changed the configuration, so it is put back to give the load the same
    // starting point.
    CurrentConfiguration() = before;
    const auto load = LoadConfigurationValues("BAD");
    EXPECT_EQ(load, c.load) << c.what;
    if (load != ConfigurationFileResult::Done) {
      EXPECT_EQ(CurrentConfiguration(), before) << c.what;
    }
  }
}

TEST(ConfigurationFiles, UnquotedAndWideLinesAreTakenWhole) {
  ConfigurationDrives t;
  std::string bytes = "13.59\r\n  \"-w \"  \r\n\"90.00\r\n";
  for (int i = 4; i <= 14; ++i) bytes += "\"v" + std::to_string(i) + "\"\r\n";
  bytes += "\"" + std::string(20000, 'w') + "\"\r\n";
  t.Write('C', "TAMLIN/HAND.CFG", bytes);
  ASSERT_EQ(ReadConfigurationFile("HAND.CFG"), ConfigurationFileResult::Done);
  const auto& c = CurrentConfiguration();
  EXPECT_EQ(c.plotWidth(), "13.59");
  EXPECT_EQ(c.widthSwitch(), "-w ");
  EXPECT_EQ(c.horizontalDensity(), "90.00");  // no closing quote: to the end
  EXPECT_EQ(c.spare(), "v10");
  EXPECT_EQ(c.unitsText(), std::string(20000, 'w'));
  struct Case {
    const char* line;
    const char* text;
  };
  // Quotes count only when the first character after leading blanks or tabs is one, and the text
  // then ends at the next quote: "a"b" gives a. Otherwise the line is kept whole, outer blanks
  // included, as with x "y".
  const Case cases[] = {{"\"a b \"", "a b "}, {"plain text ", "plain text "}, {"\"\"", ""}, {"", ""},
                        {"\"a\"b\"", "a"},    {" x \"y\"", " x \"y\""},     {"\t\"t\"", "t"}};
  for (const auto& k : cases) EXPECT_EQ(ConfigurationLineText(k.line), k.text) << k.line;
}

TEST(ConfigurationFiles, MissingFilesCannotBeOpened) {
  ConfigurationDrives t;
  const PlotConfiguration before = CurrentConfiguration();
  EXPECT_EQ(ReadConfigurationFile("NONE.CFG"), ConfigurationFileResult::CannotOpen);
  EXPECT_EQ(LoadConfigurationValues("NONE"), ConfigurationFileResult::CannotOpen);
  EXPECT_EQ(CurrentConfiguration(), before);
}

TEST(ConfigurationFiles, AFailedWriteLeavesTheOldFile) {
  ConfigurationDrives t;
  t.Write('C', "TAMLIN/KEEP.CFG", "old bytes");
  // A POSIX rename needs write permission on the directory, not on the file it replaces, so the
  // read-only mode has to be respected by the writer itself. These mode checks need an ordinary
  // user, as root bypasses them.
  chmod(t.Host('C', "TAMLIN/KEEP.CFG").c_str(), 0444);
  EXPECT_EQ(WriteConfigurationFile("KEEP"), ConfigurationFileResult::WriteFailed);
  EXPECT_EQ(t.Read('C', "TAMLIN/KEEP.CFG"), "old bytes");
  EXPECT_FALSE(t.Exists('C', "TAMLIN/KEEP.$$$"));
  chmod(t.Host('C', "TAMLIN").c_str(), 0555);  // a write-protected disk
  EXPECT_EQ(WriteConfigurationFile("OTHER"), ConfigurationFileResult::CannotOpen);
  EXPECT_FALSE(t.Exists('C', "TAMLIN/OTHER.cfg"));
  // Without write permission on the directory, no file in it could be created or removed
  // afterwards.
  chmod(t.Host('C', "TAMLIN").c_str(), 0755);
}

TEST(ConfigurationFiles, AWriteCutShortLeavesTheOldFileAndNoTemporary) {
  ConfigurationDrives t;
  t.Write('C', "TAMLIN/FULL.cfg", "the old configuration");
  // A file-size limit below the 150 bytes of a configuration stands in for a
  // full disk: the write fails part way.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  // By default SIGXFSZ ends the process. Once ignored, a write beyond the limit returns an error,
  // which is the failure wanted here.
  sigaction(SIGXFSZ, &ignore, &previous);
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without privileges.
  rlimit small = old;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = WriteConfigurationFile("FULL");
  // The limit covers the whole process, including files the test framework may write, so it is
  // lifted before any result is checked. The signal action follows, so the signal stays ignored
  // while the limit is low.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(result, ConfigurationFileResult::WriteFailed);
  EXPECT_EQ(t.Read('C', "TAMLIN/FULL.cfg"), "the old configuration");
  EXPECT_FALSE(t.Exists('C', "TAMLIN/FULL.$$$"));
}

TEST(StatusPanel, ShowsTheDefaultsFramedAndPaddedToFifty) {
  ConfigurationDrives t;
  // Filling rows 15 to 24 makes stray output visible: the panel owns rows 16 to 23, and the rows
  // on either side must still be all x.
  for (int row = 15; row <= 24; ++row) PrintAt(std::string(80, 'x'), row, 1, 7);
  SetCursorPosition(5, 40);
  ShowStatusPanel();
  // Columns 15 to 64 are the fifty text columns: a 21-character label and 29 for the value. The
  // frame stands further out, at columns 13 and 67.
  const auto text = ScreenText(17, 15, 22, 64);
  EXPECT_EQ(text[0], "Configuration File : None Selected                ");
  EXPECT_EQ(text[1], std::string(50, '\xC4'));
  EXPECT_EQ(text[2], "Paper Width        : 14  in. wide                 ");
  EXPECT_EQ(text[3], "Density (H*V)      : 90  * 180                    ");
  EXPECT_EQ(text[4], "Drawing Area       : Window - 0.375 / 21.625      ");
  EXPECT_EQ(text[5], "Units              : Imperial                     ");
  EXPECT_EQ(ScreenLine(16, 13, 67), "\xDA" + std::string(53, '\xC4') + "\xBF");
  EXPECT_EQ(ScreenLine(23, 13, 67), "\xC0" + std::string(53, '\xC4') + "\xD9");
  for (int row = 17; row <= 22; ++row) {
    EXPECT_EQ(ScreenLine(row, 13, 13), "\xB3");
    EXPECT_EQ(ScreenLine(row, 67, 67), "\xB3");
    // Inside the frame, columns 14, 65 and 66 keep what was there.
    EXPECT_EQ(ScreenLine(row, 14, 14), "x");
    EXPECT_EQ(ScreenLine(row, 65, 66), "xx");
    EXPECT_EQ(AttributeAt(row, 14), 7);
    EXPECT_EQ(AttributeAt(row, 40), 30);
  }
  EXPECT_EQ(AttributeAt(16, 13), 30);
  EXPECT_EQ(ScreenLine(15), std::string(80, 'x'));
  EXPECT_EQ(ScreenLine(24), std::string(80, 'x'));
  EXPECT_EQ(CursorRow(), 5);
}

TEST(StatusPanel, LongerLinesAreCutAtFifty) {
  ConfigurationDrives t;
  CurrentConfiguration().fileName() = std::string(60, 'N');
  // The second panel row is a ruled line whatever texts[1] holds, so this text must not appear.
  CurrentConfiguration().texts[1] = "extra";
  CurrentConfiguration().drawingAreaText() = "Extents - Fit to paper Width";
  ShowStatusPanel();
  EXPECT_EQ(ScreenLine(17, 15, 64), "Configuration File : " + std::string(29, 'N'));
  EXPECT_EQ(ScreenLine(18, 15, 64), std::string(50, '\xC4'));
  // 21 label characters and 28 of text make 49, so one blank pads the row to fifty.
  EXPECT_EQ(ScreenLine(21, 15, 64), "Drawing Area       : Extents - Fit to paper Width ");
  EXPECT_EQ(ScreenLine(17, 65, 67), "  \xB3");
}

TEST(StatusPanel, TheConfigurationLineDropsTheExtension) {
  struct Case {
    const char* fileName;
    const char* shown;
  };
  // The last four characters of the whole line are dropped, with no search for a dot.
  // "Configuration = " has 16, so AB gives 18 - 4 = 14 and an empty name 12, which cuts into the
  // label itself.
  const Case cases[] = {{"PLOT14.CFG", "Configuration = PLOT14"}, {"A.CFG", "Configuration = A"},
                        {"AB", "Configuration "}, {"", "Configuratio"}};
  for (const auto& c : cases) {
    ConfigurationDrives t;
    CurrentConfiguration().fileName() = c.fileName;
    ShowConfigurationLine();
    const std::string shown = c.shown;
    EXPECT_EQ(ScreenLine(4, 29, 28 + static_cast<int>(shown.size())), shown) << c.fileName;
    // The cell just after the expected text must be blank, which shows that nothing of the
    // extension was printed.
    EXPECT_EQ(ScreenLine(4, 29 + static_cast<int>(shown.size()), 29 + static_cast<int>(shown.size())), " ");
    EXPECT_EQ(AttributeAt(4, 29), 27);
  }
}

}  // namespace
