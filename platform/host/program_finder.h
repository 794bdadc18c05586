// Finding the program a batch line names in the search directories, without
// reading a folder again while it has not changed: each folder's listing is
// kept while its identity and its modification and change times stay the
// same, so a batch of many lines costs one stat of each folder a line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class ProgramFinder {
 public:
  explicit ProgramFinder(std::vector<std::string> directories);

  // As FindProgram(): the executable regular file in the first directory
  // that has one whose name matches without regard to case (of case twins
  // the one spelled as name, else the byte-wise smallest), as an absolute
  // path; nothing for a name that is no plain DOS name.
  std::optional<std::string> Find(std::string_view name);

  const std::vector<std::string>& Directories() const { return directories_; }
  // How many times a folder was read from the host.
  std::uint64_t Reads() const { return reads_; }

  // A listing is kept only when its folder had not changed for this long
  // before it was read, so that a later change shows as new times however
  // coarse the file system's clock (3 s).
  void SetSettledAge(std::int64_t milliseconds) { settledNs_ = milliseconds * 1'000'000; }

 private:
  struct Listing {
    bool kept = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    // The names that may name a program (plain DOS names), by their
    // upper-case form.
    std::unordered_map<std::string, std::vector<std::string>> names;
  };
  const Listing* ListingOf(std::size_t index);

  std::vector<std::string> directories_;
  std::vector<Listing> listings_;
  std::int64_t settledNs_ = 3'000'000'000;
  std::uint64_t reads_ = 0;
};

}  // namespace platform
