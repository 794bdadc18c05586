// What a walk over a drive needs to know of the host's file systems.
#pragma once

#include <string>
#include <vector>

namespace platform {

// True for a file system type (statfs f_type) whose read of a directory's
// entries fills the buffer whenever more are left, so that a read leaving
// room for another entry has taken them all: ext2 to ext4, tmpfs, XFS, Btrfs.
// Elsewhere (network and FUSE file systems) a directory is read until a read
// gives nothing.
bool FillsEachDirectoryRead(long fileSystemType);

// Adds the last names of the mount points that lie inside root (a real path)
// to names, from the kernel's list of this process's mounts; false when that
// list cannot be read.
bool MountNamesInside(const std::string& root, std::vector<std::string>& names);

}  // namespace platform
