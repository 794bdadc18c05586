// What the threads of one walk over a drive share: what they look for, the
// count of directories searched and the processor time they took, the
// subtrees handed from one to another, what was found and what was passed
// over; and the crew of helper threads, which grows one thread at a time for
// as long as one more pays.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/drives/dos_names.h"
#include "platform/drives/drive_walker.h"

namespace platform {

// A subtree handed from one walker to another: opened by its path, since a
// descriptor of one walker means nothing to another (each helper has a
// descriptor table of its own).
struct WalkTask {
  std::string hostPath;
  std::string dosPath;
};

// Counts one path a walk passed over in count, and keeps the first
// PassedOver::kListed of them by path in paths.
void NotePassedOver(std::vector<std::string>& paths, long& count, std::string path);

// What the threads of one walk share.
struct SharedWalk {
  NameFields pattern{};
  // The pattern takes any base ("*.dwg"): case twins, which differ in the base
  // alone, all match or none does.
  bool anyBase = false;
  std::string realRoot;
  // The last names of the mount points inside the drive: a directory of such a
  // name may lie on another file system. Unknown: any may.
  bool mountsKnown = false;
  std::vector<std::string> mountNames;
  const std::function<void(long)>* progress = nullptr;
  const std::function<void(const std::string&)>* beforeReading = nullptr;

  // Counted together by each walker, so that their ratio is the processor
  // time a directory costs.
  std::atomic<long> searched{0};
  std::atomic<std::int64_t> processorNs{0};
  // A walker waits for work and none is queued: the next walker to look
  // hands over part of its own.
  std::atomic<bool> hungry{false};
  // The walk ends early: every walker stops at its next directory.
  std::atomic<bool> stopped{false};

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<WalkTask> tasks;
  int workers = 1;
  int idle = 0;
  bool done = false;
  std::vector<std::string> found;
  PassedOver passedOver;
  std::exception_ptr failure;  // the first exception of a helper

  // Queues subtrees for the walkers waiting for work.
  void Give(std::vector<WalkTask>& given);
  // The next task, waiting for one while other walkers may still hand some
  // over; false when every walker is out of work or the walk has stopped. The
  // caller's walker reports progress while it waits.
  bool Take(WalkTask& task, bool caller);
  // Ends the walk early: nothing more is handed out.
  void Stop();
  // A helper failed: the walk stops and its caller gets the exception.
  void Fail(std::exception_ptr exception);
  // A walker comes, before its thread starts; or its thread could not start.
  void AddWorker();
  void RemoveWorker();
};

// Decides from a walk's own counts when one more thread pays. The walk starts
// alone and, once the tree proves large, adds one thread after each window of
// directories in which a directory cost no more processor time than the
// cheapest window by more than half. Where threads wait on each other (the
// kernel's locks shared by one process above all) each directory costs more,
// and from the first such window on no thread is added.
class ThreadGovernor {
 public:
  static constexpr long kAloneFor = 512;
  static constexpr long kWindow = 1024;
  static constexpr double kDearer = 1.5;

  explicit ThreadGovernor(int most) : most_(most) {}
  // With the walk's counts so far and the threads walking now: true when one
  // more should start.
  bool OneMore(long searched, std::int64_t processorNs, int threads);
  // No thread will be added any more.
  bool Settled() const { return settled_; }

 private:
  int most_;
  long windowStart_ = 0;
  std::int64_t processorAtStart_ = 0;
  std::optional<double> cheapest_;
  bool settled_ = false;
};

// The helper threads of one walk, started one at a time on the caller's
// thread as the governor says. Each runs body and hands an exception to the
// walk instead of ending the program. Joined when the crew goes.
class WalkCrew {
 public:
  WalkCrew(SharedWalk& walk, int most, std::function<void(SharedWalk&)> body);
  ~WalkCrew();
  WalkCrew(const WalkCrew&) = delete;
  WalkCrew& operator=(const WalkCrew&) = delete;

  // On the caller's thread, after its walker has counted: may start one more.
  void Consider();
  // Waits for every helper.
  void Join();
  int Threads() const { return 1 + static_cast<int>(threads_.size()); }

 private:
  SharedWalk& walk_;
  ThreadGovernor governor_;
  std::function<void(SharedWalk&)> body_;
  std::vector<std::thread> threads_;
};

}  // namespace platform
