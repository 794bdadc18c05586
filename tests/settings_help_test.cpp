/*
 * Checks the help text for the environment settings and the check that reports an unusable value.
 * The table test sets values in its own process and compares the answer of UnusableSetting with
 * the full expected line. The last test starts the real programs with bad values and expects the
 * same line on standard error behind the program's name. Both point the data directory into the
 * test's own folder and end by making sure it was not created, because checking has to come before
 * anything is made.
 */
#include "platform/settings_help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/drives.h"
#include "tests/environment.h"
#include "tests/programs.h"

namespace {

// Each setting's help comes from the code that reads it; none may go missing
// from --help, and they come in the order users know.
TEST(SettingsHelp, ListsEverySettingInOrder) {
  const std::string help = platform::SettingsHelp();
  std::size_t from = 0;
  // The names stand in the order in which the help must list them.
  for (const char* name : {"TAMLIN_DRIVE_A .. TAMLIN_DRIVE_Z", "TAMLIN_PROGRAM_DIR", "TAMLIN_LPT1",
                           "TAMLIN_PRINTER_TIMEOUT", "TAMLIN_PATH",
                           "TAMLIN_ESCDELAY", "XDG_STATE_HOME", "TAMLIN_CURRENT_DRIVE, TAMLIN_CURRENT_DIRS"}) {
    // The line break and two spaces tie the name to the start of an entry, so a mention inside
    // another entry's text does not count. Searching from the last hit is what enforces the order.
    const std::size_t at = help.find(std::string("\n  ") + name, from);
    EXPECT_NE(at, std::string::npos) << name;
    // A missing name leaves the position alone, so one gap does not make the names after it fail
    // as well.
    if (at != std::string::npos) from = at;
  }
  // With position 0, rfind can match only at the very start, so this is a test of how the text
  // begins.
  EXPECT_EQ(help.rfind("Settings (environment variables):\n", 0), 0u);
}

// A value that cannot be used is named with the reason, in one line; the
// defaults and sound values pass.
TEST(SettingsCheck, EveryUnusableValueIsNamedWithItsReason) {
  TestDrives t;
  // The path climbs out of drive C's folder, so the file lies directly in the root, where the
  // cases below name it as a file in the place of a directory.
  t.Write('C', "../a-file", "x");
  const std::string root = t.Root().string();
  struct Case {
    std::vector<std::pair<std::string, std::string>> settings;
    std::string problem;  // empty: usable
  };
  // Limits are tried on both sides: 86400 passes and 86401 fails. The long path has 68 characters
  // but no name over eight, so only its total length is at fault. CONFIG passes although it begins
  // with CON, while nul.txt is a device despite its extension and lower case. The line feed in the
  // last value is reported as its code page glyph, which keeps the message on one line; that
  // literal is split in two because the 5 would otherwise be read as part of the hex escape.
  const Case cases[] = {
      {{}, ""},
      {{{"TAMLIN_DRIVE_C", root + "/C"}, {"TAMLIN_PROGRAM_DIR", "c:\\Tools\\Tamlin"}}, ""},
      {{{"TAMLIN_DRIVE_E", root + "/none"}}, "TAMLIN_DRIVE_E=" + root + "/none: not a directory"},
      {{{"TAMLIN_DRIVE_E", root + "/a-file"}}, "TAMLIN_DRIVE_E=" + root + "/a-file: not a directory"},
      {{{"TAMLIN_PROGRAM_DIR", "E:\\TAMLIN"}}, "TAMLIN_PROGRAM_DIR=E:\\TAMLIN: drive E: is not mapped"},
      {{{"TAMLIN_DRIVE_D", ""}, {"TAMLIN_PROGRAM_DIR", "D:\\"}}, "TAMLIN_PROGRAM_DIR=D:\\: drive D: is not mapped"},
      {{{"TAMLIN_PROGRAM_DIR", "TAMLIN"}},
       "TAMLIN_PROGRAM_DIR=TAMLIN: not a DOS path from a drive's root, such as C:\\TAMLIN"},
      {{{"TAMLIN_PROGRAM_DIR", "C:TAMLIN"}},
       "TAMLIN_PROGRAM_DIR=C:TAMLIN: not a DOS path from a drive's root, such as C:\\TAMLIN"},
      {{{"TAMLIN_PROGRAM_DIR", "C:\\PROGFILES\\TAMLIN"}},
       "TAMLIN_PROGRAM_DIR=C:\\PROGFILES\\TAMLIN: PROGFILES is longer than a DOS name (8 characters, a "
       "3-character extension)"},
      {{{"TAMLIN_PROGRAM_DIR", "C:\\TAM.LINX"}},
       "TAMLIN_PROGRAM_DIR=C:\\TAM.LINX: TAM.LINX is longer than a DOS name (8 characters, a 3-character extension)"},
      {{{"TAMLIN_PROGRAM_DIR", "C:\\TA*"}}, "TAMLIN_PROGRAM_DIR=C:\\TA*: TA* is not a DOS name"},
      {{{"TAMLIN_PROGRAM_DIR", "C:\\CON"}}, "TAMLIN_PROGRAM_DIR=C:\\CON: CON is a DOS device"},
      {{{"TAMLIN_PROGRAM_DIR", "C:\\TAMLIN\\nul.txt"}}, "TAMLIN_PROGRAM_DIR=C:\\TAMLIN\\nul.txt: nul.txt is a DOS device"},
      {{{"TAMLIN_PROGRAM_DIR", "C:\\CONFIG"}}, ""},
      {{{"TAMLIN_PROGRAM_DIR", "C:\\.."}}, "TAMLIN_PROGRAM_DIR=C:\\..: .. is not a DOS name"},
      // The default program directory is C:\, unusable once C: is removed.
      {{{"TAMLIN_DRIVE_C", ""}},
       "TAMLIN_PROGRAM_DIR not set: the program directory's drive C: (of the default C:\\) is not mapped"},
      {{{"TAMLIN_DRIVE_C", ""}, {"TAMLIN_PROGRAM_DIR", "D:\\TAMLIN"}}, ""},
      {{{"TAMLIN_PROGRAM_DIR", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\"
                                    "EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HH"}},
       "TAMLIN_PROGRAM_DIR=C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HH: longer than "
       "64 characters"},
      {{{"TAMLIN_LPT1", "|"}}, "TAMLIN_LPT1=|: no command after |"},
      {{{"TAMLIN_LPT1", "| "}}, "TAMLIN_LPT1=| : no command after |"},
      {{{"TAMLIN_LPT1", root}}, "TAMLIN_LPT1=" + root + ": " + root + " is a directory"},
      {{{"TAMLIN_LPT1", root + "/none/LPT1.PRN"}},
       "TAMLIN_LPT1=" + root + "/none/LPT1.PRN: " + root + "/none is not a directory"},
      {{{"TAMLIN_LPT1", root + "/LPT1.PRN"}}, ""},
      {{{"TAMLIN_LPT1", "/dev/usb/lp7"}}, ""},
      {{{"TAMLIN_LPT1", "|lp -d office"}}, ""},
      {{{"TAMLIN_LPT1", ""}}, ""},
      // A PATH copied into it often names folders that are not there: they
      // are passed over, not refused; a file in their place is a mistake.
      {{{"TAMLIN_PATH", root + ":" + root + "/none"}}, ""},
      {{{"TAMLIN_PATH", root + ":/dev/null"}}, "TAMLIN_PATH=" + root + ":/dev/null: /dev/null is not a directory"},
      {{{"TAMLIN_PATH", root + "/C"}}, ""},
      {{{"TAMLIN_PRINTER_TIMEOUT", "1"}}, ""},
      {{{"TAMLIN_PRINTER_TIMEOUT", "86400"}}, ""},
      {{{"TAMLIN_PRINTER_TIMEOUT", "0"}}, "TAMLIN_PRINTER_TIMEOUT=0: not a whole number of seconds from 1 to 86400"},
      {{{"TAMLIN_PRINTER_TIMEOUT", "86401"}},
       "TAMLIN_PRINTER_TIMEOUT=86401: not a whole number of seconds from 1 to 86400"},
      {{{"TAMLIN_PRINTER_TIMEOUT", "2s"}}, "TAMLIN_PRINTER_TIMEOUT=2s: not a whole number of seconds from 1 to 86400"},
      {{{"TAMLIN_PRINTER_TIMEOUT", "-3"}}, "TAMLIN_PRINTER_TIMEOUT=-3: not a whole number of seconds from 1 to 86400"},
      {{{"TAMLIN_ESCDELAY", "0"}}, ""},
      {{{"TAMLIN_ESCDELAY", "10000"}}, ""},
      {{{"TAMLIN_ESCDELAY", "10001"}}, "TAMLIN_ESCDELAY=10001: not a whole number of milliseconds from 0 to 10000"},
      {{{"TAMLIN_ESCDELAY", "-5"}}, "TAMLIN_ESCDELAY=-5: not a whole number of milliseconds from 0 to 10000"},
      {{{"TAMLIN_ESCDELAY", "25ms"}}, "TAMLIN_ESCDELAY=25ms: not a whole number of milliseconds from 0 to 10000"},
      {{{"TAMLIN_ESCDELAY", "99999999999999999999"}},
       "TAMLIN_ESCDELAY=99999999999999999999: not a whole number of milliseconds from 0 to 10000"},
      {{{"TAMLIN_ESCDELAY", "2\n5"}}, "TAMLIN_ESCDELAY=2\xE2\x97\x99" "5: not a whole number of milliseconds from 0 to 10000"},
  };
  for (const Case& c : cases) {
    Environment env;
    // Home and data directory point into the test's folder, so a case depends on nothing in the
    // user's own.
    env.Set("HOME", root + "/D");
    env.Set("XDG_DATA_HOME", root + "/data");
    // Values from the shell that runs the tests would otherwise be checked along with the case's
    // own and could be reported instead.
    for (const char* name : {"TAMLIN_PATH", "TAMLIN_ESCDELAY", "TAMLIN_PRINTER_TIMEOUT"}) env.Unset(name);
    std::string what;
    for (const auto& [name, value] : c.settings) {
      // Set after the common values, so a case has the last word. The text gathered alongside
      // tells which case failed.
      env.Set(name, value);
      what += name + "=" + value + " ";
    }
    // The whole line is compared, so a usable case must give an empty string and an unusable one
    // the exact wording.
    EXPECT_EQ(platform::UnusableSetting(), c.problem) << what;
  }
  // This is where XDG_DATA_HOME pointed in every case, so a directory made by any of them would
  // still be here.
  EXPECT_FALSE(std::filesystem::exists(t.Root() / "data")) << "checking makes nothing";
}

// Every program checks the settings at its start, before it makes the data
// directory or anything else, and ends with status 2 and the one line.
TEST(SettingsCheck, EveryProgramEndsOnAnUnusableSettingBeforeTouchingAnything) {
  TestDrives t;
  const struct {
    std::string setting;  // over drive C: at its default, which a start makes
    std::string problem;
  } settings[] = {
      {"TAMLIN_ESCDELAY=soon", "TAMLIN_ESCDELAY=soon: not a whole number of milliseconds from 0 to 10000"},
      {"TAMLIN_PROGRAM_DIR=C:\\CON", "TAMLIN_PROGRAM_DIR=C:\\CON: CON is a DOS device"},
      {"TAMLIN_DRIVE_C=",
       "TAMLIN_PROGRAM_DIR not set: the program directory's drive C: (of the default C:\\) is not mapped"},
  };
  // The arguments give each program something to work on, so that it is the setting which ends it
  // and not an empty command line where it expects more.
  const struct {
    const char* program;
    std::vector<std::string> arguments;
  } programs[] = {
      {"tamlin", {}}, {"tamsel", {}}, {"tamcmd", {"X.BAT"}}, {"ep", {"-fC:\\X.prp", "-p", "-d2"}}, {"acad", {"X", "Y"}},
  };
  for (const auto& s : settings) {
    for (const auto& p : programs) {
      // The bad setting goes in first, and the neutral ones are then added around it.
      std::vector<std::string> environment = {s.setting};
      // A loop over a braced list needs one element type, which is why the plain literals are
      // wrapped in std::string.
      for (const std::string& other : {"HOME=" + (t.Root() / "home").string(),
                                      "XDG_DATA_HOME=" + (t.Root() / "data").string(), std::string("TAMLIN_LPT1="),
                                      std::string("TAMLIN_PROGRAM_DIR="), std::string("TAMLIN_PATH="),
                                      std::string("TAMLIN_ESCDELAY=")})
        if (other.substr(0, other.find('=')) != s.setting.substr(0, s.setting.find('='))) environment.push_back(other);
      // An entry with the same name as the bad setting was left out above, by comparing the text
      // before the equals sign. With TAMLIN_ESCDELAY=soon the empty TAMLIN_ESCDELAY is not passed,
      // so the program gets one value for the name and it is the bad one.
      const auto result = RunBinary(p.program, p.arguments, t.Root(), environment, t.Root() / "scratch");
      EXPECT_EQ(result.status, 2) << p.program << " " << s.setting;
      // Equality, not a search: the one line must be all that the program writes to standard
      // error.
      EXPECT_EQ(result.err, std::string(p.program) + ": " + s.problem + "\n") << p.program;
      // Checked after each run, so a failure names the program and setting that made the
      // directory.
      EXPECT_FALSE(std::filesystem::exists(t.Root() / "data")) << p.program << " " << s.setting;
    }
  }
}

}  // namespace
