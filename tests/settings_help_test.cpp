#include "platform/settings_help.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each setting's help comes from the code that reads it; none may go missing
// from --help, and they come in the order users know.
TEST(SettingsHelp, ListsEverySettingInOrder) {
  const std::string help = platform::SettingsHelp();
  std::size_t from = 0;
  for (const char* name : {"TAMLIN_DRIVE_A .. TAMLIN_DRIVE_Z", "TAMLIN_PROGRAM_DIR", "TAMLIN_LPT1", "TAMLIN_PATH",
                           "TAMLIN_ESCDELAY", "TAMLIN_CURRENT_DRIVE, TAMLIN_CURRENT_DIRS"}) {
    const std::size_t at = help.find(std::string("\n  ") + name, from);
    EXPECT_NE(at, std::string::npos) << name;
    if (at != std::string::npos) from = at;
  }
  EXPECT_EQ(help.rfind("Settings (environment variables):\n", 0), 0u);
}

}  // namespace
