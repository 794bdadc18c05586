#include "platform/drives/shared_walk.h"

#include <sched.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

constexpr auto kProgressWait = std::chrono::milliseconds(100);
constexpr int kMostThreads = 16;

// Every open, read and close of a descriptor takes the lock of the descriptor
// table it is in; threads of one process share one table, and past a few
// threads they spend more time waiting for that lock than walking. A helper
// opens and closes only descriptors of its own, so it takes a table of its
// own: a copy of the process's, holding references to what was open then
// (closed for good only once the helper has gone too, at the walk's end).
// Where the host refuses, the helper shares the table and the governor sees
// the cost. ThreadSanitizer follows descriptors by their numbers across the
// whole process, so under it, where the same number would name another file
// in each thread's table, the helpers share the table.
void TakeOwnDescriptorTable() {
#if !defined(__SANITIZE_THREAD__)
  unshare(CLONE_FILES);
#endif
}

// The processors this process may run on: its affinity, and the quota of its
// control group where one is set.
int AvailableProcessors() {
  cpu_set_t set;
  int count = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  if (count <= 0) count = static_cast<int>(std::thread::hardware_concurrency());
  std::ifstream groups("/proc/self/cgroup");
  for (std::string line; std::getline(groups, line);) {
    if (line.rfind("0::", 0) != 0) continue;
    std::ifstream limit("/sys/fs/cgroup" + line.substr(3) + "/cpu.max");
    std::string quota;
    long period = 0;
    if (limit >> quota >> period && quota != "max" && period > 0) {
      const long allowed = (std::atol(quota.c_str()) + period - 1) / period;
      if (allowed > 0 && allowed < count) count = static_cast<int>(allowed);
    }
  }
  return std::max(count, 1);
}

}  // namespace

// One of the paths a walk passed over: all are counted, the first by path
// named.
void NotePassedOver(std::vector<std::string>& paths, long& count, std::string path) {
  ++count;
  paths.push_back(std::move(path));
  if (paths.size() >= 2 * PassedOver::kListed) {
    std::sort(paths.begin(), paths.end());
    paths.resize(PassedOver::kListed);
  }
}

void PassedOver::Merge(const PassedOver& other) {
  const auto merge = [](std::vector<std::string>& into, const std::vector<std::string>& from) {
    into.insert(into.end(), from.begin(), from.end());
    std::sort(into.begin(), into.end());
    into.erase(std::unique(into.begin(), into.end()), into.end());
    if (into.size() > kListed) into.resize(kListed);
  };
  unreadable += other.unreadable;
  tooDeep += other.tooDeep;
  unnamed += other.unnamed;
  merge(unreadablePaths, other.unreadablePaths);
  merge(tooDeepPaths, other.tooDeepPaths);
  merge(unnamedPaths, other.unnamedPaths);
}

int WalkThreads() { return std::min(AvailableProcessors(), kMostThreads); }

void SharedWalk::Give(std::vector<WalkTask>& given) {
  if (given.empty()) return;
  std::lock_guard lock(mutex);
  for (auto& task : given) tasks.push_back(std::move(task));
  hungry = false;
  wake.notify_all();
}

bool SharedWalk::Take(WalkTask& task, bool caller) {
  std::unique_lock lock(mutex);
  ++idle;
  for (;;) {
    if (!done && !tasks.empty()) {
      task = std::move(tasks.front());
      tasks.pop_front();
      --idle;
      hungry = tasks.empty() && idle > 0;
      return true;
    }
    if (done || idle == workers) {
      done = true;
      wake.notify_all();
      return false;
    }
    hungry = true;
    if (!caller) {
      wake.wait(lock);
    } else if (wake.wait_for(lock, kProgressWait) == std::cv_status::timeout) {
      lock.unlock();
      (*progress)(searched.load());
      lock.lock();
    }
  }
}

void SharedWalk::Stop() {
  stopped = true;
  std::lock_guard lock(mutex);
  done = true;
  tasks.clear();
  wake.notify_all();
}

void SharedWalk::Fail(std::exception_ptr exception) {
  {
    std::lock_guard lock(mutex);
    if (!failure) failure = std::move(exception);
  }
  Stop();
}

void SharedWalk::AddWorker() {
  std::lock_guard lock(mutex);
  ++workers;
}

void SharedWalk::RemoveWorker() {
  std::lock_guard lock(mutex);
  --workers;
  // The others may all be waiting for the one that never came.
  wake.notify_all();
}

bool ThreadGovernor::OneMore(long searched, std::int64_t processorNs, int threads) {
  if (settled_) return false;
  if (threads >= most_) {
    settled_ = true;
    return false;
  }
  const long window = threads == 1 ? kAloneFor : kWindow;
  const long directories = searched - windowStart_;
  if (directories < window) return false;
  const double cost = static_cast<double>(processorNs - processorAtStart_) / static_cast<double>(directories);
  windowStart_ = searched;
  processorAtStart_ = processorNs;
  if (!cheapest_ || cost < *cheapest_) cheapest_ = cost;
  if (cost > *cheapest_ * kDearer) {
    settled_ = true;
    return false;
  }
  return true;
}

WalkCrew::WalkCrew(SharedWalk& walk, int most, std::function<void(SharedWalk&)> body)
    : walk_(walk), governor_(most), body_(std::move(body)) {}

WalkCrew::~WalkCrew() {
  if (threads_.empty()) return;
  walk_.Stop();
  Join();
}

void WalkCrew::Consider() {
  if (!governor_.OneMore(walk_.searched.load(std::memory_order_relaxed),
                         walk_.processorNs.load(std::memory_order_relaxed), Threads()))
    return;
  walk_.AddWorker();
  try {
    threads_.emplace_back([this] {
      TakeOwnDescriptorTable();
      try {
        body_(walk_);
      } catch (...) {
        walk_.Fail(std::current_exception());
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: the walk goes on with those it has.
    walk_.RemoveWorker();
    governor_ = ThreadGovernor(Threads());
  }
}

void WalkCrew::Join() {
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
}

}  // namespace platform
