/*
 * Answers two questions for a directory walk: whether a short read proves a directory exhausted,
 * by a fixed list of file system types, and which mount points lie below a root, by parsing the
 * kernel's mount table.
 */
#include "platform/drives/file_systems.h"

#include <linux/magic.h>

#include <fstream>
#include <sstream>

namespace platform {

bool FillsEachDirectoryRead(long fileSystemType) {
  switch (fileSystemType) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

bool MountNamesInside(const std::string& root, std::vector<std::string>& names) {
  std::ifstream in("/proc/self/mountinfo");
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // The fifth field is the mount point, blanks and the like written as
    // octal escapes.
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < 5; ++i) fields >> field;
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i) {
      // Turns \040 into byte 32, a blank; i moves to the last digit and the loop steps past it.
      if (field[i] == '\\' && i + 3 < field.size()) {
        path += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        path += field[i];
      }
    }
    // With root /data, the slash test keeps /data2/x out; root itself is too short to count as
    // inside.
    const bool inside = path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                        (root == "/" || path[root.size()] == '/');
    if (inside) names.push_back(path.substr(path.rfind('/') + 1));
  }
  return true;
}

}  // namespace platform
