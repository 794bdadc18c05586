/*
 * Joins the help texts of the settings, and checks their values one after the other until the
 * first problem, which becomes a single line on standard error and a refusal to start.
 */
#include "platform/settings_help.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/drives/drive_settings.h"
#include "platform/host/cp437.h"
#include "platform/host/cups_queue.h"
#include "platform/host/user_directories.h"
#include "platform/host/printer_port.h"
#include "platform/host/program_runner.h"
#include "platform/terminal/terminal_console.h"

namespace platform {

std::string SettingsHelp() {
  return "Settings (environment variables):\n" + DriveSettingsHelp() + PrinterPort::SettingHelp() +
         ProgramSearchPathHelp() + TerminalSettings::EscDelayHelp() + StateDirectoryHelp() + ChildStateHelp();
}

std::string UnusableSetting() {
  struct Check {
    const char* name;
    // Gives an empty string for a usable value, else the reason to print behind NAME=value.
    std::string (*problem)(std::string_view value);
  };
  // An empty value takes the default, which always works.
  static constexpr Check kChecks[] = {
      {"TAMLIN_LPT1", PrinterPort::SettingProblem},
      {"TAMLIN_PRINTER_TIMEOUT", PrinterTimeLimitProblem},
      {"TAMLIN_PATH", ProgramSearchPathProblem},
      {"TAMLIN_ESCDELAY", TerminalSettings::EscDelayProblem},
  };
  std::string why = DriveSettings::FromEnvironment().Problem();
  // The table's order decides which of several bad values is named: with TAMLIN_LPT1 and
  // TAMLIN_PATH both unusable, only TAMLIN_LPT1 is reported, and neither is when the drive
  // settings already have a problem.
  for (const Check& check : kChecks) {
    if (!why.empty()) break;
    const char* value = std::getenv(check.name);
    if (value == nullptr || *value == '\0') continue;
    if (const std::string problem = check.problem(value); !problem.empty())
      why = std::string(check.name) + "=" + value + ": " + problem;
  }
  // One line, whatever the value holds, and nothing the terminal obeys.
  return ShownText(why);
}

bool RefuseUnusableSetting() {
  const std::string why = UnusableSetting();
  if (why.empty()) return false;
  // glibc sets this name from argv[0], without its directories, so callers need not pass one.
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
  return true;
}

}  // namespace platform
