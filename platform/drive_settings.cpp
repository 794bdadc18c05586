/*
 * Carries the DOS drive setup between processes through environment variables. Going in, the
 * variables are first copied into a plain settings object, and a DriveMap is then built from that
 * copy alone. The build order matters: drives are mapped first, because the program directory and
 * the current directories are looked up on them, and the current drive must be a mapped one. Going
 * out, the map writes the same variables again, so a child that starts this way rebuilds the same
 * state.
 */
#include "platform/drive_settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/drive_map.h"

namespace platform {

namespace {

// Unset and empty both come back as an empty string, so this serves only settings where the two
// mean the same.
std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Calls mkdir on each prefix in turn: "/a/b" makes "/a", then "/a/b". The leading slash is
// skipped, and results are ignored because the upper directories usually exist already.
void MakeHostDirectories(const std::string& path) {
  std::string prefix;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      prefix = path.substr(0, i);
      mkdir(prefix.c_str(), 0755);
    }
  }
}

}  // namespace

std::string DriveSettingsHelp() {
  return "  TAMLIN_DRIVE_A .. TAMLIN_DRIVE_Z  host directory of each DOS drive; empty: no such drive\n"
         "                                    (default C: $XDG_DATA_HOME/tamlin, or ~/.local/share/tamlin,\n"
         "                                    made when missing; D: $HOME)\n"
         "  TAMLIN_PROGRAM_DIR                the program's own DOS directory, e.g. C:\\TAMLIN\n"
         "                                    (default C:\\, the root of C:)\n";
}

std::string ChildStateHelp() {
  return "  TAMLIN_CURRENT_DRIVE, TAMLIN_CURRENT_DIRS\n"
         "                                    set for the programs a batch runs: the current drive and\n"
         "                                    each drive's current directory (C:\\TAMLIN;D:\\WORK)\n";
}

DriveSettings DriveSettings::FromEnvironment() {
  DriveSettings settings;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = std::string("TAMLIN_DRIVE_") + letter;
    // Read without Getenv, because a variable set to nothing must stay distinct from an unset one:
    // the first unmaps the letter, the second allows a default.
    if (const char* value = std::getenv(name.c_str())) settings.drives[letter - 'A'] = value;
  }
  settings.programDirectory = Getenv("TAMLIN_PROGRAM_DIR");
  settings.currentDrive = Getenv("TAMLIN_CURRENT_DRIVE");
  settings.currentDirectories = Getenv("TAMLIN_CURRENT_DIRS");
  settings.home = Getenv("HOME");
  settings.dataHome = Getenv("XDG_DATA_HOME");
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) settings.workingDirectory = cwd;
  return settings;
}

std::string DriveSettings::DataDirectory() const {
  std::string base = dataHome;
  if (base.empty() || base.front() != '/') {
    std::string owner = home;
    if (owner.empty()) {
      // No HOME: the account's own home directory.
      passwd entry {}, *found = nullptr;
      char buffer[4096];
      // The lookup can return 0 and still find no account, hence the test of found. The text lies
      // in buffer, so it is copied into owner before buffer goes out of scope.
      if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        owner = found->pw_dir;
      if (owner.empty()) owner = "/tmp";
    }
    base = owner + "/.local/share";
  }
  return base + "/tamlin";
}

std::string DataDirectory() { return DriveSettings::FromEnvironment().DataDirectory(); }

DriveMap DriveMap::FromEnvironment(std::string_view programFileName) {
  return FromSettings(DriveSettings::FromEnvironment(), programFileName);
}

DriveMap DriveMap::FromSettings(const DriveSettings& settings, std::string_view programFileName) {
  DriveMap map;
  map.SetProgramFileName(programFileName);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (const auto& value = settings.drives[letter - 'A']) {
      map.MapDrive(letter, *value);
    } else if (letter == 'C') {
      const auto data = settings.DataDirectory();
      MakeHostDirectories(data);
      map.MapDrive('C', data);
    } else if (letter == 'D') {
      // Without HOME, D: stays unmapped; the account lookup in DataDirectory serves C: only.
      if (!settings.home.empty()) map.MapDrive('D', settings.home);
    }
  }
  // The program directory, made when it is missing.
  const std::string& program = settings.programDirectory;
  if (!program.empty() && map.SetProgramDirectory(program)) {
    // Made with the setting's own spelling.
    std::string partial = program.substr(0, 2);
    // Works downwards, since a path resolves only when its parents exist: "C:\A\B" tries "C:\A",
    // then "C:\A\B". The first failure ends the loop, but the program directory stays set.
    for (const auto& part : SplitDosDirectory(program.substr(2))) {
      partial += "\\" + part;
      auto found = map.Resolve(partial);
      if (found && found->exists) continue;
      if (!map.MakeDirectory(partial)) break;
    }
  } else if (map.HasDrive('C')) {
    map.programDirectory_ = "C:\\";
  } else {
    // With no drive mapped at all, the initial "C:\" remains.
    const auto letters = map.Letters();
    if (!letters.empty()) map.programDirectory_ = std::string(1, letters[0]) + ":\\";
  }
  // Where the parent left the DOS machine, else where the host is.
  const std::string& currentDirs = settings.currentDirectories;
  const std::string& currentDrive = settings.currentDrive;
  // Either variable alone counts as a parent's state, and the host's working directory is then not
  // consulted.
  if (!currentDirs.empty() || !currentDrive.empty()) {
    std::size_t i = 0;
    // For "C:\TAMLIN;D:\WORK" the pieces start at 0 and 10, and i = 18 passes the length of 17 and
    // ends the loop. An empty list gives one empty piece, which the length test drops.
    while (i <= currentDirs.size()) {
      auto j = currentDirs.find(';', i);
      if (j == std::string::npos) j = currentDirs.size();
      const auto path = currentDirs.substr(i, j - i);
      if (path.size() >= 3 && path[1] == ':') map.ChangeDirectory(path);
      i = j + 1;
    }
    if (currentDrive.empty() || !map.SetCurrentDrive(currentDrive[0])) map.SetCurrentDrive('C');
  } else {
    std::optional<std::string> start;
    if (!settings.workingDirectory.empty()) start = map.DosPathOfHost(settings.workingDirectory);
    // The drive is switched separately because ChangeDirectory leaves the current drive alone.
    if (start && map.SetCurrentDrive((*start)[0])) {
      map.ChangeDirectory(*start);
    } else if (!map.SetCurrentDrive('C')) {
      const auto letters = map.Letters();
      if (!letters.empty()) map.SetCurrentDrive(letters[0]);
    }
  }
  return map;
}

// Only C and D get an explicit empty value when unmapped, since FromSettings has defaults for no
// other letter.
std::vector<std::string> DriveMap::Environment() const {
  std::vector<std::string> settings;
  std::string currentDirs;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const Drive* drive = DriveOf(letter);
    if (!drive) continue;
    settings.push_back(std::string("TAMLIN_DRIVE_") + letter + "=" + drive->root);
    if (!currentDirs.empty()) currentDirs += ';';
    currentDirs += std::string(1, letter) + ":" + drive->current;
  }
  // Letters a parent left unmapped stay unmapped in the child.
  for (char letter : {'C', 'D'})
    if (!DriveOf(letter)) settings.push_back(std::string("TAMLIN_DRIVE_") + letter + "=");
  settings.push_back("TAMLIN_PROGRAM_DIR=" + programDirectory_);
  settings.push_back("TAMLIN_CURRENT_DIRS=" + currentDirs);
  settings.push_back(std::string("TAMLIN_CURRENT_DRIVE=") + currentDrive_);
  return settings;
}

}  // namespace platform
