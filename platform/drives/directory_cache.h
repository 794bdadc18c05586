// The listings of the last directories searched, each kept with its directory
// held open, so that the next search of one of them costs one fstat. The
// rules by which a kept listing is trusted are all here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/alias_pins.h"
#include "platform/drives/directory_reader.h"
#include "platform/host/file_descriptor.h"

namespace platform {

class DirectoryCache {
 public:
  // The listing of a host directory of a drive whose real root is realRoot:
  // the kept one while it still stands for the directory, else read afresh
  // (and kept when the directory has settled). An empty listing for a
  // directory we may not read; nothing when there is no such directory.
  std::shared_ptr<const DirectorySnapshot> Listing(const std::string& hostDirectory, std::string_view realRoot);

  // Files the drive map creates or deletes itself are applied to the kept
  // listing instead of reading the directory again, so writing many files
  // into one directory stays linear. Before the change, CurrentNow() tells
  // whether the kept listing was still current; after it, Apply() brings the
  // listing up to date when it was and the change was done, else forgets it.
  bool CurrentNow(const std::string& hostDirectory);
  void Apply(const std::string& hostDirectory, bool wasCurrent, bool done,
             std::initializer_list<std::string_view> removed, const DirEntry* added);
  // Forgets the listing of one directory, or of all.
  void Drop(const std::string& hostDirectory);
  void Clear();

  // A listing is kept only when its directory had not changed for this long
  // before it was read, so that any later change shows as a new change time
  // however coarse the file system's clock (3 s).
  void SetSettledAge(std::int64_t milliseconds) { settledNs_ = milliseconds * 1'000'000; }
  // How many times a directory was read from the host.
  std::uint64_t Reads() const { return reads_; }

  // The aliases fixed for the run, which every listing read from now on is
  // settled by (made on first use; what was kept is read again); none until
  // then.
  AliasPins& Pins();
  const AliasPins* PinsIfAny() const { return pins_.get(); }

 private:
  struct Kept {
    std::string hostDirectory;
    std::uint64_t key = 0;  // Key(hostDirectory)
    FileDescriptor directory;
    std::shared_ptr<DirectorySnapshot> snapshot;
    std::uint64_t used = 0;
    // Changed by our own writes since it was read: its state's times are new,
    // and on a file system with a coarse clock someone else's change in the
    // same clock step would leave them as they are. Once the directory has
    // stood still long enough, it is read again.
    bool provisional = false;
  };

  static std::uint64_t Key(std::string_view path);
  Kept* Find(std::string_view hostDirectory);
  void Keep(const std::string& hostDirectory, FileDescriptor directory, std::shared_ptr<DirectorySnapshot> snapshot);
  bool Settled(const DirectoryState& state, std::int64_t atNs) const;
  bool StillCurrent(const Kept& kept, DirectoryState& now) const;

  std::vector<Kept> kept_;
  std::uint64_t clock_ = 0;
  std::uint64_t reads_ = 0;
  std::int64_t settledNs_ = 3'000'000'000;
  std::unique_ptr<AliasPins> pins_;
};

}  // namespace platform
