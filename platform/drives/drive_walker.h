// A fast walk over a DOS drive's directory tree for the directories that hold
// matching files, with the drive map's own rules for what DOS sees.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DriveMap;

// What a walk could not show, by host path: folders it could not search
// (nothing in or below them is seen), folders whose DOS path would pass 64
// characters (not entered), and folders and matching files whose names no
// DOS name can carry (" .dwg"). Every one is counted; of each kind the first
// kListed by path are named.
struct PassedOver {
  static constexpr std::size_t kListed = 100;

  long unreadable = 0;
  long tooDeep = 0;
  long unnamed = 0;
  std::vector<std::string> unreadablePaths;
  std::vector<std::string> tooDeepPaths;
  std::vector<std::string> unnamedPaths;

  bool Empty() const { return unreadable == 0 && tooDeep == 0 && unnamed == 0; }
  // Adds what another walk (or another thread of this one) passed over.
  void Merge(const PassedOver& other);
};

struct WalkOptions {
  // The most threads the walk may take; it takes more than one only once the
  // tree proves large, and no more than pay (see ThreadGovernor).
  int threads = 1;
  // Called on the calling thread every now and then, and at the end, with the
  // number of directories searched so far.
  std::function<void(long)> progress;
  // Receives what the walk passed over, when given.
  PassedOver* passedOver = nullptr;
  // Receives how many threads the walk took, when given.
  int* threadsTaken = nullptr;
  // Called on the walking thread with each directory's host path before it is
  // read, when given: for tests that make a walk fail at a place of their
  // choosing.
  std::function<void(const std::string&)> beforeReading;
};

// The directories of the tree below the current directory of the drive that
// hold a file whose DOS name matches pattern (a bare name pattern such as
// "*.dwg"): the directory itself and every directory a DOS program reaches from
// it one CD at a time. The drive map's rules hold throughout (names, aliases of
// long names and case twins, links, directories that cannot be searched,
// attributes), and a directory whose path would pass 64 characters is not
// entered. The directories come as DOS directory texts ("\", "\DWG\OLD") in the
// order of a depth-first walk that takes the subdirectories in search order.
// An exception on any of the walk's threads stops the whole walk and comes out
// here, on the calling thread.
//
// Each directory costs an open from its parent's kept descriptor and one read
// of its entries (more only on file systems that may return fewer than fit);
// its mode bits are looked at only when it holds anything, and directories
// done with are closed many at a time. No text is built for an entry before its
// name matters.
std::vector<std::string> FindDirectoriesWithFiles(const DriveMap& drives, char letter, std::string_view pattern,
                                                  const WalkOptions& options);
std::vector<std::string> FindDirectoriesWithFiles(const DriveMap& drives, char letter, std::string_view pattern,
                                                  int threads, const std::function<void(long)>& progress);

// The most threads a walk takes on this machine: one per processor this
// process may run on (its affinity and its control group's quota), up to 16.
int WalkThreads();

}  // namespace platform
