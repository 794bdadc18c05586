// Test support: a DOS machine with real drives in a fresh temporary folder.
//
//   TestDrives t;                       // C: and D: folders, C:\TAMLIN, LPT1 file
//   t.Write('C', "DWG/PART1.DWG", "x");  // host files, made with their folders
//   ChangeDirectory("C:\\DWG");          // the services work on these drives
//   EXPECT_EQ(t.Read('C', "DWG/PART1.DWG"), "x");
//   EXPECT_EQ(t.Printed(), "...");       // what went to LPT1
//
// The current drive is C: with C:\ current, the program directory is C:\TAMLIN
// (program TAMLIN.EXE), and the headless console and fake clock of
// HeadlessMachine are attached with the drives and the printer. The folder is
// removed when the fixture goes.
#pragma once

#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/drives/drive_map.h"
#include "platform/host/printer_port.h"
#include "tests/headless.h"

class TestDrives {
 public:
  TestDrives()
      : root_(MakeRoot()),
        printer(root_.string() + "/LPT1.PRN"),
        machine(platform::Platform{nullptr, nullptr, &drives, &printer}) {
    std::filesystem::create_directories(root_ / "C" / "TAMLIN");
    std::filesystem::create_directories(root_ / "D");
    drives.MapDrive('C', (root_ / "C").string());
    drives.MapDrive('D', (root_ / "D").string());
    drives.SetProgramDirectory("C:\\TAMLIN");
    drives.SetProgramFileName("TAMLIN.EXE");
    drives.SetCurrentDrive('C');
  }
  ~TestDrives() {
    // The services must not keep pointers to what goes with the fixture.
    AttachPlatform(platform::Platform{});
    std::error_code ignored;
    // Give back write and search rights a test took away, so the folder goes.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
  }
  TestDrives(const TestDrives&) = delete;
  TestDrives& operator=(const TestDrives&) = delete;

  // The temporary folder: C/, D/ and LPT1.PRN lie in it.
  const std::filesystem::path& Root() const { return root_; }
  // The host path of a drive's folder, or of a path (with "/") inside it.
  std::filesystem::path Host(char drive, std::string_view relative = {}) const {
    auto path = root_ / std::string(1, drive);
    if (!relative.empty()) path /= std::string(relative);
    return path;
  }
  // Writes a host file, making its folders.
  void Write(char drive, std::string_view relative, std::string_view bytes) const {
    const auto path = Host(drive, relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  void MakeFolder(char drive, std::string_view relative) const {
    std::filesystem::create_directories(Host(drive, relative));
  }
  bool Exists(char drive, std::string_view relative) const {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(Host(drive, relative), ignored));
  }
  // A host file's bytes; empty when it is missing.
  std::string Read(char drive, std::string_view relative) const { return ReadHost(Host(drive, relative)); }
  // Sets a host file's modification time, in local time.
  void SetTime(char drive, std::string_view relative, int year, int month, int day, int hour, int minute) const {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    const utimbuf times{when, when};
    if (::utime(Host(drive, relative).c_str(), &times) != 0) throw std::runtime_error("cannot set the time");
  }
  // What went to LPT1 so far.
  std::string Printed() const { return ReadHost(root_ / "LPT1.PRN"); }

  static std::string ReadHost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  static std::filesystem::path MakeRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamlin-drives-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
  }

  std::filesystem::path root_;

 public:
  platform::DriveMap drives;
  platform::PrinterPort printer;
  HeadlessMachine machine;
};
