#include "platform/drives/drive_walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/drives/directory_reader.h"
#include "platform/drives/dos_names.h"
#include "platform/drives/drive_map.h"
#include "platform/drives/file_systems.h"
#include "platform/drives/linux_dirent.h"
#include "platform/drives/shared_walk.h"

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
// Directories done with are closed together, a run of neighbouring
// descriptors with one system call.
constexpr std::size_t kClosedTogether = 32;
constexpr int kMostThreads = 8;

// A byte order of DOS directory texts in which a directory comes right before
// what lies below it and subdirectories in search order: the backslash counts
// below every character of a name.
bool WalkOrder(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto key = [](char c) { return c == '\\' ? 0 : static_cast<unsigned char>(c); };
    return key(x) < key(y);
  });
}

// One thread's walk: depth first, each directory opened from the one above it,
// which stays open while its subdirectories are visited.
class Walker {
 public:
  Walker(SharedWalk& walk, bool caller) : walk_(walk), caller_(caller), buffer_(kBufferBytes / sizeof(std::uint64_t)) {}
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;
  ~Walker() {
    for (auto& level : levels_)
      if (level.fd >= 0) close(level.fd);
    CloseReleased();
    for (auto& helper : helpers_) helper.join();
  }

  void Run(const WalkTask& task) {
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
    List(0, true);
    int depth = 0;
    while (depth >= 0) {
      Level& level = LevelAt(depth);
      if (level.next >= level.children.size()) {
        Release(level.fd);
        --depth;
        continue;
      }
      const Child child = level.children[level.next++];
      dos_.resize(level.dosLength == 1 ? 0 : level.dosLength);
      dos_ += '\\';
      dos_ += DosNameOfFields(child.fields);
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
      List(depth + 1, child.throughLink || MayBeMountPoint(name));
      if (below.children.empty()) {
        Release(below.fd);
      } else {
        ++depth;
      }
      if (walk_.hungry.load(std::memory_order_relaxed)) HandOver(depth);
    }
    CloseReleased();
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
      helpers_.emplace_back([&walk = walk_] {
        Walker helper(walk, false);
        WalkTask task;
        while (walk.Take(task, false)) helper.Run(task);
        helper.Finish();
      });
    }
  }

 private:
  struct Child {
    NameFields fields;
    bool throughLink = false;  // reached through a symlink: opened following it
    std::uint32_t name = 0;    // where its host name starts in the level's names
    std::uint64_t inode = 0;   // as its directory listed it
  };
  // A directory on the way down.
  struct Level {
    int fd = -1;
    std::size_t dosLength = 0;  // of its DOS text, which starts dos_
    std::string hostName;       // its name in the directory above
    std::string names;          // host names of the subdirectories, each ended by a NUL
    std::vector<Child> children;
    std::size_t next = 0;       // the next subdirectory to visit
    dev_t device = 0;           // its file system, as found or as its parent's
    bool oneRead = false;       // one read of its entries takes them all
  };
  // An entry DOS sees, while its directory is read.
  struct Seen {
    NameFields fields;
    EntryKind kind = EntryKind::Invisible;
    bool throughLink = false;
    bool aliased = false;  // a long name: fields hold its first alias until the names are settled
    std::uint32_t name = 0;  // in names_
    std::uint64_t inode = 0;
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

  bool MayBeMountPoint(std::string_view name) const {
    if (!walk_.mountsKnown) return true;
    return std::find(walk_.mountNames.begin(), walk_.mountNames.end(), name) != walk_.mountNames.end();
  }

  // The directory's mode bits and file system; false when it may not be
  // searched, and then lists as empty.
  bool Stat(Level& level) {
    struct stat st {};
    if (fstat(level.fd, &st) != 0 || !SearchableDirectoryMode(st.st_mode)) return false;
    if (st.st_dev != device_ || !deviceKnown_) {
      struct statfs fs {};
      oneRead_ = fstatfs(level.fd, &fs) == 0 && FillsEachDirectoryRead(static_cast<long>(fs.f_type));
      device_ = st.st_dev;
      deviceKnown_ = true;
    }
    level.device = st.st_dev;
    level.oneRead = oneRead_;
    return true;
  }

  // Reads entries of the directory open at depth into seen_; true when it
  // stopped after one read that, on its file system, took them all.
  bool ReadEntries(int depth, bool oneRead) {
    Level& level = LevelAt(depth);
    char* buffer = reinterpret_cast<char*>(buffer_.data());
    for (;;) {
      const long got = syscall(SYS_getdents64, level.fd, buffer, kBufferBytes);
      if (got <= 0) return false;
      for (long offset = 0; offset < got;) {
        const auto* record = reinterpret_cast<const LinuxDirent64*>(buffer + offset);
        offset += record->d_reclen;
        const std::string_view name(record->d_name);
        Seen entry;
        if (!DosFieldsOf(name, entry.fields)) {
          const std::string alias = AliasOf(name);
          if (alias.empty()) continue;
          entry.fields = FieldsOfName(alias);
          entry.aliased = aliases_ = true;
        }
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
        if (entry.kind == EntryKind::Directory) {
          directories_ = true;
        } else if (FieldsMatch(walk_.pattern, entry.fields)) {
          matched_ = true;
        }
        entry.name = static_cast<std::uint32_t>(names_.size());
        entry.inode = record->d_ino;
        names_.append(name).push_back('\0');
        seen_.push_back(entry);
      }
      if (oneRead && got <= static_cast<long>(kBufferBytes) - kLongestRecord) return true;
    }
  }

  // Reads the directory open at depth: whether it holds a matching file, and
  // its subdirectories into the level. Its mode bits and its file system are
  // looked at only where they can change the result: when it holds anything,
  // and before reading one that may lie on a file system of its own.
  void List(int depth, bool mayBeElsewhere) {
    Searched();
    Level& level = LevelAt(depth);
    level.children.clear();
    level.names.clear();
    level.next = 0;
    seen_.clear();
    names_.clear();
    hostDirectory_.clear();
    realDirectory_.clear();
    directories_ = matched_ = aliases_ = false;
    const bool known = mayBeElsewhere || depth == 0;
    if (known) {
      if (!Stat(level)) return;
    } else {
      level.device = LevelAt(depth - 1).device;
      level.oneRead = LevelAt(depth - 1).oneRead;
    }
    const bool stoppedEarly = ReadEntries(depth, level.oneRead);
    if (!directories_ && !matched_ && !aliases_) return;
    if (!known) {
      const dev_t assumed = level.device;
      if (!Stat(level)) return;
      if (stoppedEarly && level.device != assumed && !level.oneRead) ReadEntries(depth, false);
    }
    if (aliases_) SettleNames(level.fd);
    bool holds = false;
    if (!directories_) {
      // Case twins among files alone cannot hide a match: the twin shown
      // matches as well.
      holds = matched_;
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
          holds = holds || FieldsMatch(walk_.pattern, entry.fields);
          continue;
        }
        const auto at = static_cast<std::uint32_t>(level.names.size());
        level.children.push_back({entry.fields, entry.throughLink, at, entry.inode});
        level.names.append(names_.data() + entry.name).push_back('\0');
      }
    }
    // Visited in the order of their inodes, which lie together on the disk
    // and in memory in that order; what is found is put in walk order at the
    // end.
    std::sort(level.children.begin(), level.children.end(),
              [](const Child& a, const Child& b) { return a.inode < b.inode; });
    if (holds) found_.emplace_back(dos_, 0, level.dosLength);
  }

  // Which alias each long name shows as depends on the whole directory (what
  // else wants the same name, and which of those was made first): settled by
  // the listing's own rule, which also leaves one of each set of case twins.
  void SettleNames(int directoryFd) {
    std::vector<DirEntry> entries;
    entries.reserve(seen_.size());
    std::unordered_map<std::string_view, std::uint32_t> seenOf;
    for (std::uint32_t i = 0; i < seen_.size(); ++i) {
      const Seen& entry = seen_[i];
      const std::string_view host(names_.data() + entry.name);
      entries.push_back(
          DirEntry{DosNameOfFields(entry.fields), std::string(host), entry.kind == EntryKind::Directory, false,
                   entry.aliased});
      seenOf.emplace(host, i);
    }
    SortListing(entries, BirthTimesIn(directoryFd));
    std::vector<Seen> settled;
    settled.reserve(entries.size());
    matched_ = false;
    for (const DirEntry& entry : entries) {
      settled.push_back(seen_[seenOf.at(entry.hostName)]);
      settled.back().fields = FieldsOfName(entry.name);
      if (!entry.directory && FieldsMatch(walk_.pattern, settled.back().fields)) matched_ = true;
    }
    seen_ = std::move(settled);
  }

  // A directory done with, closed with the next ones.
  void Release(int& fd) {
    released_.push_back(fd);
    fd = -1;
    if (released_.size() >= kClosedTogether) CloseReleased();
  }

  void CloseReleased() {
    std::sort(released_.begin(), released_.end());
    for (std::size_t i = 0; i < released_.size();) {
      std::size_t j = i + 1;
      while (j < released_.size() && released_[j] == released_[j - 1] + 1) ++j;
      // Every descriptor of the run is one of ours, so no other is touched.
      bool closed = false;
      if (j - i > 1 && closeRange_) {
        closed = syscall(SYS_close_range, released_[i], released_[j - 1], 0) == 0;
        closeRange_ = closed;
      }
      if (!closed)
        for (std::size_t k = i; k < j; ++k) close(released_[k]);
      i = j;
    }
    released_.clear();
  }

  // Gives the subdirectories still to visit at the shallowest level that has
  // any to the walkers waiting for work.
  void HandOver(int depth) {
    for (int d = 0; d <= depth; ++d) {
      Level& level = LevelAt(d);
      if (level.next >= level.children.size()) continue;
      const std::string host = HostPath(d);
      const std::string base = dos_.substr(0, level.dosLength == 1 ? 0 : level.dosLength);
      std::vector<WalkTask> given;
      for (std::size_t k = level.next; k < level.children.size(); ++k) {
        const Child& child = level.children[k];
        WalkTask task;
        task.dosPath = base + '\\';
        task.dosPath += DosNameOfFields(child.fields);
        if (task.dosPath.size() > kMaxDirectoryLength) continue;
        task.hostPath = host + (host.back() == '/' ? "" : "/") + (level.names.data() + child.name);
        given.push_back(std::move(task));
      }
      level.children.resize(level.next);
      walk_.Give(given);
      return;
    }
  }

  SharedWalk& walk_;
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
  std::vector<int> released_;
  bool closeRange_ = true;  // the kernel has close_range
  bool directories_ = false;
  bool matched_ = false;
  bool aliases_ = false;  // a long name was seen
  long searchedHere_ = 0;
  long unreported_ = 0;
  dev_t device_ = 0;
  bool deviceKnown_ = false;
  bool oneRead_ = false;
  bool helpersStarted_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace

int WalkThreads() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostThreads); }

std::vector<std::string> FindDirectoriesWithFiles(const DriveMap& drives, char letter, std::string_view pattern,
                                                  int threads, const std::function<void(long)>& progress) {
  const auto current = drives.CurrentDirectory(letter);
  if (!current || !ValidPattern(pattern)) return {};
  SharedWalk walk;
  walk.pattern = FieldsOfPattern(pattern);
  walk.realRoot = drives.RealHostRoot(letter);
  walk.mountsKnown = MountNamesInside(walk.realRoot, walk.mountNames);
  walk.threads = std::max(threads, 1);
  walk.progress = &progress;
  {
    Walker caller(walk, true);
    try {
      caller.Run(WalkTask{drives.CurrentHostDirectory(letter), *current});
      WalkTask task;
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
