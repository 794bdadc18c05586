#include "platform/drives/drive_walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/drives/confinement.h"
#include "platform/drives/directory_reader.h"
#include "platform/drives/dos_names.h"
#include "platform/drives/drive_map.h"
#include "platform/drives/file_systems.h"
#include "platform/drives/linux_dirent.h"
#include "platform/drives/shared_walk.h"
#include "platform/host/file_descriptor.h"

namespace platform {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
// A read that leaves room for the longest record (a 255-byte name) has taken
// every entry that was left.
constexpr long kLongestRecord = 288;
// The calling thread reports the count after every so many directories of its
// own; every walker adds its count and its processor time to the walk's as
// often.
constexpr long kProgressEvery = 64;
constexpr long kCountEvery = 64;
// Directories done with are closed together, a run of neighbouring
// descriptors with one system call.
constexpr std::size_t kClosedTogether = 32;

// A byte order of DOS directory texts in which a directory comes right before
// what lies below it and subdirectories in search order: the backslash counts
// below every character of a name.
bool WalkOrder(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto key = [](char c) { return c == '\\' ? 0 : static_cast<unsigned char>(c); };
    return key(x) < key(y);
  });
}

std::int64_t ThreadProcessorNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

// One thread's walk: depth first, each directory opened from the one above it,
// which stays open while its subdirectories are visited.
class Walker {
 public:
  // The caller's walker reports progress and grows the crew; helpers have none.
  Walker(SharedWalk& walk, WalkCrew* crew)
      : walk_(walk),
        crew_(crew),
        buffer_(kBufferBytes / sizeof(std::uint64_t)),
        closing_(kClosedTogether),
        processorAt_(ThreadProcessorNs()) {}
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  void Run(const WalkTask& task) {
    taskHost_ = task.hostPath;
    dos_ = task.dosPath;
    Level& top = LevelAt(0);
    top.hostName.clear();
    top.dosLength = dos_.size();
    top.fd = FileDescriptor(open(task.hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.fd.IsOpen()) {
      if (errno == EACCES || errno == EPERM)
        NotePassedOver(passed_.unreadablePaths, passed_.unreadable, task.hostPath);
      Searched();
      return;
    }
    List(0, true);
    int depth = 0;
    while (depth >= 0 && !walk_.stopped.load(std::memory_order_relaxed)) {
      Level& level = LevelAt(depth);
      if (level.next >= level.children.size()) {
        Release(level);
        --depth;
        continue;
      }
      const Child child = level.children[level.next++];
      dos_.resize(level.dosLength == 1 ? 0 : level.dosLength);
      dos_ += '\\';
      dos_ += DosNameOfFields(child.fields);
      const char* name = level.names.data() + child.name;
      // As on DOS, a directory whose path would pass 64 characters cannot be
      // entered.
      if (dos_.size() > kMaxDirectoryLength) {
        NotePassedOver(passed_.tooDeepPaths, passed_.tooDeep, JoinHost(HostPath(depth), name));
        continue;
      }
      // Holding level while the next one is made is safe: see levels_.
      Level& below = LevelAt(depth + 1);
      below.hostName.assign(name);
      below.dosLength = dos_.size();
      below.fd = FileDescriptor(
          openat(level.fd.Get(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (child.throughLink ? 0 : O_NOFOLLOW)));
      if (!below.fd.IsOpen()) {
        // Gone since the listing (nothing lost), or refused: nothing is found
        // in it.
        if (errno == EACCES || errno == EPERM)
          NotePassedOver(passed_.unreadablePaths, passed_.unreadable, JoinHost(HostPath(depth), name));
        Searched();
        continue;
      }
      List(depth + 1, child.throughLink || MayBeMountPoint(name));
      if (below.children.empty()) {
        Release(below);
      } else {
        ++depth;
      }
      if (walk_.hungry.load(std::memory_order_relaxed)) HandOver(depth);
    }
    // Stopped on the way: the levels still open go too.
    for (; depth >= 0; --depth) Release(LevelAt(depth));
    closing_.CloseAll();
  }

  // Hands what this walker found and passed over to the walk.
  void Finish() {
    crew_ = nullptr;  // the walk is over: no helper is started any more
    Report();
    std::lock_guard lock(walk_.mutex);
    for (auto& directory : found_) walk_.found.push_back(std::move(directory));
    found_.clear();
    walk_.passedOver.Merge(passed_);
    passed_ = PassedOver();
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
    FileDescriptor fd;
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
    for (int d = 1; d <= depth; ++d) path = JoinHost(path, levels_[static_cast<std::size_t>(d)].hostName);
    return path;
  }

  void Searched() {
    ++searchedHere_;
    if (++unreported_ >= kCountEvery) Report();
    if (crew_ && searchedHere_ % kProgressEvery == 0) (*walk_.progress)(walk_.searched.load() + unreported_);
  }

  // Adds this walker's count and processor time to the walk's, together.
  void Report() {
    const std::int64_t now = ThreadProcessorNs();
    walk_.processorNs.fetch_add(now - processorAt_, std::memory_order_relaxed);
    processorAt_ = now;
    walk_.searched += unreported_;
    unreported_ = 0;
    if (crew_) crew_->Consider();
  }

  bool MayBeMountPoint(std::string_view name) const {
    if (!walk_.mountsKnown) return true;
    return std::find(walk_.mountNames.begin(), walk_.mountNames.end(), name) != walk_.mountNames.end();
  }

  // The directory's mode bits and file system; false when it may not be
  // searched, and then it lists as empty.
  bool Stat(Level& level) {
    struct stat st {};
    if (fstat(level.fd.Get(), &st) != 0 || !SearchableDirectoryMode(st.st_mode)) return false;
    if (st.st_dev != device_ || !deviceKnown_) {
      struct statfs fs {};
      oneRead_ = fstatfs(level.fd.Get(), &fs) == 0 && FillsEachDirectoryRead(static_cast<long>(fs.f_type));
      device_ = st.st_dev;
      deviceKnown_ = true;
    }
    level.device = st.st_dev;
    level.oneRead = oneRead_;
    return true;
  }

  // Told, by the mode bits, that a directory may not be searched. As they are
  // looked at only for a directory that holds anything (or may lie elsewhere),
  // an empty one is passed over without a word: nothing is lost in it.
  void Unsearchable(int depth) { NotePassedOver(passed_.unreadablePaths, passed_.unreadable, HostPath(depth)); }

  // A folder or a matching file whose name no DOS name can carry.
  void Unnamed(int depth, const LinuxDirent64& record) {
    const std::string_view name(record.d_name);
    if (record.d_type == DT_REG) {
      NameFields fields;
      fields.fill(' ');
      const auto dot = name.rfind('.');
      for (std::size_t i = 0; dot != std::string_view::npos && i < 3 && dot + 1 + i < name.size(); ++i)
        fields[8 + i] = DosUpper(name[dot + 1 + i]);
      if (!FieldsMatch(walk_.pattern, fields)) return;
    } else if (record.d_type != DT_DIR) {
      return;
    }
    NotePassedOver(passed_.unnamedPaths, passed_.unnamed, JoinHost(HostPath(depth), name));
  }

  // Reads entries of the directory open at depth into seen_; true when it
  // stopped after one read that, on its file system, took them all.
  bool ReadEntries(int depth, bool oneRead) {
    Level& level = LevelAt(depth);
    char* buffer = reinterpret_cast<char*>(buffer_.data());
    for (;;) {
      const long got = syscall(SYS_getdents64, level.fd.Get(), buffer, kBufferBytes);
      if (got <= 0) return false;
      for (long offset = 0; offset < got;) {
        const auto* record = reinterpret_cast<const LinuxDirent64*>(buffer + offset);
        offset += record->d_reclen;
        const std::string_view name(record->d_name);
        Seen entry;
        if (!DosFieldsOf(name, entry.fields)) {
          const std::string alias = AliasOf(name);
          if (alias.empty()) {
            if (name.front() != '.') Unnamed(depth, *record);
            continue;
          }
          entry.fields = FieldsOfName(alias);
          entry.aliased = aliases_ = true;
        }
        if (record->d_type == DT_DIR) {
          entry.kind = EntryKind::Directory;
        } else if (record->d_type == DT_REG) {
          entry.kind = EntryKind::File;
        } else {
          if (hostDirectory_.empty()) hostDirectory_ = HostPath(depth);
          entry.kind = KindOfListedEntry(level.fd.Get(), record->d_type, hostDirectory_, record->d_name,
                                         walk_.realRoot, realDirectory_);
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
    if (walk_.beforeReading) (*walk_.beforeReading)(HostPath(depth));
    const bool known = mayBeElsewhere || depth == 0;
    if (known) {
      if (!Stat(level)) return Unsearchable(depth);
    } else {
      level.device = LevelAt(depth - 1).device;
      level.oneRead = LevelAt(depth - 1).oneRead;
    }
    const bool stoppedEarly = ReadEntries(depth, level.oneRead);
    // Case twins differ in the base alone; a pattern that takes any base
    // matches all of them or none, so only directories make them matter.
    const bool twinsMatter = seen_.size() > 1 && (directories_ || !walk_.anyBase);
    if (!directories_ && !matched_ && !aliases_ && !twinsMatter) return;
    if (!known) {
      const dev_t assumed = level.device;
      if (!Stat(level)) return Unsearchable(depth);
      if (stoppedEarly && level.device != assumed && !level.oneRead) ReadEntries(depth, false);
    }
    if (aliases_ || (twinsMatter && HoldsTwins())) SettleNames(level.fd.Get());
    for (const Seen& entry : seen_) {
      if (entry.kind != EntryKind::Directory) continue;
      const auto at = static_cast<std::uint32_t>(level.names.size());
      level.children.push_back({entry.fields, entry.throughLink, at, entry.inode});
      level.names.append(names_.data() + entry.name).push_back('\0');
    }
    // Visited in the order of their inodes, which lie together on the disk
    // and in memory in that order; what is found is put in walk order at the
    // end.
    std::sort(level.children.begin(), level.children.end(),
              [](const Child& a, const Child& b) { return a.inode < b.inode; });
    if (matched_) found_.emplace_back(dos_, 0, level.dosLength);
  }

  // Two entries want one DOS name: case twins, since no alias was seen.
  bool HoldsTwins() {
    std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) {
      return std::memcmp(a.fields.data(), b.fields.data(), a.fields.size()) < 0;
    });
    return std::adjacent_find(seen_.begin(), seen_.end(),
                              [](const Seen& a, const Seen& b) { return a.fields == b.fields; }) != seen_.end();
  }

  // Which name each entry shows as depends on the whole directory (what else
  // wants the same name, and which of those was made first): settled by the
  // listing's own rule, which gives case twins and long names their aliases.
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

  // A directory done with: its descriptor is closed with the next ones.
  void Release(Level& level) { closing_.Add(std::move(level.fd)); }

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
        task.hostPath = JoinHost(host, level.names.data() + child.name);
        if (task.dosPath.size() > kMaxDirectoryLength) {
          NotePassedOver(passed_.tooDeepPaths, passed_.tooDeep, std::move(task.hostPath));
          continue;
        }
        given.push_back(std::move(task));
      }
      level.children.resize(level.next);
      walk_.Give(given);
      return;
    }
  }

