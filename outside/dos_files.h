// What the stand-ins need of the DOS machine their parent left them: files by
// DOS path through the drive map, scripts in the working directory, and LPT1.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "platform/drive_map.h"
#include "platform/printer_port.h"

namespace outside {

inline platform::DriveMap DosMachine() { return platform::DriveMap::FromEnvironment(); }

// The host path of the entry of a host directory that DOS sees as dosName.
inline std::optional<std::string> FindInDirectory(const std::string& directory, std::string dosName) {
  for (char& c : dosName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    // Of case twins, the all-upper-case one, else the byte-wise smallest, as DOS sees them.
    const std::string name = entry->d_name;
    if (platform::DosNameOf(name) != dosName) continue;
    if (!found || name == dosName || (*found != dosName && name < *found)) found = name;
  }
  ::closedir(dir);
  if (!found) return std::nullopt;
  return directory + "/" + *found;
}

inline std::optional<std::string> ExistingFile(const platform::DriveMap& drives, std::string_view dosPath) {
  const auto resolved = drives.Resolve(dosPath);
  if (!resolved || !resolved->exists || resolved->directory || resolved->device) return std::nullopt;
  return resolved->HostPath();
}

inline bool WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

inline bool ReadFile(platform::DriveMap& drives, std::string_view dosPath, std::string& bytes) {
  const auto resolved = drives.Resolve(dosPath);
  if (!resolved || !resolved->exists || resolved->directory || resolved->device) return false;
  const int fd = drives.Open(dosPath, platform::DriveMap::OpenMode::Read);
  if (fd < 0) return false;
  char chunk[4096];
  bytes.clear();
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return true;
}

inline bool WriteFile(platform::DriveMap& drives, std::string_view dosPath, std::string_view bytes) {
  const int fd = drives.Open(dosPath, platform::DriveMap::OpenMode::Replace);
  if (fd < 0) return false;
  const bool written = WriteAllTo(fd, bytes);
  return ::close(fd) == 0 && written;
}

inline bool Print(std::string_view bytes, std::string& whyNot) {
  platform::PrinterPort printer = platform::PrinterPort::FromEnvironment();
  const bool written = printer.Write(bytes);
  const bool closed = printer.Close();
  if (!written || !closed) whyNot = "cannot write to " + printer.Setting();
  return written && closed;
}

}  // namespace outside
