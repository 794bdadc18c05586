// The program logic and the components see the host only through the services:
// no file above services/ includes a platform header, a POSIX header or
// ncurses. Only the programs' main() files choose a platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(Layering, NothingAboveTheServicesReachesTheHost) {
  const std::regex forbidden(
      R"(#\s*include\s*[<"](platform/|unistd\.h|fcntl\.h|termios\.h|poll\.h|signal\.h|dirent\.h|spawn\.h|)"
      R"(sys/|curses\.h|ncurses|term\.h|pthread\.h))");
  std::vector<std::string> offenders;
  int read = 0;
  for (const char* layer : {"ui", "config", "drawings", "batch", "shell", "stamp"}) {
    const fs::path dir = fs::path(TAMLIN_SOURCE_DIR) / layer;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with("_main.cpp")) continue;
      std::ifstream in(entry.path());
      std::string line;
      ++read;
      for (int number = 1; std::getline(in, line); ++number) {
        if (std::regex_search(line, forbidden)) offenders.push_back(std::string(layer) + "/" + name + ":" + std::to_string(number));
      }
    }
  }
  EXPECT_GT(read, 10);
  EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

}  // namespace
