// The manual pages: one for each program, with every setting and every option
// its --help lists, and clean under mandoc's and groff's checks, so that
// "man -l" shows them without a warning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/settings_help.h"
#include "tests/programs.h"
#include "tests/tmux_session.h"

namespace {

namespace fs = std::filesystem;

const char* const kPrograms[] = {"tamlin", "tamsel", "tamcmd", "acad", "ep"};

fs::path Page(const std::string& program) { return fs::path(TAMLIN_SOURCE_DIR) / "man" / (program + ".1"); }

// The text of a section, from its .Sh line to the next.
std::string Section(const std::string& page, const std::string& name) {
  const std::size_t start = page.find("\n.Sh " + name + "\n");
  if (start == std::string::npos) return "";
  const std::size_t end = page.find("\n.Sh ", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The names of a help list's entries ("  NAME  text", "  A .. B", "  -h, --help"),
// each alternative on its own: TAMLIN_DRIVE_A, TAMLIN_DRIVE_Z, -h, --help.
std::vector<std::string> EntryNames(const std::string& help, const std::regex& first) {
  std::vector<std::string> names;
  std::istringstream in(help);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || !std::regex_search(line.substr(2, 1), first)) continue;
    std::string entry = line.substr(2, line.find("  ", 2) == std::string::npos ? std::string::npos
                                                                               : line.find("  ", 2) - 2);
    std::regex word(R"([^ ,.]+)");
    for (auto it = std::sregex_iterator(entry.begin(), entry.end(), word); it != std::sregex_iterator(); ++it)
      if (std::regex_search(it->str().substr(0, 1), first)) names.push_back(it->str());
  }
  return names;
}

TEST(ManualPages, NameEverySettingOfTheHelp) {
  const auto settings = EntryNames(platform::SettingsHelp(), std::regex("[A-Z]"));
  ASSERT_GE(settings.size(), 9u);
  for (const std::string program : kPrograms) {
    const std::string environment = Section(ReadHostFile(Page(program)), "ENVIRONMENT");
    ASSERT_FALSE(environment.empty()) << program;
    for (const std::string& name : settings)
      EXPECT_TRUE(std::regex_search(environment, std::regex("Ev " + name + "( |\n)"))) << program << ": " << name;
  }
}

// Each option of --help is in OPTIONS: "--host-path" as "Fl -host-path",
// ep's "-fFILE" as "Fl f".
TEST(ManualPages, NameEveryOptionOfTheHelp) {
  StandInDrives drives("manual_pages");
  for (const std::string program : kPrograms) {
    const std::string options = Section(ReadHostFile(Page(program)), "OPTIONS");
    ASSERT_FALSE(options.empty()) << program;
    const auto help = drives.Run(program, {"--help"});
    const auto names = EntryNames(help.out.substr(0, help.out.find("Settings (")), std::regex("[-/]"));
    EXPECT_GE(names.size(), 2u) << program;
    for (std::string name : names) {
      if (name[0] == '/') {
        EXPECT_TRUE(std::regex_search(options, std::regex("Cm " + name + "\n"))) << program << ": " << name;
        continue;
      }
      name = std::regex_replace(name, std::regex("^-(-?[a-z-]+).*$"), "$1");
      EXPECT_TRUE(std::regex_search(options, std::regex("Fl " + name + "( |\n)"))) << program << ": " << name;
    }
  }
}

TEST(ManualPages, AreCleanUnderMandocAndGroff) {
  bool checked = false;
  for (const std::string program : kPrograms) {
    const std::string page = ShellQuote(Page(program).string());
    if (std::system("command -v mandoc >/dev/null 2>&1") == 0) {
      checked = true;
      EXPECT_EQ(RunCommand("mandoc -Tlint -Wwarning " + page + " 2>&1; echo status $?"), "status 0\n") << program;
    }
    if (std::system("command -v groff >/dev/null 2>&1") == 0) {
      checked = true;
      EXPECT_EQ(RunCommand("groff -ww -mandoc -Tutf8 -z " + page + " 2>&1; echo status $?"), "status 0\n")
          << program;
    }
  }
  // tools/packages.sh installs mandoc for the tests.
  if (!checked) GTEST_SKIP() << "neither mandoc nor groff is installed";
}

}  // namespace
