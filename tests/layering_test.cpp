// Arrows only run down. The program logic and the components see the host
// only through the services: no file above services/ includes a platform/ or
// prompt/ header, the services' private state, a POSIX header or ncurses.
// prompt/ (the command interpreter) stands on platform/ alone, beside the
// services, and the outside programs in outside/ on the two of them; platform/
// includes nothing above it. Inside the platform the host is at the bottom,
// the drives and the terminal stand on it side by side, and only the
// platform's own top (its settings) sees all three, and the terminal
// session's insides stay in the terminal's room. Only the programs' main()
// files choose a platform, so the rules for the layers above the services do
// not hold for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kHostHeaders =
    R"(unistd\.h|fcntl\.h|termios\.h|poll\.h|signal\.h|dirent\.h|spawn\.h|sys/|curses\.h|ncurses|term\.h|pthread\.h)";
const std::string kLogic = "ui/|config/|drawings/|batch/|shell/|stamp/";

struct Rule {
  std::vector<const char*> folders;
  std::string forbidden;  // what follows #include < or "
  bool mainsExempt;
};

const std::string kAbove = "services/|prompt/|outside/|" + kLogic;
const std::string kPlatformTop = R"(platform/[a-z_]+\.h)";

// The terminal session's insides (the terminal it holds, its signal handlers,
// the held standard error) are for the terminal room alone.
const std::string kTerminalInsides = R"(platform/terminal/(terminal_hold|terminal_signals|held_stderr)\.h)";

const Rule kRules[] = {
    {{"platform"}, kAbove, false},
    {{"platform/host"}, "platform/drives/|platform/terminal/|" + kPlatformTop + "|" + kAbove, false},
    {{"platform/drives"}, "platform/terminal/|" + kPlatformTop + "|" + kAbove, false},
    {{"platform/terminal"}, "platform/drives/|" + kPlatformTop + "|" + kAbove, false},
    {{"services"}, "prompt/|outside/|" + kLogic, false},
    {{"prompt"}, "services/|outside/|" + kLogic, false},
    {{"prompt"}, kHostHeaders, true},
    {{"outside"}, "services/|" + kLogic, false},
    {{"ui", "config", "drawings", "batch", "shell", "stamp"},
     "platform/|prompt/|services/machine_state\\.h|outside/|" + kHostHeaders, true},
    {{"platform", "platform/host", "platform/drives", "services", "prompt", "outside", "ui", "config", "drawings",
      "batch", "shell", "stamp", "tests", "bench", "fuzz"},
     kTerminalInsides,
     false},
};

// The lines of the folder's files that break the rule: "folder/file:line".
std::vector<std::string> Offenders(const char* folder, const Rule& rule, int& filesRead) {
  const std::regex forbidden("#\\s*include\\s*[<\"](" + rule.forbidden + ")");
  std::vector<std::string> offenders;
  const fs::path dir = fs::path(TAMLIN_SOURCE_DIR) / folder;
  if (!fs::is_directory(dir)) return offenders;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (rule.mainsExempt && name.ends_with("_main.cpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    ++filesRead;
    for (int number = 1; std::getline(in, line); ++number)
      if (std::regex_search(line, forbidden)) offenders.push_back(std::string(folder) + "/" + name + ":" + std::to_string(number));
  }
  return offenders;
}

TEST(Layering, IncludesOnlyRunDown) {
  for (const Rule& rule : kRules) {
    int filesRead = 0;
    std::vector<std::string> offenders;
    for (const char* folder : rule.folders) {
      const auto found = Offenders(folder, rule, filesRead);
      offenders.insert(offenders.end(), found.begin(), found.end());
    }
    EXPECT_GT(filesRead, 0) << rule.folders.front();
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
  }
}

}  // namespace
