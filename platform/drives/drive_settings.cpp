/*
 * Turns environment variables into a drive map and back again. DriveSettings::FromEnvironment
 * takes a snapshot of the variables and the host's working directory; Problem checks that snapshot
 * without changing anything, while DriveMap::FromSettings builds a map from it and falls back to
 * defaults where it can. DriveMap::Environment writes a map out as variables for a child process,
 * which reads them through the same FromEnvironment, so both sides must agree on names and format.
 * Creating the program directory is a separate step, MakeProgramDirectory, which needs a finished
 * map.
 */
#include "platform/drives/drive_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/drives/drive_map.h"
#include "platform/host/user_directories.h"
#include "platform/host/help_text.h"

namespace platform {

namespace {

// Folds unset and empty into one empty string, so it suits only the variables for which the two
// mean the same.
std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Works like mkdir -p: for "/a/b" it makes "/a", then "/a/b". Results are ignored, since a prefix
// that already exists fails too; the caller is not told when the directory could not be made.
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

// States the defaults applied by FromSettings and the limits checked by ProgramDirectoryProblem,
// so a change to either belongs here as well.
std::string DriveSettingsHelp() {
  return HelpEntry("TAMLIN_DRIVE_A .. TAMLIN_DRIVE_Z",
                   "host directory of each DOS drive, an existing one; empty: no such drive (default C: "
                   "$XDG_DATA_HOME/tamlin, or ~/.local/share/tamlin, made when missing; D: $HOME)") +
         HelpEntry("TAMLIN_PROGRAM_DIR",
                   "the program's own DOS directory, e.g. C:\\TAMLIN: a mapped drive, a backslash, DOS names "
                   "of up to 8 characters and a 3-character extension, 64 characters in all; Tamlin makes it "
                   "when missing (default C:\\, the root of C:)");
}

namespace {

// Why the program directory's setting cannot be used; hasDrive tells which
// letters are mapped.
template <typename HasDrive>
std::string ProgramDirectoryProblem(const std::string& value, HasDrive hasDrive) {
  // An empty value gives '\0', which fails the letter range below; the size test comes first
  // there, so value[1] and value[2] are read only when they exist.
  const char letter = value.empty() ? '\0' : DosUpper(value[0]);
  if (value.size() < 3 || letter < 'A' || letter > 'Z' || value[1] != ':' || !IsPathSeparator(value[2]))
    return "not a DOS path from a drive's root, such as C:\\TAMLIN";
  if (!hasDrive(letter)) return std::string("drive ") + letter + ": is not mapped";
  std::vector<std::string> parts;
  for (const std::string& part : SplitDosDirectory(value.substr(2))) {
    const auto parsed = ParsePathPart(part, false);
    std::string upper = part;
    for (char& c : upper) c = DosUpper(c);
    if (!parsed) return part + " is not a DOS name";
    if (IsDeviceName(part)) return part + " is a DOS device";
    // A canonical form that differs from the upper-cased part means parsing altered the name, so
    // the setting would quietly stand for another directory than the one written.
    if (parsed->canonical != upper) return part + " is longer than a DOS name (8 characters, a 3-character extension)";
    parts.push_back(parsed->canonical);
  }
  if (JoinDosDirectory(parts, parts.size()).size() > kMaxDirectoryLength) return "longer than 64 characters";
  return {};
}

}  // namespace

// Reports the first problem only, drives in letter order before the program directory. Unset
// letters are not checked, as FromSettings creates the default of C: itself.
std::string DriveSettings::Problem() const {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto& value = drives[letter - 'A'];
    if (!value || value->empty()) continue;
    struct stat st {};
    if (stat(value->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return std::string("TAMLIN_DRIVE_") + letter + "=" + *value + ": not a directory";
  }
  // Must follow the same rules as the mapping loop in FromSettings: a set value decides by being
  // non-empty, an unset C: is mapped regardless, and an unset D: needs a home.
  const auto mapped = [this](char letter) {
    const auto& value = drives[letter - 'A'];
    if (value) return !value->empty();
    return letter == 'C' || (letter == 'D' && !home.empty());
  };
  // The default C:\ needs drive C:, which a setting may have removed.
  if (programDirectory.empty())
    return mapped('C') ? "" : "TAMLIN_PROGRAM_DIR not set: the program directory's drive C: (of the default C:\\) is not mapped";
  const std::string why = ProgramDirectoryProblem(programDirectory, mapped);
  return why.empty() ? why : "TAMLIN_PROGRAM_DIR=" + programDirectory + ": " + why;
}

std::string ChildStateHelp() {
  return HelpEntry("TAMLIN_CURRENT_DRIVE, TAMLIN_CURRENT_DIRS",
                   "set for the programs a batch runs: the current drive and each drive's current directory "
                   "(C:\\TAMLIN;D:\\WORK)") +
         HelpEntry("TAMLIN_ALIASES", "set for the programs a batch runs: the file of the aliases fixed while the "
                                     "batch runs");
}

DriveSettings DriveSettings::FromEnvironment() {
  DriveSettings settings;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = std::string("TAMLIN_DRIVE_") + letter;
    // Uses std::getenv directly because unset and empty differ here: unset leaves nullopt and so
    // the default, while empty removes the drive.
    if (const char* value = std::getenv(name.c_str())) settings.drives[letter - 'A'] = value;
  }
  settings.programDirectory = Getenv("TAMLIN_PROGRAM_DIR");
  settings.currentDrive = Getenv("TAMLIN_CURRENT_DRIVE");
  settings.currentDirectories = Getenv("TAMLIN_CURRENT_DIRS");
  settings.aliasesFile = Getenv("TAMLIN_ALIASES");
  settings.home = Getenv("HOME");
  settings.dataHome = Getenv("XDG_DATA_HOME");
  settings.stateHome = Getenv("XDG_STATE_HOME");
  char cwd[PATH_MAX];
  // When getcwd fails, workingDirectory stays empty and FromSettings starts on C: or another
  // mapped drive.
  if (getcwd(cwd, sizeof cwd)) settings.workingDirectory = cwd;
  return settings;
}

std::string DriveSettings::DataDirectory() const { return UserDirectory(dataHome, home, "/.local/share"); }

std::string DriveSettings::StateDirectory() const { return UserDirectory(stateHome, home, "/.local/state"); }

DriveMap DriveMap::FromEnvironment(std::string_view programFileName) {
  return FromSettings(DriveSettings::FromEnvironment(), programFileName);
}

// Goes down from the drive's root one part at a time: C:\A\B tries C:\A, then C:\A\B. Parts that
// exist as directories are kept, and a file in the way or a failed creation ends it with false,
// leaving the parts already made. A bare root has no parts and succeeds at once.
bool DriveMap::MakeProgramDirectory() {
  // Made with the setting's own spelling.
  const std::string& program = programDirectorySpelled_;
  std::string partial = program.substr(0, 2);
  for (const auto& part : SplitDosDirectory(program.substr(2))) {
    partial += "\\" + part;
    auto found = Resolve(partial);
    if (found && found->exists) {
      if (!found->directory) return false;
      continue;
    }
    if (!MakeDirectory(partial)) return false;
  }
  return true;
}

// Creates nothing: until the directory exists, the result is nullopt.
std::optional<std::string> DriveMap::ProgramHostDirectory() const {
  const auto resolved = Resolve(programDirectory_);
  if (!resolved || !resolved->exists || !resolved->directory) return std::nullopt;
  return resolved->HostPath();
}

DriveMap DriveMap::FromSettings(const DriveSettings& settings, std::string_view programFileName) {
  DriveMap map;
  map.SetProgramFileName(programFileName);
  // Drives are mapped before anything else that names a letter, since the program directory and
  // the current directories below depend on them.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (const auto& value = settings.drives[letter - 'A']) {
      map.MapDrive(letter, *value);
    } else if (letter == 'C') {
      const auto data = settings.DataDirectory();
      // Only the default directory of C: is made; a directory named by a setting is mapped as
      // given.
      MakeHostDirectories(data);
      map.MapDrive('C', data);
    } else if (letter == 'D') {
      if (!settings.home.empty()) map.MapDrive('D', settings.home);
    }
  }
  // The program directory; only the program that works in it makes it.
  const std::string& program = settings.programDirectory;
  // An unset or refused setting falls back to the root of C:, or of the first letter listed when
  // C: is unmapped. With no drives at all, no program directory is set here.
  if (program.empty() || !map.SetProgramDirectory(program)) {
    const auto letters = map.Letters();
    if (!letters.empty()) map.SetProgramDirectory(std::string(1, map.HasDrive('C') ? 'C' : letters[0]) + ":\\");
  }
  // The parent's aliases, before any path is looked up: a DOS path names the
  // same file here as there. A file that cannot be read leaves the usual rule.
  if (!settings.aliasesFile.empty()) {
    HostFile file = HostFile::OpenForReading(settings.aliasesFile);
    std::optional<std::string> text;
    if (file.IsRegularFile()) text = file.ReadAll();
    if (text) map.LoadFixedAliases(*text);
  }
  // Where the parent left the DOS machine, else where the host is.
  const std::string& currentDirs = settings.currentDirectories;
  const std::string& currentDrive = settings.currentDrive;
  // Either variable alone is enough to take the parent's state, and the host's working directory
  // is then not consulted.
  if (!currentDirs.empty() || !currentDrive.empty()) {
    std::size_t i = 0;
    while (i <= currentDirs.size()) {
      auto j = currentDirs.find(';', i);
      // The last entry has no semicolon, and npos + 1 would wrap to 0 and restart the loop. For
      // C:\TAMLIN;D:\WORK, j is 9 and then 17, so i becomes 10 and then 18, past the size of 17.
      if (j == std::string::npos) j = currentDirs.size();
      const auto path = currentDirs.substr(i, j - i);
      if (path.size() >= 3 && path[1] == ':') map.ChangeDirectory(path);
      i = j + 1;
    }
    // Only the first character counts, so "D" and "D:" select the same drive.
    if (currentDrive.empty() || !map.SetCurrentDrive(currentDrive[0])) map.SetCurrentDrive('C');
  } else {
    // Stays empty when the host's directory has no DOS path on the mapped drives; the start is
    // then C:, or failing that the first letter listed.
    std::optional<std::string> start;
    if (!settings.workingDirectory.empty()) start = map.DosPathOfHost(settings.workingDirectory);
    if (start && map.SetCurrentDrive((*start)[0])) {
      map.ChangeDirectory(*start);
    } else if (!map.SetCurrentDrive('C')) {
      const auto letters = map.Letters();
      if (!letters.empty()) map.SetCurrentDrive(letters[0]);
    }
  }
  return map;
}

// The counterpart of FromSettings. Roots are written out even for defaults, so a child need not
// derive them again, and only C: and D: need an explicit empty value because no other letter has a
// default. TAMLIN_ALIASES is not included; the caller has to supply it.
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
