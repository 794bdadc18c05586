#include "platform/drives/shared_walk.h"

#include <chrono>

namespace platform {

namespace {

constexpr auto kProgressWait = std::chrono::milliseconds(100);

}  // namespace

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
    if (!tasks.empty()) {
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
  std::lock_guard lock(mutex);
  done = true;
  tasks.clear();
  wake.notify_all();
}

}  // namespace platform
