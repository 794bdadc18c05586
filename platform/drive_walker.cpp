#include "platform/drive_walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/drive_map.h"
#include "platform/linux_dirent.h"

namespace platform {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
// A read that leaves room for the longest record (a 255-byte name) has taken
// every entry that was left.
constexpr long kLongestRecord = 288;
// The calling thread reports the count after every so many directories of its
// own, and helpers add theirs to the count as often.
constexpr long kProgressEvery = 64;
constexpr long kCountEvery = 64;
// A tree that has taken this many directories goes on with helpers.
constexpr long kHelpersAfter = 512;
constexpr auto kProgressWait = std::chrono::milliseconds(100);

// File systems whose read of a directory fills the buffer whenever more entries
// are left. Elsewhere a directory is read until a read gives nothing.
bool FillsEachRead(long type) {
  switch (type) {
    case EXT4_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// A byte order of DOS directory texts in which a directory comes right before
// what lies below it and subdirectories in search order: the backslash counts
// below every character of a name.
bool WalkOrder(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto key = [](char c) { return c == '\\' ? 0 : static_cast<unsigned char>(c); };
    return key(x) < key(y);
  });
}

void AppendName(std::string& text, const DosFields& fields) {
  for (std::size_t i = 0; i < 8 && fields[i] != ' '; ++i) text += fields[i];
  if (fields[8] != ' ') text += '.';
  for (std::size_t i = 8; i < 11 && fields[i] != ' '; ++i) text += fields[i];
}

// A subtree handed from one walker to another: opened by its path.
struct Task {
  std::string hostPath;
  std::string dosPath;
};

// What the walkers of one search share.
struct Walk {
  DosFields pattern{};
  std::string realRoot;
  int threads = 1;
  const std::function<void(long)>* progress = nullptr;

  std::atomic<long> searched{0};
  // A walker waits for work and none is queued: the next walker to look
  // hands over part of its own.
  std::atomic<bool> hungry{false};

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> tasks;
  int workers = 1;
  int idle = 0;
  bool done = false;
  std::vector<std::string> found;

  void Give(std::vector<Task>& given) {
    if (given.empty()) return;
    std::lock_guard lock(mutex);
    for (auto& task : given) tasks.push_back(std::move(task));
    hungry = false;
    wake.notify_all();
  }

  // The next task, waiting for one while other walkers may still hand some
  // over; false when every walker is out of work. The caller's walker reports
  // progress while it waits.
  bool Take(Task& task, bool caller) {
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

  void Stop() {
    std::lock_guard lock(mutex);
    done = true;
    tasks.clear();
    wake.notify_all();
  }
};

// One thread's walk: depth first, each directory opened from the one above it,
// which stays open while its subdirectories are visited.
class Walker {
 public:
  Walker(Walk& walk, bool caller) : walk_(walk), caller_(caller), buffer_(kBufferBytes / sizeof(std::uint64_t)) {}
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;
  ~Walker() {
    for (auto& level : levels_)
      if (level.fd >= 0) close(level.fd);
    for (auto& helper : helpers_) helper.join();
  }

  void Run(const Task& task) {
    taskHost_ = task.hostPath;
    dos_ = task.dosPath;
    Level& top = LevelAt(0);
    top.hostName.clear();
    top.dosLength = dos_.size();
    top.fd = open(task.hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top.fd < 0) {
      Searched();
      return;
    }
    List(0);
    int depth = 0;
    while (depth >= 0) {
      Level& level = LevelAt(depth);
      if (level.next >= level.children.size()) {
        close(level.fd);
        level.fd = -1;
        --depth;
        continue;
      }
      const Child child = level.children[level.next++];
      dos_.resize(level.dosLength == 1 ? 0 : level.dosLength);
      dos_ += '\\';
      AppendName(dos_, child.fields);
      // As on DOS, a directory whose path would pass 64 characters cannot be
      // entered.
      if (dos_.size() > kMaxDirectoryLength) continue;
      const char* name = level.names.data() + child.name;
      Level& below = LevelAt(depth + 1);
      below.hostName.assign(name);
      below.dosLength = dos_.size();
      below.fd = openat(level.fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (child.throughLink ? 0 : O_NOFOLLOW));
      if (below.fd < 0) {
        // Gone since the listing, or refused: nothing is found in it.
        Searched();
        continue;
      }
      List(depth + 1);
      if (below.children.empty()) {
        close(below.fd);
        below.fd = -1;
      } else {
        ++depth;
      }
      if (walk_.hungry.load(std::memory_order_relaxed)) HandOver(depth);
    }
  }

