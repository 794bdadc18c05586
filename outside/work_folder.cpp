/*
 * Makes a uniquely named folder on construction and deletes it with its contents on destruction.
 */
#include "outside/work_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace outside {

WorkFolder::WorkFolder() {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  std::string pattern = (error ? std::filesystem::path("/tmp") : temporary).string() + "/acad-XXXXXX";
  // mkdtemp writes the chosen name over the X's in pattern itself. path_ is set only after it
  // succeeds, so an empty path_ means no folder.
  if (::mkdtemp(pattern.data()) == nullptr) {
    why_ = "cannot make a work folder like " + pattern + ": " + std::strerror(errno);
    return;
  }
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace outside
