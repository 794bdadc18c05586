// The options every program takes: --help, -h where it means nothing else,
// --version, and one line with status 2 for an option a program does not know;
// and the help lines of every program within 79 columns.
#include "platform/program_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/help_text.h"
#include "platform/settings_help.h"
#include "tamlin_version.h"
#include "tests/programs.h"

namespace {

namespace fs = std::filesystem;

// The lines of a text that are longer than the help may be.
std::vector<std::string> TooWide(const std::string& text) {
  std::vector<std::string> wide;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.size() > platform::kHelpWidth) wide.push_back(line);
  return wide;
}

TEST(HelpEntry, WrapsTheDescriptionBesideOrUnderTheName) {
  const struct {
    std::string name;
    std::string description;
    std::string lines;
  } cases[] = {
      {"-h, --help", "this help", "  -h, --help            this help\n"},
      // A name of 20 characters still has two blanks before its text.
      {"TAMLIN_PRINTER_TIMEO", "seconds", "  TAMLIN_PRINTER_TIMEO  seconds\n"},
      {"TAMLIN_PRINTER_TIMEOUT", "seconds", "  TAMLIN_PRINTER_TIMEOUT\n                        seconds\n"},
      {"X", "one two  three", "  X                     one two three\n"},
      {"X",
       "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffff gggggggggg hhhhhhhhhh",
       "  X                     aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee\n"
       "                        ffff gggggggggg hhhhhhhhhh\n"},
      // 55 characters fill a line to column 79 exactly; one more goes on.
      {"X", std::string(50, 'a') + " bbbb " + "c",
       "  X                     " + std::string(50, 'a') + " bbbb\n                        c\n"},
      // A word wider than a line stays whole on a line of its own.
      {"X", "a " + std::string(60, 'w') + " b",
       "  X                     a\n                        " + std::string(60, 'w') + "\n                        b\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::HelpEntry(c.name, c.description), c.lines) << c.name;
}

TEST(HelpEntry, EverySettingsLineFitsTheTerminal) {
  EXPECT_EQ(TooWide(platform::SettingsHelp()), std::vector<std::string>{});
}

TEST(ProgramVersion, NamesTheProgramTheVersionAndTheTitlesDate) {
  EXPECT_EQ(platform::VersionLine("tamcmd"), std::string("tamcmd ") + kTamlinVersion + " (12 April, 1991)\n");
  EXPECT_EQ(std::string(kTamlinVersionDate), "12 April, 1991");
}

class ProgramOptions : public ::testing::Test {
 protected:
  // Each program with a setting that cannot be used: the common options come
  // before the settings' check, so the help is there when a setting is wrong.
  ProgramResult Run(const std::string& program, const std::vector<std::string>& arguments) {
    return drives.Run(program, arguments, {"TAMLIN_ESCDELAY=soon"});
  }
  StandInDrives drives{"program_options"};
};

const char* const kPrograms[] = {"tamlin", "tamsel", "tamcmd", "acad", "ep"};

TEST_F(ProgramOptions, HelpAndVersionOfEveryProgram) {
  for (const std::string program : kPrograms) {
    const auto help = Run(program, {"--help"});
    EXPECT_EQ(help.status, 0) << program;
    EXPECT_EQ(help.out.rfind("Usage: " + program + " ", 0), 0u) << program << ":\n" << help.out;
    EXPECT_NE(help.out.find("\n  --version "), std::string::npos) << program;
    EXPECT_NE(help.out.find("Settings (environment variables):\n"), std::string::npos) << program;
    EXPECT_EQ(TooWide(help.out), std::vector<std::string>{}) << program;
    EXPECT_EQ(help.err, "") << program;
    // -h means nothing else to any of them, so it is the help; so is --help
    // among other arguments.
    EXPECT_EQ(Run(program, {"-h"}).out, help.out) << program;
    EXPECT_EQ(Run(program, {"/B", "--help"}).out, help.out) << program;

    const auto version = Run(program, {"--version"});
    EXPECT_EQ(version.status, 0) << program;
    EXPECT_EQ(version.out, program + " " + kTamlinVersion + " (12 April, 1991)\n") << program;
    EXPECT_EQ(version.err, "") << program;
  }
}

TEST_F(ProgramOptions, AnUnknownOptionGetsOneLineAndStatusTwo) {
  const struct {
    std::string program;
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {"tamlin", {"--colour"}, "tamlin: unknown option --colour (tamlin --help lists the options)\n"},
      {"tamlin", {"/B", "-b"}, "tamlin: unknown option -b (tamlin --help lists the options)\n"},
      {"tamsel", {"--help=all"}, "tamsel: unknown option --help=all (tamsel --help lists the options)\n"},
      {"tamcmd", {"--resum"}, "tamcmd: unknown option --resum (tamcmd --help lists the options)\n"},
      {"tamcmd", {"X.BAT", "-x"}, "tamcmd: unknown option -x (tamcmd --help lists the options)\n"},
      // The option comes before the --help after it, as it was typed.
      {"acad", {"-v", "--help"}, "acad: unknown option -v (acad --help lists the options)\n"},
      {"ep", {"--density=2"}, "ep: unknown option --density=2 (ep --help lists the options)\n"},
      // ep's own switches begin with one "-" and are its own to refuse.
      {"ep", {"-fC:\\X.prp", "-p", "-x"}, "EP: unknown or repeated switch \"-x\"\n"},
      // A control character of the option does not reach the terminal: it
      // shows as its glyph, as in every message, and the line stays one.
      {"tamcmd", {"--\x1b[2J"}, "tamcmd: unknown option --\xE2\x86\x90[2J (tamcmd --help lists the options)\n"},
      {"acad", {"--x\ny"}, "acad: unknown option --x\xE2\x97\x99y (acad --help lists the options)\n"},
  };
  for (const auto& c : cases) {
    const auto result = drives.Run(c.program, c.arguments);
    EXPECT_EQ(result.status, 2) << c.program << " " << c.arguments.front();
    EXPECT_EQ(result.err, c.err) << c.program;
    EXPECT_EQ(result.out, "") << c.program;
  }
}

// --version is no batch file, and the value of --host-path is no option.
TEST_F(ProgramOptions, TamcmdTakesNeitherAnOptionForABatchNorAValueForAnOption) {
  const auto version = drives.Run("tamcmd", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.find("Batch file missing"), std::string::npos) << version.out;
  EXPECT_FALSE(fs::exists(drives.reports)) << "no batch ran";

  WriteHostFile(drives.c / "DWG" / "-H.DWG", "x");
  const auto path = drives.Run("tamcmd", {"--host-path", "C:\\DWG\\-H.DWG"});
  EXPECT_EQ(path.status, 0) << path.err;
  EXPECT_EQ(path.out, (drives.c / "DWG" / "-H.DWG").string() + "\n");
  const auto none = drives.Run("tamcmd", {"--host-path"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "tamcmd: --host-path takes one DOS path (tamcmd --help says more)\n");
}

// The wrong number of arguments: one line on the error output, status 2.
TEST_F(ProgramOptions, AWrongCountOfArgumentsIsOneLine) {
  const auto acad = drives.Run("acad", {"only-one"});
  EXPECT_EQ(acad.status, 2);
  EXPECT_EQ(acad.err, "acad: takes two arguments, Reconfig NAME or DRAWING SCRIPT (acad --help says more)\n");
  EXPECT_EQ(acad.out, "");
  const auto tamcmd = drives.Run("tamcmd", {"A.BAT", "B.BAT"});
  EXPECT_EQ(tamcmd.status, 2);
  EXPECT_EQ(tamcmd.err, "tamcmd: one batch file at most, and 2 arguments were given: A.BAT B.BAT (tamcmd --help says "
                        "more)\n");
}

}  // namespace
