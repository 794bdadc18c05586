#include "platform/drives/directory_cache.h"

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/drives/confinement.h"

namespace platform {

namespace {

constexpr std::size_t kKeptListings = 16;

std::int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

}  // namespace

// Kept paths share long beginnings: their length and last bytes tell them
// apart before a whole comparison.
std::uint64_t DirectoryCache::Key(std::string_view path) {
  std::uint64_t tail = 0;
  const std::size_t n = std::min<std::size_t>(path.size(), 7);
  std::memcpy(&tail, path.data() + path.size() - n, n);
  return tail ^ (static_cast<std::uint64_t>(path.size()) << 56);
}

DirectoryCache::Kept* DirectoryCache::Find(std::string_view hostDirectory) {
  const auto key = Key(hostDirectory);
  for (auto& k : kept_)
    if (k.key == key && k.hostDirectory == hostDirectory) return &k;
  return nullptr;
}

void DirectoryCache::Drop(const std::string& hostDirectory) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->hostDirectory == hostDirectory) {
      *it = std::move(kept_.back());
      kept_.pop_back();
      return;
    }
  }
}

void DirectoryCache::Clear() { kept_.clear(); }

AliasPins& DirectoryCache::Pins() {
  if (!pins_) pins_ = std::make_unique<AliasPins>();
  // What is kept was settled without them.
  Clear();
  return *pins_;
}

void DirectoryCache::Keep(const std::string& hostDirectory, FileDescriptor directory,
                          std::shared_ptr<DirectorySnapshot> snapshot) {
  if (kept_.size() >= kKeptListings) {
    auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    *oldest = std::move(kept_.back());
    kept_.pop_back();
  }
  kept_.push_back(Kept{hostDirectory, Key(hostDirectory), std::move(directory), std::move(snapshot), ++clock_});
}

// A directory is trusted from a listing only when it last changed well before
// the listing was taken: a later change then always shows as a new change
// time, however coarse the file system's clock.
bool DirectoryCache::Settled(const DirectoryState& state, std::int64_t atNs) const {
  const std::int64_t settledBefore = atNs - settledNs_;
  return state.changedNs < settledBefore && state.modifiedNs < settledBefore;
}

// The kept listing still stands for the directory: nothing about the
// directory has changed, and a listing that carries our own changes has not
// yet outlived the time in which an unseen change could hide.
bool DirectoryCache::StillCurrent(const Kept& kept, DirectoryState& now) const {
  if (!ReadState(kept.directory.Get(), now) || !(now == kept.snapshot->state)) return false;
  return !kept.provisional || !Settled(now, NowNs());
}

std::shared_ptr<const DirectorySnapshot> DirectoryCache::Listing(const std::string& hostDirectory,
                                                                 std::string_view realRoot) {
  if (Kept* kept = Find(hostDirectory)) {
    DirectoryState now;
    if (StillCurrent(*kept, now)) {
      kept->used = ++clock_;
      return kept->snapshot;
    }
    Drop(hostDirectory);
  }
  const std::int64_t listedAt = NowNs();
  // Opened from a kept parent where there is one, which spares the kernel the
  // walk down the whole path.
  FileDescriptor directory;
  const auto slash = hostDirectory.rfind('/');
  const Kept* parent = nullptr;
  if (slash != std::string::npos && slash > 0) parent = Find(std::string_view(hostDirectory).substr(0, slash));
  if (parent) {
    directory = FileDescriptor(openat(parent->directory.Get(), hostDirectory.c_str() + slash + 1,
                                      O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    // A symlink (refused as ELOOP, or as ENOTDIR since a directory was asked
    // for): by its whole path, which follows it.
    if (!directory.IsOpen() && (errno == ELOOP || errno == ENOTDIR)) parent = nullptr;
  }
  if (!parent) directory = FileDescriptor(open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.IsOpen() && (errno == EACCES || errno == EPERM) && IsHostDirectory(hostDirectory)) {
    // A directory we may not read: there, but nothing is found in it.
    auto empty = std::make_shared<DirectorySnapshot>();
    empty->hostDirectory = hostDirectory;
    return empty;
  }
  if (!directory.IsOpen()) return nullptr;
  ++reads_;
  auto snapshot = ReadDirectory(directory.Get(), hostDirectory, realRoot);
  if (snapshot && pins_ && pins_->Settle(hostDirectory, snapshot->entries)) {
    snapshot->fields.clear();
    for (const auto& entry : snapshot->entries) snapshot->fields.push_back(FieldsOfName(entry.name));
  }
  if (snapshot && Settled(snapshot->state, listedAt)) Keep(hostDirectory, std::move(directory), snapshot);
  return snapshot;
}

bool DirectoryCache::CurrentNow(const std::string& hostDirectory) {
  Kept* kept = Find(hostDirectory);
  if (!kept) return false;
  DirectoryState now;
  if (StillCurrent(*kept, now)) return true;
  Drop(hostDirectory);
  return false;
}

// The listing is then provisional: another program's change in the same
// clock step would not show in the directory's times, so once the directory
// has stood still for the settled age it is read from the disk again.
void DirectoryCache::Apply(const std::string& hostDirectory, bool wasCurrent, bool done,
                           std::initializer_list<std::string_view> removed, const DirEntry* added) {
  Kept* kept = Find(hostDirectory);
  if (!kept) return;
  // Which names a change there leaves free is the pins' to say.
  if (pins_ && pins_->Covers(hostDirectory)) {
    Drop(hostDirectory);
    return;
  }
  DirectoryState now;
  if (!wasCurrent || !done || !ReadState(kept->directory.Get(), now)) {
    Drop(hostDirectory);
    return;
  }
  // A search still holding the listing keeps what it saw.
  if (kept->snapshot.use_count() > 1) kept->snapshot = std::make_shared<DirectorySnapshot>(*kept->snapshot);
  DirectorySnapshot& listing = *kept->snapshot;
  for (std::string_view name : removed) {
    const std::size_t at = listing.Position(name);
    if (at < listing.entries.size() && listing.entries[at].name == name) {
      if (listing.entries[at].twinned) {
        // A twin the listing left out, or an alias that had to take another
        // form, may show differently now.
        Drop(hostDirectory);
        return;
      }
      listing.entries.erase(listing.entries.begin() + static_cast<std::ptrdiff_t>(at));
      listing.fields.erase(listing.fields.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  if (added && !added->name.empty()) {
    const std::size_t at = listing.Position(added->name);
    if (at < listing.entries.size() && listing.entries[at].name == added->name) {
      // Not what the directory can hold after this change: read it again.
      Drop(hostDirectory);
      return;
    }
    listing.entries.insert(listing.entries.begin() + static_cast<std::ptrdiff_t>(at), *added);
    listing.fields.insert(listing.fields.begin() + static_cast<std::ptrdiff_t>(at), FieldsOfName(added->name));
  }
  listing.state = now;
  kept->provisional = true;
}

}  // namespace platform
