// Drives, directories, file searches and the printer, as DOS gives them to the
// program. No operation asks the user anything or ends the program: every
// failure gives the operation's empty result (0, an empty text, no change).
//
// A drive argument is a text whose first character is the drive letter (either
// case); where allowed, an empty text means the current drive. A file
// specification is 1 to 64 characters, with an optional drive and colon, a
// directory path and the wildcards * and ?; an empty or longer one fails.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Drives and directories.

// The character code of the current drive's letter (67 for C).
int CurrentDrive();
// An empty text, or a drive that cannot be selected, changes nothing.
void ChangeDrive(std::string_view drive);
// True when the letter names a drive that can be selected; the drive is not
// accessed. False for an empty text.
bool DriveExists(std::string_view drive);
// True when a new file can be created in the drive's current directory: the
// test file "LIKE-WOW.MAN" is created as a new file, closed and deleted. A
// file of that name that is already there stays as it is, and the answer is
// false.
bool DriveWritable(std::string_view drive);
// "\" for a root, else a backslash and the path ("\ACAD\DWG"); an empty text
// when the drive does not exist. The kept text is given without touching the
// disk, as DOS does.
std::string CurrentDirectory(std::string_view drive);
// Makes the path (1 to 64 characters) the current directory of its drive; a
// path that does not exist changes nothing.
void ChangeDirectory(std::string_view path);
// The DOS path and file name of the running program in its own directory
// ("C:\TAMLIN\TAMLIN.EXE").
std::string ProgramPathName();
// Major * 100 + minor: 330.
int DosVersion();

// Searches. "Files" are entries that are not directories (normal, read-only,
// archive); "subdirectories" are entries whose attribute is exactly 16 and
// whose name does not begin with "."; names come in search order.

bool FileExists(std::string_view spec);
int CountFiles(std::string_view spec);
// names[0] holds the spec; names[1], names[2], ... receive the 12-character
// name fields (name, period, extension, padded with blanks) of the matching
// files, each over the first 12 characters of its element. The listing stops at
// the first element shorter than 12 characters, or at the end of the array.
void ReadFileNames(std::span<std::string> names);
int CountSubdirectories(std::string_view spec);
// The 12-character name fields of the matching subdirectories, one per
// element from the first on; as many as the array holds.
void ReadSubdirectoryNames(std::string_view spec, std::span<std::string> buffer);

// The directory entry of a file in the FAT encoding.
struct FileInfoRecord {
  std::int16_t year = 0;  // 1980-2107; 0 when nothing matched
  std::int16_t month = 0;
  std::int16_t day = 0;
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  std::int16_t second = 0;  // even
  std::int16_t sizeLow = 0;
  std::int16_t sizeHigh = 0;
  std::int16_t attribute = 0;
};
// Fills the record for the first entry (file, hidden, system or directory)
// that matches. When nothing matches only the year is set (to 0); an empty or
// over-long spec changes nothing.
void GetFileInfo(std::string_view spec, FileInfoRecord& record);

// What a walk of the drives could not show: folders it may not search,
// folders whose DOS path would pass 64 characters, and folders and matching
// files whose names no DOS name can carry. All are counted; of each kind the
// first 100 host paths (host text, not code page 437) are named.
struct PassedOverPaths {
  long unreadable = 0;
  long tooDeep = 0;
  long unnamed = 0;
  std::vector<std::string> unreadablePaths;
  std::vector<std::string> tooDeepPaths;
  std::vector<std::string> unnamedPaths;

  bool Empty() const { return unreadable == 0 && tooDeep == 0 && unnamed == 0; }
};

// The directories of the tree below the current directory of the current
// drive that hold a file matching pattern, as directory texts ("\", "\DWG\OLD"),
// each directory before what lies below it and subdirectories in search
// order: what CountFiles, CountSubdirectories, ReadSubdirectoryNames and
// ChangeDirectory find one directory at a time, passing over what cannot be
// entered, in one fast walk. Nothing when pattern is not a bare name pattern
// ("*.dwg") or there is no drive. progress is called every now and then, and
// at the end, with the number of directories searched so far. What the walk
// passed over is added to passedOver when given.
std::optional<std::vector<std::string>> FindDirectoriesWithFiles(std::string_view pattern,
                                                                 const std::function<void(long)>& progress,
                                                                 PassedOverPaths* passedOver = nullptr);

// Names.

// A well-formed file name or path: 1 to 64 characters; none below 33 and none
// of " / [ ] * ? | < > + = ; ,; a colon only second, after a letter; a period
// neither first nor right after a backslash or colon, and once per component;
// no two backslashes in a row; not ending in a colon or a backslash.
bool ValidFileName(std::string_view name);
// True when the name, without drive or path, stands for a device (CON, PRN,
// AUX, NUL, COM1-COM4, LPT1-LPT3, CLOCK$), with or without an extension:
// opening it reaches the device, never a file.
bool IsDeviceName(std::string_view name);

// Printer.

// True when the printer (1 = the first parallel printer) takes a blank and
// then a backspace, each with a ready status (selected, and none of out of
// paper, I/O error and time-out). The backspace is not sent when the status
// after the blank is not ready.
bool PrinterReady(int printer);
// True when the last output to the first printer gave up because the printer
// took no byte for its time-out.
bool PrinterTimedOut();
// Why the printer did not take what was last sent to it, as the host tells
// it (a print queue that is stopped, a folder that cannot be written), in
// the code page; empty when there is no printer.
std::string PrinterProblem();
