// The drive map's settings: which host directory each drive is, the
// program's own directory, and the state a parent left for its child, all
// read from the environment in one place.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace platform {

struct DriveSettings {
  // TAMLIN_DRIVE_A .. TAMLIN_DRIVE_Z as set; an empty value unmaps the letter,
  // an unset one takes the default (C: the data directory, D: the home).
  std::array<std::optional<std::string>, 26> drives;
  std::string programDirectory;    // TAMLIN_PROGRAM_DIR
  std::string currentDrive;        // TAMLIN_CURRENT_DRIVE, left by a parent
  std::string currentDirectories;  // TAMLIN_CURRENT_DIRS, left by a parent
  std::string aliasesFile;         // TAMLIN_ALIASES, left by a parent: its fixed aliases
  std::string home;                // HOME
  std::string dataHome;            // XDG_DATA_HOME
  std::string stateHome;           // XDG_STATE_HOME
  std::string workingDirectory;    // the host's current directory

  static DriveSettings FromEnvironment();

  // Why a drive or the program directory as set cannot be used, as
  // "TAMLIN_DRIVE_E=/mnt/x: reason"; empty when all can.
  std::string Problem() const;

  // $XDG_DATA_HOME/tamlin, or ~/.local/share/tamlin when XDG_DATA_HOME is unset
  // (or not an absolute path); without HOME, the account's home directory.
  std::string DataDirectory() const;
  // $XDG_STATE_HOME/tamlin, or ~/.local/state/tamlin by the same rule: where
  // the reports of the batch runs go.
  std::string StateDirectory() const;
};

// The help lines of the drive settings (drives and the program directory) and
// of the state handed to children, for --help.
std::string DriveSettingsHelp();
std::string ChildStateHelp();

}  // namespace platform
