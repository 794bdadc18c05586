/*
 * Keeps a printer's unfinished bytes in a .spool file and the names of its finished pages in a
 * .pages file beside it. Take opens and locks the spool, and only it makes a PageSpool, so the
 * journal, which has no lock of its own, is reached under the spool's lock. The journal is opened
 * afresh for each use.
 */
#include "platform/host/page_spool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/host/user_directories.h"

namespace platform {

namespace {

constexpr std::size_t kReadChunk = 1 << 16;
constexpr std::size_t kReadableKey = 40;

// Reads at explicit offsets, so the descriptor's own position stays put. An empty file gives an
// empty string, a read error none.
std::optional<std::string> ReadWhole(int fd) {
  std::string bytes;
  char chunk[kReadChunk];
  for (std::uint64_t at = 0;;) {
    const ssize_t got = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
    at += static_cast<std::uint64_t>(got);
  }
}

}  // namespace

std::string PrinterStateDirectory() { return StateDirectory() + "/printers"; }

std::string PrinterFileStem(const std::string& directory, std::string_view key) {
  // FNV-1a: the same key gives the same name in every program.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : key) {
    // Without the cast, a signed char above 127 would spread its sign into the upper bits and
    // change the hash.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 1099511628211ull;
  }
  std::string readable;
  // Only the last 40 characters are shown, but the hash covers the whole key: "a/b" and "a_b" both
  // read "a_b" and differ in the hash.
  for (const char c : key.substr(key.size() > kReadableKey ? key.size() - kReadableKey : 0)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    readable += plain ? c : '_';
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return directory + "/" + readable + "-" + hex;
}

std::optional<PageSpool> PageSpool::Take(const std::string& directory, std::string_view key, std::string& whyNot) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  const std::string stem = PrinterFileStem(directory, key);
  // No O_TRUNC: the bytes an earlier program left must survive the opening. A directory that could
  // not be made shows up as a failure here.
  FileDescriptor spool(::open((stem + ".spool").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!spool.IsOpen()) {
    whyNot = "cannot open the printer's spool " + stem + ".spool: " + std::strerror(errno);
    return std::nullopt;
  }
  // Another program that prints on this printer finishes its part first.
  while (::flock(spool.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      whyNot = "cannot take the printer's spool " + stem + ".spool: " + std::strerror(errno);
      return std::nullopt;
    }
  }
  return PageSpool(std::move(spool), stem + ".pages");
}

std::optional<std::string> PageSpool::Read() const { return ReadWhole(spool_.Get()); }

bool PageSpool::Append(std::string_view bytes) {
  // A freshly opened spool stands at offset 0 and Read does not move it, so without this seek the
  // write would cover the kept bytes.
  const off_t end = ::lseek(spool_.Get(), 0, SEEK_END);
  return end >= 0 && WriteAll(spool_.Get(), bytes);
}

bool PageSpool::Replace(std::string_view bytes) {
  // Truncating does not move the file position; without the seek, a write after an Append would
  // leave a gap of zero bytes in front.
  return ::ftruncate(spool_.Get(), 0) == 0 && ::lseek(spool_.Get(), 0, SEEK_SET) == 0 &&
         WriteAll(spool_.Get(), bytes);
}

bool PageSpool::NotePage(std::string_view name) {
  FileDescriptor journal(::open(journal_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  // The line break ends the entry, so a name must not contain one.
  return journal.IsOpen() && WriteAll(journal.Get(), std::string(name) + "\n") && journal.Close();
}

std::vector<std::string> PageSpool::Pages() const {
  std::vector<std::string> names;
  FileDescriptor journal(::open(journal_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!journal.IsOpen()) return names;
  const auto text = ReadWhole(journal.Get());
  if (!text) return names;
  for (std::size_t at = 0; at < text->size();) {
    const std::size_t end = text->find('\n', at);
    // A last line without its line break is an entry cut short and is left out.
    if (end == std::string::npos) break;
    names.push_back(text->substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// A journal that does not exist yet counts as cleared.
bool PageSpool::ClearJournal() { return ::truncate(journal_.c_str(), 0) == 0 || errno == ENOENT; }

}  // namespace platform
