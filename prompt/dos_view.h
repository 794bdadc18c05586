// The DOS machine as the prompt and the programs it starts see it, over the
// drive map: the current drive and directories, file names with wildcards
// taken apart into a directory and a pattern with the entries they match, and
// files by DOS name. tamcmd and the outside programs (ACAD, EP) share
// it, so each rule of the drive map is applied in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_file.h"
#include "prompt/dir_listing.h"

namespace platform {
class DriveMap;
}

namespace prompt {

struct DosEntry {
  DirListingEntry listing;  // name, size, date and time as DIR shows them
  std::string dosPath;      // "C:\DWG\PART1.DWG"
  bool readOnly = false;
};

// The entries a file name matches: "C:\DWG\PART1.dwg" -> directory "C:\DWG" and
// the pattern PART1.DWG; a name of a directory, a drive or nothing -> that
// directory with "*.*".
struct DosMatches {
  char drive = 'C';
  std::string directory;  // "C:\DWG", "C:\" for a root
  std::string pattern;
  std::vector<DosEntry> entries;
};

class DosView {
 public:
  enum class Failure { None, BadDrive, BadPath };
  enum class Use {
    Delete,     // normal and read-only files; a pattern is taken as written
    Directory,  // files and directories; a pattern without a dot gets ".*"
  };

  explicit DosView(platform::DriveMap& drives) : drives_(drives) {}

  char CurrentDrive() const;
  bool DriveExists(char drive) const;
  bool SetCurrentDrive(char drive);
  // "\TAMLIN", "\" for the root.
  std::string CurrentDirectory(char drive) const;
  // "C:\TAMLIN".
  std::string CurrentPath() const;
  std::string CurrentHostDirectory() const;
  bool ChangeDirectory(std::string_view path);

  // The whole DOS path of a file name ("JOB.BAT" -> "C:\TAMLIN\JOB.BAT"), or
  // the name as given when it cannot be taken apart.
  std::string FullPath(std::string_view dosPath) const;
  // The host path of an existing file, or nothing.
  std::optional<std::string> ExistingFile(std::string_view dosPath) const;
  // The absolute host path a DOS path names: an existing file or directory,
  // or where a new file of that name goes in an existing directory. Nothing
  // when it names no such place (malformed, a drive not mapped, a directory on
  // the way missing) or names a device; whyNot then says which.
  std::optional<std::string> HostPathOf(std::string_view dosPath, std::string& whyNot) const;
  // The bytes of an existing file; nothing when it is missing or cannot be
  // read.
  std::optional<std::string> ReadFile(std::string_view dosPath) const;
  // Creates (or empties) the file and writes the bytes; false when any of
  // them was lost.
  bool WriteFile(std::string_view dosPath, std::string_view bytes);
  // Creates (or empties, or with append opens at its end) a file by DOS name;
  // NUL swallows the output. Not open when that fails.
  platform::HostFile CreateForWriting(std::string_view dosPath, bool append);

  // The device a file name stands for ("PRN", "LPT1", "CON", "NUL", ...;
  // "C:\DWG\NUL.TXT" too), or an empty text.
  std::string DeviceName(std::string_view dosPath) const;

  std::optional<DosMatches> Matches(std::string_view fileName, Use use, Failure& failure) const;
  bool Remove(const DosEntry& entry);

  std::uint64_t FreeBytes(char drive) const;
  // The drive map's settings for a program, drive roots as absolute host paths.
  std::vector<std::string> Environment() const;

  // The host path of the file in a host directory (inside a drive or not)
  // that DOS sees as dosName, the visible one of case twins; ACAD and EP
  // find their scripts in their working directory this way.
  static std::optional<std::string> FileInHostDirectory(const std::string& hostDirectory, std::string_view dosName);

 private:
  platform::DriveMap& drives_;
};

}  // namespace prompt
