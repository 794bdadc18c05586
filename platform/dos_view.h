// What the command interpreter needs of the drive map, in the terms of its
// commands: the current drive and directories, file names with wildcards taken
// apart into a directory and a pattern with the entries they match, and files
// by DOS name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_listing.h"

namespace platform {

class DriveMap;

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

  explicit DosView(DriveMap& drives) : drives_(drives) {}

  char CurrentDrive() const;
  bool DriveExists(char drive) const;
  bool SetCurrentDrive(char drive);
  // "\TAMLIN", "\" for the root.
  std::string CurrentDirectory(char drive) const;
  // "C:\TAMLIN".
  std::string CurrentPath() const;
  std::string CurrentHostDirectory() const;
  bool ChangeDirectory(std::string_view path);

  // The host path of an existing file, or nothing.
  std::optional<std::string> ExistingFile(std::string_view dosPath) const;
  // Creates (or empties, or with append opens at its end) a file by DOS name;
  // NUL swallows the output. A descriptor, or -1.
  int CreateForWriting(std::string_view dosPath, bool append);

  std::optional<DosMatches> Matches(std::string_view fileName, Use use, Failure& failure) const;
  bool Remove(const DosEntry& entry);

  std::uint64_t FreeBytes(char drive) const;
  // The drive map's settings for a program, drive roots as absolute host paths.
  std::vector<std::string> Environment() const;

 private:
  DriveMap& drives_;
};

}  // namespace platform
