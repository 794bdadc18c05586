// Each drive's root is a confinement root: no host path that DOS reaches
// leads out of it. Symlinks are followed only when their target stays inside
// the drive's root; links that leave it, broken links and loops are invisible.
#pragma once

#include <string>
#include <string_view>

struct stat;

namespace platform {

// "dir" + "/" + "name", with one slash between.
std::string JoinHost(std::string_view directory, std::string_view name);
// The path with every symlink resolved; empty when it does not exist.
std::string RealPath(const std::string& path);
// True when realPath (symlinks resolved) is realRoot or lies below it.
bool InsideRoot(std::string_view realRoot, std::string_view realPath);
bool IsHostDirectory(const std::string& path);

// Whether the symlink name in hostDirectory may be followed: its target lies
// inside realRoot and, for a directory, does not lead back up to where the
// link is, which would make the tree endless. target receives the target's
// stat. realDirectory holds hostDirectory's real path between the calls for
// one directory (empty at first; found when the first directory link needs it).
bool FollowableLink(const std::string& hostDirectory, std::string_view name, std::string_view realRoot,
                    std::string& realDirectory, struct stat& target);

}  // namespace platform
