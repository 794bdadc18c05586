// Which file a picked drawing is: the host file its DOS name named when it
// was picked, so that the batch plots that file or none, and the record of
// the picks that the batch hands on. To the program a host file is a text it
// keeps and compares, never a path it opens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The host file an existing file's DOS name names now (an absolute host
// path); an empty text when the name names no file.
std::string HostFileOf(std::string_view dosPath);
// True when that host file is still there.
bool HostFileExists(std::string_view hostFile);
// The name the host gives the file, as its user knows it ("Sheet 056.dwg"),
// with control characters shown as "?".
std::string HostFileName(std::string_view hostFile);

// True when a batch line naming the program (ACAD, EP, Tamsel) can find it
// on the program search path.
bool ProgramOnSearchPath(std::string_view program);

struct PickedFile {
  std::string drawing;   // as the batch's lines name it: "D:\PLANS\SHEET~AU"
  std::string hostFile;  // HostFileOf() when it was picked
};
// Writes, beside the batch file just written (a DOS name of the current
// directory), the record of its drawings' host files and of the aliases
// fixed for the run, which the batch runner reads; false when it cannot be
// written. batchBytes are the batch file's bytes.
bool WritePickedFiles(std::string_view batchFileName, std::string_view batchBytes,
                      const std::vector<PickedFile>& drawings);
// Removes that record again (a batch print that failed half way).
void RemovePickedFiles(std::string_view batchFileName);
