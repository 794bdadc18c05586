/*
 * Resolves host paths and decides by their real form whether a symlink stays inside a drive's root
 * and does not loop back above itself.
 */
#include "platform/drives/confinement.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace platform {

std::string JoinHost(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return {};
  return buffer;
}

bool InsideRoot(std::string_view realRoot, std::string_view realPath) {
  // The root needs its own case: below, "/srv" would be asked for a second slash at index 1. For
  // root "/srv/c", "/srv/c/d" passes and "/srv/cd" fails.
  if (realRoot == "/") return true;
  return realPath.size() >= realRoot.size() && realPath.compare(0, realRoot.size(), realRoot) == 0 &&
         (realPath.size() == realRoot.size() || realPath[realRoot.size()] == '/');
}

bool IsHostDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FollowableLink(const std::string& hostDirectory, std::string_view name, std::string_view realRoot,
                    std::string& realDirectory, struct stat& target) {
  const auto real = RealPath(JoinHost(hostDirectory, name));
  if (real.empty() || !InsideRoot(realRoot, real)) return false;
  if (stat(real.c_str(), &target) != 0) return false;
  if (!S_ISDIR(target.st_mode)) return true;
  if (realDirectory.empty()) realDirectory = RealPath(hostDirectory);
  // With the arguments turned round, this refuses a target that is the link's own directory or one
  // above it.
  return !realDirectory.empty() && !InsideRoot(real, realDirectory);
}

}  // namespace platform