  SharedWalk& walk_;
  WalkCrew* crew_;
  std::vector<std::uint64_t> buffer_;
  // A deque, so that a reference to a level stays valid while deeper levels
  // are added at its end: Run holds the level it walks while LevelAt makes the
  // one below. Levels are never removed, only reused.
  std::deque<Level> levels_;
  std::vector<Seen> seen_;
  std::string names_;
  std::string taskHost_;
  std::string dos_;
  std::string hostDirectory_;
  std::string realDirectory_;
  std::vector<std::string> found_;
  PassedOver passed_;
  DescriptorBatch closing_;
  bool directories_ = false;
  bool matched_ = false;
  bool aliases_ = false;  // a long name was seen
  long searchedHere_ = 0;
  long unreported_ = 0;
  std::int64_t processorAt_ = 0;
  dev_t device_ = 0;
  bool deviceKnown_ = false;
  bool oneRead_ = false;
};

}  // namespace

std::vector<std::string> FindDirectoriesWithFiles(const DriveMap& drives, char letter, std::string_view pattern,
                                                  const WalkOptions& options) {
  const auto current = drives.CurrentDirectory(letter);
  if (!current || !ValidPattern(pattern)) return {};
  SharedWalk walk;
  walk.pattern = FieldsOfPattern(pattern);
  walk.anyBase = std::all_of(walk.pattern.begin(), walk.pattern.begin() + 8, [](char c) { return c == '?'; });
  walk.realRoot = drives.RealHostRoot(letter);
  walk.mountsKnown = MountNamesInside(walk.realRoot, walk.mountNames);
  const std::function<void(long)> none = [](long) {};
  walk.progress = options.progress ? &options.progress : &none;
  walk.beforeReading = options.beforeReading ? &options.beforeReading : nullptr;
  WalkCrew crew(walk, std::max(options.threads, 1), [](SharedWalk& shared) {
    Walker helper(shared, nullptr);
    WalkTask task;
    while (shared.Take(task, false)) helper.Run(task);
    helper.Finish();
  });
  {
    Walker caller(walk, &crew);
    try {
      caller.Run(WalkTask{drives.CurrentHostDirectory(letter), *current});
      WalkTask task;
      while (walk.Take(task, true)) caller.Run(task);
    } catch (...) {
      walk.Stop();
      throw;
    }
    crew.Join();
    caller.Finish();
  }
  if (options.threadsTaken) *options.threadsTaken = crew.Threads();
  if (walk.failure) std::rethrow_exception(walk.failure);
  (*walk.progress)(walk.searched.load());
  if (options.passedOver) options.passedOver->Merge(walk.passedOver);
  std::sort(walk.found.begin(), walk.found.end(), WalkOrder);
  return std::move(walk.found);
}

std::vector<std::string> FindDirectoriesWithFiles(const DriveMap& drives, char letter, std::string_view pattern,
                                                  int threads, const std::function<void(long)>& progress) {
  WalkOptions options;
  options.threads = threads;
  options.progress = progress;
  return FindDirectoriesWithFiles(drives, letter, pattern, options);
}

}  // namespace platform
