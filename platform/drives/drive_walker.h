// A fast walk over a DOS drive's directory tree for the directories that hold
// matching files, with the drive map's own rules for what DOS sees.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DriveMap;

// The directories of the tree below the current directory of the drive that
// hold a file whose DOS name matches pattern (a bare name pattern such as
// "*.dwg"): the directory itself and every directory a DOS program reaches from
// it one CD at a time. The drive map's rules hold throughout (names, case
// twins, links, directories that cannot be searched, attributes), and a
// directory whose path would pass 64 characters is not entered. The
// directories come as DOS directory texts ("\", "\DWG\OLD") in the order of a
// depth-first walk that takes the subdirectories in search order.
//
// Each directory costs an open from its parent's kept descriptor and one read
// of its entries (more only on file systems that may return fewer than fit);
// its mode bits are looked at only when it holds anything, and directories
// done with are closed many at a time. No text is built for an entry before its
// name matters. Once the tree proves large, up to threads threads walk separate
// subtrees. progress is called on the calling thread every now and then, and at
// the end, with the number of directories searched so far.
std::vector<std::string> FindDirectoriesWithFiles(const DriveMap& drives, char letter, std::string_view pattern,
                                                  int threads, const std::function<void(long)>& progress);

// The threads a walk takes on this machine: one per processor, up to the
// number past which the kernel's own locking eats what more would gain, in
// processor time above all.
int WalkThreads();

}  // namespace platform
