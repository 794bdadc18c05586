#include "platform/settings_help.h"

#include "platform/drive_settings.h"
#include "platform/printer_port.h"
#include "platform/program_runner.h"
#include "platform/terminal_console.h"

namespace platform {

std::string SettingsHelp() {
  return "Settings (environment variables):\n" + DriveSettingsHelp() + PrinterPort::SettingHelp() +
         ProgramSearchPathHelp() + TerminalSettings::EscDelayHelp() + ChildStateHelp();
}

}  // namespace platform
