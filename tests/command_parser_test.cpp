/*
 * Runs ParseCommand over two tables of command lines, the first without redirection and the second
 * with a > in every line. A row holds the line and the parts it must split into. The expectations
 * don't stop the loop, and they print the line, so one run names each row that fails.
 */
#include "prompt/command_parser.h"

#include <gtest/gtest.h>

namespace {

using prompt::Command;
using prompt::ParseCommand;
using Kind = Command::Kind;

// Near misses sit side by side: C: changes the drive but C:X is a program, and CD changes
// directory but CDX is a program. Kinds ignore case, while the name keeps the case typed. A comma
// splits the arguments of erase, so a.b,c.d gives two, but a program such as EP gets a,b;c=d
// whole.
TEST(CommandParser, KindsNamesAndArguments) {
  struct Case {
    const char* line;
    Kind kind;
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"", Kind::Empty, "", {}},
      {"   \t ", Kind::Empty, "", {}},
      {"C:", Kind::ChangeDrive, "C:", {}},
      {"  d:  ", Kind::ChangeDrive, "d:", {}},
      {"CD D:\\WORK", Kind::ChangeDirectory, "CD", {"D:\\WORK"}},
      {"cd", Kind::ChangeDirectory, "cd", {}},
      {"chdir \\X", Kind::ChangeDirectory, "chdir", {"\\X"}},
      {"DEL Ta*.scr", Kind::Delete, "DEL", {"Ta*.scr"}},
      {"erase a.b,c.d", Kind::Delete, "erase", {"a.b", "c.d"}},
      {"DIR C:\\DWG\\PART1.dwg", Kind::Directory, "DIR", {"C:\\DWG\\PART1.dwg"}},
      {"Tamsel", Kind::Program, "Tamsel", {}},
      {"ACAD Reconfig TaB001", Kind::Program, "ACAD", {"Reconfig", "TaB001"}},
      // Program arguments split on blanks only; runs of blanks collapse.
      {"EP -fC:\\DWG\\PART1.prp -p -w  -d2 ", Kind::Program, "EP", {"-fC:\\DWG\\PART1.prp", "-p", "-w", "-d2"}},
      {"EP a,b;c=d", Kind::Program, "EP", {"a,b;c=d"}},
      {"C:X", Kind::Program, "C:X", {}},
      {"CDX", Kind::Program, "CDX", {}},
  };
  for (const Case& c : cases) {
    const Command command = ParseCommand(c.line);
    EXPECT_EQ(command.kind, c.kind) << c.line;
    EXPECT_EQ(command.name, c.name) << c.line;
    EXPECT_EQ(command.arguments, c.arguments) << c.line;
    EXPECT_FALSE(command.redirected) << c.line;
  }
}

// The target is a single word, so "DIR > A.TXT X.DWG" still passes X.DWG as an argument. With two
// targets the last wins.
TEST(CommandParser, Redirection) {
  struct Case {
    const char* line;
    Kind kind;
    std::vector<std::string> arguments;
    bool append;
    const char* target;
  } cases[] = {
      {"DIR C:\\DWG\\PART1.dwg  > File.dat", Kind::Directory, {"C:\\DWG\\PART1.dwg"}, false, "File.dat"},
      {"DIR>OUT.TXT", Kind::Directory, {}, false, "OUT.TXT"},
      {"DIR > A.TXT X.DWG", Kind::Directory, {"X.DWG"}, false, "A.TXT"},
      {"DIR >> LOG.TXT", Kind::Directory, {}, true, "LOG.TXT"},
      {"DIR > A.TXT > B.TXT", Kind::Directory, {}, false, "B.TXT"},
      {"EP x > P.TXT", Kind::Program, {"x"}, false, "P.TXT"},
      {"DIR >", Kind::Directory, {}, false, ""},
  };
  for (const Case& c : cases) {
    const Command command = ParseCommand(c.line);
    EXPECT_EQ(command.kind, c.kind) << c.line;
    EXPECT_EQ(command.arguments, c.arguments) << c.line;
    // "DIR >" counts as redirected with an empty target, so callers can't use the target alone to
    // detect redirection.
    EXPECT_TRUE(command.redirected) << c.line;
    EXPECT_EQ(command.append, c.append) << c.line;
    EXPECT_EQ(command.redirect, c.target) << c.line;
  }
}

}  // namespace
