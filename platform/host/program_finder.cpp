#include "platform/host/program_finder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "platform/host/dos_letters.h"
#include "platform/host/program_runner.h"

namespace platform {

namespace {

std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = DosUpper(c);
  return upper;
}

bool ExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0 &&
         ::access(path.c_str(), X_OK) == 0;
}

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t NowNs() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

}  // namespace

ProgramFinder::ProgramFinder(std::vector<std::string> directories)
    : directories_(std::move(directories)), listings_(directories_.size()) {}

const ProgramFinder::Listing* ProgramFinder::ListingOf(std::size_t index) {
  Listing& listing = listings_[index];
  struct stat state {};
  if (::stat(directories_[index].c_str(), &state) != 0 || !S_ISDIR(state.st_mode)) {
    listing = Listing{};
    return nullptr;
  }
  const std::int64_t modified = Nanoseconds(state.st_mtim);
  const std::int64_t changed = Nanoseconds(state.st_ctim);
  if (listing.kept && listing.device == state.st_dev && listing.inode == state.st_ino &&
      listing.modifiedNs == modified && listing.changedNs == changed)
    return &listing;
  const std::int64_t readAt = NowNs();
  listing = Listing{};
  DIR* dir = ::opendir(directories_[index].c_str());
  if (dir == nullptr) return nullptr;
  ++reads_;
  while (const dirent* entry = ::readdir(dir)) {
    if (ValidProgramName(entry->d_name)) listing.names[Upper(entry->d_name)].emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (auto& [upper, names] : listing.names) std::sort(names.begin(), names.end());
  listing.device = state.st_dev;
  listing.inode = state.st_ino;
  listing.modifiedNs = modified;
  listing.changedNs = changed;
  // A folder changed moments ago may change again within the same tick of
  // its clock without new times: it is read again next time.
  listing.kept = modified < readAt - settledNs_ && changed < readAt - settledNs_;
  return &listing;
}

std::optional<std::string> ProgramFinder::Find(std::string_view name) {
  if (!ValidProgramName(name)) return std::nullopt;
  const std::string upper = Upper(name);
  for (std::size_t i = 0; i < directories_.size(); ++i) {
    const Listing* listing = ListingOf(i);
    if (listing == nullptr) continue;
    const auto found = listing->names.find(upper);
    if (found == listing->names.end()) continue;
    // A file's mode changes without its folder's times: each match is looked
    // at afresh. The exact spelling first, then the others in byte order.
    std::vector<std::string> matches;
    for (const std::string& candidate : found->second)
      if (ExecutableFile(directories_[i] + "/" + candidate)) matches.push_back(candidate);
    if (matches.empty()) continue;
    const auto exact = std::find(matches.begin(), matches.end(), name);
    // The program starts in another working directory: a relative directory
    // would be looked up again from there and name some other file.
    std::string path = directories_[i] + "/" + (exact != matches.end() ? *exact : matches.front());
    if (path.front() != '/') {
      std::error_code error;
      const std::filesystem::path absolute = std::filesystem::absolute(path, error);
      if (error) continue;
      path = absolute.string();
    }
    return path;
  }
  return std::nullopt;
}

}  // namespace platform