  // Hands what this walker found to the search and waits for its helpers.
  void Finish() {
    for (auto& helper : helpers_) helper.join();
    helpers_.clear();
    walk_.searched += unreported_;
    unreported_ = 0;
    std::lock_guard lock(walk_.mutex);
    for (auto& directory : found_) walk_.found.push_back(std::move(directory));
    found_.clear();
  }

  void StartHelpers() {
    if (helpersStarted_ || walk_.threads <= 1) return;
    helpersStarted_ = true;
    {
      std::lock_guard lock(walk_.mutex);
      walk_.workers = walk_.threads;
    }
    for (int i = 1; i < walk_.threads; ++i) {
      helpers_.emplace_back([this] {
        Walker helper(walk_, false);
        Task task;
        while (walk_.Take(task, false)) helper.Run(task);
        helper.Finish();
      });
    }
  }

 private:
  struct Child {
    DosFields fields;
    bool throughLink = false;  // reached through a symlink: opened following it
    std::uint32_t name = 0;    // where its host name starts in the level's names
  };
  // A directory on the way down.
  struct Level {
    int fd = -1;
    std::size_t dosLength = 0;  // of its DOS text, which starts dos_
    std::string hostName;       // its name in the directory above
    std::string names;          // host names of the subdirectories, each ended by a NUL
    std::vector<Child> children;
    std::size_t next = 0;       // the next subdirectory to visit
  };
  // An entry DOS sees, while its directory is read.
  struct Seen {
    DosFields fields;
    EntryKind kind = EntryKind::Invisible;
    bool throughLink = false;
    std::uint32_t name = 0;  // in names_
  };

  Level& LevelAt(int depth) {
    while (static_cast<int>(levels_.size()) <= depth) levels_.emplace_back();
    return levels_[static_cast<std::size_t>(depth)];
  }

  std::string HostPath(int depth) const {
    std::string path = taskHost_;
    for (int d = 1; d <= depth; ++d) {
      if (path.empty() || path.back() != '/') path += '/';
      path += levels_[static_cast<std::size_t>(d)].hostName;
    }
    return path;
  }

  void Searched() {
    ++searchedHere_;
    if (++unreported_ >= kCountEvery) {
      walk_.searched += unreported_;
      unreported_ = 0;
    }
    if (!caller_) return;
    if (searchedHere_ == kHelpersAfter) StartHelpers();
    if (searchedHere_ % kProgressEvery == 0) (*walk_.progress)(walk_.searched.load() + unreported_);
  }

  bool OneReadDoes(int fd, dev_t device) {
    if (device != device_ || !deviceKnown_) {
      struct statfs fs {};
      oneRead_ = fstatfs(fd, &fs) == 0 && FillsEachRead(static_cast<long>(fs.f_type));
      device_ = device;
      deviceKnown_ = true;
    }
    return oneRead_;
  }

