// What the threads of one walk over a drive share: what they look for, the
// count of directories searched, the subtrees handed from one to another and
// what was found.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/drives/dos_names.h"

namespace platform {

// A subtree handed from one walker to another: opened by its path.
struct WalkTask {
  std::string hostPath;
  std::string dosPath;
};

// What the threads of one walk share.
struct SharedWalk {
  NameFields pattern{};
  std::string realRoot;
  // The last names of the mount points inside the drive: a directory of such a
  // name may lie on another file system. Unknown: any may.
  bool mountsKnown = false;
  std::vector<std::string> mountNames;
  int threads = 1;
  const std::function<void(long)>* progress = nullptr;

  std::atomic<long> searched{0};
  // A walker waits for work and none is queued: the next walker to look
  // hands over part of its own.
  std::atomic<bool> hungry{false};

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<WalkTask> tasks;
  int workers = 1;
  int idle = 0;
  bool done = false;
  std::vector<std::string> found;

  // Queues subtrees for the walkers waiting for work.
  void Give(std::vector<WalkTask>& given);
  // The next task, waiting for one while other walkers may still hand some
  // over; false when every walker is out of work. The caller's walker reports
  // progress while it waits.
  bool Take(WalkTask& task, bool caller);
  // Ends the walk early: nothing more is handed out.
  void Stop();
};

}  // namespace platform
