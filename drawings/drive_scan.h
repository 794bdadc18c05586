// The start-up scan: every directory of the drives C to G that holds a drawing,
// found once so that adding files offers drives and directories to pick from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/disk.h"
#include "ui/colour_set.h"

// Fills driveList with the drive letters ("C", "D") and drawingDirectories
// with the directories ("C:\DWG", "D:\") that hold a file matching spec, the
// directories in ascending order of their character codes and the drives in
// the order of the directories. The screen is cleared and a message box says
// what is going on; when the scan takes longer than a second, row 25 counts the
// directories searched. On return the box and the count are gone, every
// scanned drive has its current directory back and the last usable drive is
// current.
// What the scan could not offer, for its report: the drives left out because
// no new file can be made in them, and what the walks of the others passed
// over.
struct ScanReport {
  struct LeftOut {
    std::string directory;  // the drive's current directory: "E:\", "E:\WORK"
    std::string hostPath;   // host text; empty when the host has none
  };
  std::vector<LeftOut> drivesLeftOut;
  PassedOverPaths passedOver;

  bool Empty() const { return drivesLeftOut.empty() && passedOver.Empty(); }
};

void ScanDrawingDirectories(std::string_view spec, std::vector<std::string>& driveList,
                            std::vector<std::string>& drawingDirectories, ColourSet& colours,
                            ScanReport* report = nullptr);

// driveList = the usable drives among letters, each a letter and a colon
// ("C:"): those that exist and take a new file in their current directory.
// Those that exist but take none are added to leftOut when given.
void FindUsableDrives(std::string_view letters, std::vector<std::string>& driveList,
                      std::vector<ScanReport::LeftOut>* leftOut = nullptr);

// Walks the current directory of the current drive and everything below it,
// each directory before what lies below it and subdirectories in search
// order. Each directory holding a file that matches spec adds 1 to count and,
// when recording, is written to directories at place count (counted from 1)
// as drive ("C:") followed by its directory text. A subdirectory that cannot
// be entered (no access, gone, a path over 64 characters) is passed over. The
// current directory is left wherever the walk ended.
void WalkDirectory(std::string_view drive, std::string_view spec, int& count, std::vector<std::string>& directories,
                   bool recording);

// Makes the drive of the letter code (67 for C) current again and changes it
// back to directory ("\DWG").
void RestoreDrive(int driveLetterCode, std::string_view directory);