  // Reads the directory open at depth: whether it holds a matching file, and
  // its subdirectories into the level.
  void List(int depth) {
    Searched();
    Level& level = LevelAt(depth);
    level.children.clear();
    level.names.clear();
    level.next = 0;
    struct stat st {};
    if (fstat(level.fd, &st) != 0 || !SearchableDirectoryMode(st.st_mode)) return;
    seen_.clear();
    names_.clear();
    hostDirectory_.clear();
    realDirectory_.clear();
    bool directories = false;
    const bool oneRead = OneReadDoes(level.fd, st.st_dev);
    char* buffer = reinterpret_cast<char*>(buffer_.data());
    for (;;) {
      const long got = syscall(SYS_getdents64, level.fd, buffer, kBufferBytes);
      if (got <= 0) break;
      for (long offset = 0; offset < got;) {
        const auto* record = reinterpret_cast<const LinuxDirent64*>(buffer + offset);
        offset += record->d_reclen;
        const std::string_view name(record->d_name);
        Seen entry;
        if (!DosFieldsOf(name, entry.fields)) continue;
        if (record->d_type == DT_DIR) {
          entry.kind = EntryKind::Directory;
        } else if (record->d_type == DT_REG) {
          entry.kind = EntryKind::File;
        } else {
          if (hostDirectory_.empty()) hostDirectory_ = HostPath(depth);
          entry.kind = KindOfListedEntry(level.fd, record->d_type, hostDirectory_, record->d_name, walk_.realRoot,
                                         realDirectory_);
          entry.throughLink = true;
        }
        if (entry.kind == EntryKind::Invisible) continue;
        directories = directories || entry.kind == EntryKind::Directory;
        entry.name = static_cast<std::uint32_t>(names_.size());
        names_.append(name).push_back('\0');
        seen_.push_back(entry);
      }
      if (oneRead && got <= static_cast<long>(kBufferBytes) - kLongestRecord) break;
    }
    bool holds = false;
    if (!directories) {
      // Case twins among files alone cannot hide a match: the twin shown
      // matches as well.
      for (const auto& entry : seen_) {
        if (DosFieldsMatch(walk_.pattern, entry.fields)) {
          holds = true;
          break;
        }
      }
    } else {
      // Of each set of case twins only the one DOS sees counts.
      std::sort(seen_.begin(), seen_.end(), [this](const Seen& a, const Seen& b) {
        const int order = std::memcmp(a.fields.data(), b.fields.data(), a.fields.size());
        if (order != 0) return order < 0;
        return TwinShownFirst(DosNameOfFields(a.fields), names_.data() + a.name, names_.data() + b.name);
      });
      for (std::size_t i = 0; i < seen_.size(); ++i) {
        const Seen& entry = seen_[i];
        if (i > 0 && seen_[i - 1].fields == entry.fields) continue;
        if (entry.kind == EntryKind::File) {
          holds = holds || DosFieldsMatch(walk_.pattern, entry.fields);
          continue;
        }
        level.children.push_back({entry.fields, entry.throughLink, static_cast<std::uint32_t>(level.names.size())});
        level.names.append(names_.data() + entry.name).push_back('\0');
      }
    }
    if (holds) found_.emplace_back(dos_, 0, level.dosLength);
  }

  // Gives the subdirectories still to visit at the shallowest level that has
  // any to the walkers waiting for work.
  void HandOver(int depth) {
    for (int d = 0; d <= depth; ++d) {
      Level& level = LevelAt(d);
      if (level.next >= level.children.size()) continue;
      const std::string host = HostPath(d);
      const std::string base = dos_.substr(0, level.dosLength == 1 ? 0 : level.dosLength);
      std::vector<Task> given;
      for (std::size_t k = level.next; k < level.children.size(); ++k) {
        const Child& child = level.children[k];
        Task task;
        task.dosPath = base + '\\';
        AppendName(task.dosPath, child.fields);
        if (task.dosPath.size() > kMaxDirectoryLength) continue;
        task.hostPath = host + (host.back() == '/' ? "" : "/") + (level.names.data() + child.name);
        given.push_back(std::move(task));
      }
      level.children.resize(level.next);
      walk_.Give(given);
      return;
    }
  }

  Walk& walk_;
  const bool caller_;
  std::vector<std::uint64_t> buffer_;
  std::deque<Level> levels_;
  std::vector<Seen> seen_;
  std::string names_;
  std::string taskHost_;
  std::string dos_;
  std::string hostDirectory_;
  std::string realDirectory_;
  std::vector<std::string> found_;
  long searchedHere_ = 0;
  long unreported_ = 0;
  dev_t device_ = 0;
  bool deviceKnown_ = false;
  bool oneRead_ = false;
  bool helpersStarted_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace

std::vector<std::string> FindDirectoriesWithFiles(const DriveMap& drives, char letter, std::string_view pattern,
                                                  int threads, const std::function<void(long)>& progress) {
  const auto current = drives.CurrentDirectory(letter);
  if (!current || !IsBarePattern(pattern)) return {};
  Walk walk;
  walk.pattern = PatternFields(pattern);
  walk.realRoot = drives.RealHostRoot(letter);
  walk.threads = std::max(threads, 1);
  walk.progress = &progress;
  {
    Walker caller(walk, true);
    try {
      caller.Run(Task{drives.CurrentHostDirectory(letter), *current});
      Task task;
      while (walk.Take(task, true)) caller.Run(task);
    } catch (...) {
      walk.Stop();
      throw;
    }
    caller.Finish();
  }
  progress(walk.searched.load());
  std::sort(walk.found.begin(), walk.found.end(), WalkOrder);
  return std::move(walk.found);
}

}  // namespace platform
