// Test support: a drive of drawings as a CAD office keeps them, long names
// throughout:
//
//   Projects 2024/Site A/Sheets/Sheet 001.dwg ... Sheet 120.dwg  (and 2025, 2026)
//   Projects 2026/Office Tower/Level 01 ... Level 05/A-101 Floor Plan.dwg,
//                                                     A-101 Floor Plan (rev 2).dwg
//   Projects 2026/Office Tower/Level 01/plan.dwg beside PLAN.DWG (case twins)
//   Projects 2026/Office Tower/Level 05/Consultants/Structural Engineering/
//       Calculations/Revision B/Load Table.dwg, and below it Final Issue/,
//       whose DOS path would pass 64 characters
//   Projects 2026/Archive/Old Site Plan.dwg, a folder nobody may read
//   Projects 2026/Site A/ .dwg, a name no alias can carry
//
//   MakeOfficeTree(t.Host('D'));
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace office {

inline constexpr int kSheets = 120;
inline constexpr const char* kLocked = "Projects 2026/Archive";
inline constexpr const char* kRevision =
    "Projects 2026/Office Tower/Level 05/Consultants/Structural Engineering/Calculations/Revision B";
inline constexpr const char* kTooDeep =
    "Projects 2026/Office Tower/Level 05/Consultants/Structural Engineering/Calculations/Revision B/Final Issue";
inline constexpr const char* kUnnamed = "Projects 2026/Site A/ .dwg";
// What DOS shows of them.
inline constexpr const char* kRevisionDos = "PROJ2026\\OFFIC~11\\LEVEL05\\CONSU~7D\\STRUC~VY\\CALCU~VV\\REVIS~O5";

// "Sheet 007.dwg"
inline std::string SheetName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "Sheet %03d.dwg", n);
  return name;
}

// Each drawing holds its own path, so a test can tell which file it opened.
inline void MakeOfficeTree(const std::filesystem::path& drive) {
  namespace fs = std::filesystem;
  const auto write = [&drive](const std::string& relative) {
    const fs::path path = drive / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << relative;
    if (!out) throw std::runtime_error("cannot write " + path.string());
  };
  for (const char* year : {"2024", "2025", "2026"})
    for (int n = 1; n <= kSheets; ++n) write(std::string("Projects ") + year + "/Site A/Sheets/" + SheetName(n));
  for (int level = 1; level <= 5; ++level) {
    const std::string folder = "Projects 2026/Office Tower/Level 0" + std::to_string(level) + "/";
    write(folder + "A-101 Floor Plan.dwg");
    write(folder + "A-101 Floor Plan (rev 2).dwg");
  }
  write("Projects 2026/Office Tower/Level 01/plan.dwg");
  write("Projects 2026/Office Tower/Level 01/PLAN.DWG");
  write(std::string(kRevision) + "/Load Table.dwg");
  write(std::string(kTooDeep) + "/Beam Schedule.dwg");
  write(kUnnamed);
  write(std::string(kLocked) + "/Old Site Plan.dwg");
  // Mode bits decide, for root as well.
  if (chmod((drive / kLocked).c_str(), 0) != 0) throw std::runtime_error("cannot lock the archive");
}

}  // namespace office
