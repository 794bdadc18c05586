/*
 * Maps DOS drive letters onto host directories and carries out path lookups, searches and file
 * operations on them. A DOS path is split and folded against its drive's current directory, then
 * walked down one listing at a time to find the host name behind each DOS name. Listings come from
 * a cache that holds directories open and checks them with fstat; operations that change a
 * directory patch its kept listing or drop it. Drives must be mapped before the program directory
 * or the current directories are set, since both look the drive up.
 */
#include "platform/drive_map.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <unordered_map>

namespace platform {

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Blanks, control bytes and everything above 0x7E go first, so one byte of a UTF-8 sequence makes
// the whole name unusable. The dot is listed too: DosNameOf steps over its first dot itself, and a
// second one then fails here.
bool ForbiddenInName(unsigned char c) {
  if (c < 0x21 || c > 0x7E) return true;
  switch (c) {
    case '"': case '/': case '\\': case '[': case ']': case ':': case '|': case '<': case '>':
    case '+': case '=': case ';': case ',': case '*': case '?': case '.':
      return true;
    default:
      return false;
  }
}

bool SameUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// The 11 bytes of a name as DOS keeps it in a directory entry: name and
// extension padded with blanks.
using Fcb = std::array<char, 11>;

// Puts a name into fixed columns so that matching needs no search for the dot: "A.C" becomes A,
// seven blanks, C, two blanks. Characters beyond 8 and 3 are left out.
Fcb FcbOfName(std::string_view dosName) {
  Fcb fcb;
  fcb.fill(' ');
  const auto dot = dosName.find('.');
  const auto base = dosName.substr(0, dot);
  for (std::size_t i = 0; i < base.size() && i < 8; ++i) fcb[i] = Upper(base[i]);
  if (dot != std::string_view::npos) {
    const auto ext = dosName.substr(dot + 1);
    for (std::size_t i = 0; i < ext.size() && i < 3; ++i) fcb[8 + i] = Upper(ext[i]);
  }
  return fcb;
}

Fcb FcbOfPattern(std::string_view pattern) {
  Fcb fcb;
  fcb.fill(' ');
  auto fill = [&](std::string_view part, std::size_t offset, std::size_t width) {
    for (std::size_t i = 0, k = 0; i < part.size() && k < width; ++i) {
      // Text after a star in the same field is ignored: "A*B.C" gives the same fields as "A*.C".
      if (part[i] == '*') {
        for (; k < width; ++k) fcb[offset + k] = '?';
        break;
      }
      fcb[offset + k++] = Upper(part[i]);
    }
  };
  const auto dot = pattern.find('.');
  fill(pattern.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(pattern.substr(dot + 1), 8, 3);
  return fcb;
}

// A question mark in the pattern also accepts the blank padding, so "PART?.DWG" matches both
// PART1.DWG and PART.DWG. A question mark in the name has no such meaning.
bool FcbMatches(const Fcb& pattern, const Fcb& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

// A path component as DOS takes it: upper-cased, name cut to 8 and extension
// to 3 characters. Nothing for a malformed one.
struct Component {
  std::string canonical;  // "PART1.DWG"
  std::string spelled;    // "Part1.dwg"
};

// The name and extension parts of a well-formed component, each cut to its
// field; false for a malformed one.
bool SplitComponent(std::string_view text, bool wildcards, std::string_view& base, std::string_view& ext) {
  if (text.empty() || text.front() == '.') return false;
  const auto dot = text.find('.');
  if (dot != std::string_view::npos && text.find('.', dot + 1) != std::string_view::npos) return false;
  for (unsigned char c : text) {
    if (c == '.') continue;
    if ((c == '*' || c == '?') && wildcards) continue;
    if (ForbiddenInName(c)) return false;
  }
  // Without a dot the position is npos, so the minimum is 8 and the whole text is cut to the name
  // field. "LONGFILENAME.TEXT" gives LONGFILE and TEX.
  base = text.substr(0, std::min<std::size_t>(dot, 8));
  ext = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1, 3);
  return true;
}

// The component as DOS keeps it: "Part1.dwg" -> "PART1.DWG".
bool CanonicalComponent(std::string_view text, std::string& out) {
  std::string_view base, ext;
  if (!SplitComponent(text, false, base, ext)) return false;
  out.clear();
  out.reserve(base.size() + 1 + ext.size());
  for (char c : base) out += Upper(c);
  if (!ext.empty()) {
    out += '.';
    for (char c : ext) out += Upper(c);
  }
  return true;
}

// Both forms come from the same cut text, so they differ in letter case and nothing else. The
// canonical one is used for lookups; the spelled one becomes the host name when a new entry is
// made.
std::optional<Component> ParseComponent(std::string_view text, bool wildcards) {
  std::string_view base, ext;
  if (!SplitComponent(text, wildcards, base, ext)) return std::nullopt;
  Component result;
  result.spelled = std::string(base);
  if (!ext.empty()) result.spelled.append(".").append(ext);
  result.canonical = result.spelled;
  for (auto& c : result.canonical) c = Upper(c);
  return result;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Runs of separators count as one here, while Parse refuses an empty part in the middle of a path.
// A drive prefix is not recognised, so callers pass the text that follows "C:".
std::vector<std::string> SplitDirectory(std::string_view dosDirectory) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < dosDirectory.size()) {
    while (i < dosDirectory.size() && IsSeparator(dosDirectory[i])) ++i;
    std::size_t j = i;
    while (j < dosDirectory.size() && !IsSeparator(dosDirectory[j])) ++j;
    if (j > i) parts.emplace_back(dosDirectory.substr(i, j - i));
    i = j;
  }
  return parts;
}

// count must not exceed parts.size(). The root is the one result that ends in a backslash, which
// is why callers look at the last character or the length before they append a name.
std::string JoinDirectory(const std::vector<std::string>& parts, std::size_t count) {
  if (count == 0) return "\\";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.append("\\").append(parts[i]);
  return text;
}

// A malformed part leaves the list as it was, but parts folded earlier stay in it, so callers work
// on a list of their own and discard it on failure.
bool Fold(std::vector<std::string>& directories, std::string_view part) {
  if (part == ".") return true;
  if (part == "..") {
    if (!directories.empty()) directories.pop_back();
    return true;
  }
  std::string canonical;
  if (!CanonicalComponent(part, canonical)) return false;
  directories.push_back(std::move(canonical));
  return true;
}

// The check on the last character keeps the root "/" from yielding "//name".
std::string JoinHost(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// Both paths must already be real paths without a trailing slash, since this is a plain text
// comparison. The character after the prefix has to be a slash: with the root /home/u/dos,
// /home/u/dos/dwg is inside and /home/u/dos2 is not.
bool Inside(std::string_view realRoot, std::string_view path) {
  if (realRoot == "/") return true;
  return path.size() >= realRoot.size() && path.compare(0, realRoot.size(), realRoot) == 0 &&
         (path.size() == realRoot.size() || path[realRoot.size()] == '/');
}

// Resolves every symlink on the way. An empty result stands for any failure, including a path that
// does not exist or a link that leads nowhere, and callers test for it.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return {};
  return buffer;
}

// A directory is trusted from its cached listing only when it last changed well
// before the listing was taken: a later change then always shows as a new
// change time, however coarse the file system's clock.
constexpr std::int64_t kSettledNs = 3'000'000'000;

std::int64_t Ns(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

// Wall-clock time, because it is compared with the change times of directories, which use the same
// clock.
std::int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return Ns(t);
}

// The change time is compared along with the modification time because a program can set the
// latter back to an old value, while the former moves on with that very call. Device and inode
// catch another directory put in the same place.
bool SameDirectoryState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && Ns(a.st_ctim) == Ns(b.st_ctim) &&
         Ns(a.st_mtim) == Ns(b.st_mtim) && a.st_nlink == b.st_nlink && a.st_size == b.st_size &&
         a.st_mode == b.st_mode;
}

// Unset and empty look the same through this. FromEnvironment asks std::getenv directly for the
// drive settings, where the two mean different things.
std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes each level in turn: "/home/u/.local" gives /home, /home/u and then the whole path. Results
// are ignored, as levels that exist already fail harmlessly; a real failure shows later, when the
// drive root turns out not to be a directory.
void MakeHostDirectories(const std::string& path) {
  std::string prefix;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      prefix = path.substr(0, i);
      mkdir(prefix.c_str(), 0755);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Names, patterns and stamps.

std::string DosNameOf(std::string_view hostName) {
  // Twelve is the longest visible form: 8 characters, the dot and 3 more. Unlike a path typed by
  // the user, a host name that is too long is hidden and not cut, so a listing never shows a name
  // that stands for a shortened one.
  if (hostName.empty() || hostName.size() > 12) return {};
  const auto dot = hostName.find('.');
  const auto baseLength = dot == std::string_view::npos ? hostName.size() : dot;
  if (baseLength < 1 || baseLength > 8) return {};
  if (dot != std::string_view::npos) {
    const auto extLength = hostName.size() - dot - 1;
    if (extLength < 1 || extLength > 3) return {};
  }
  std::string name;
  name.reserve(hostName.size());
  for (std::size_t i = 0; i < hostName.size(); ++i) {
    const auto c = static_cast<unsigned char>(hostName[i]);
    // Without a dot the position is npos, which i cannot reach. With several dots, the ones after
    // the first go on to ForbiddenInName and hide the entry.
    if (i == dot) {
      name += '.';
      continue;
    }
    if (ForbiddenInName(c)) return {};
    name += Upper(static_cast<char>(c));
  }
  if (IsDeviceName(name)) return {};
  return name;
}

bool IsDeviceName(std::string_view name) {
  if (name.empty()) return false;
  // Every device name starts with one of these five letters, so most names leave without a
  // comparison. A device with another first letter would need its letter added here as well as its
  // entry in the table.
  switch (Upper(name[0])) {
    case 'A': case 'C': case 'L': case 'N': case 'P':
      break;
    default:
      return false;
  }
  auto base = name.substr(0, name.find('.'));
  // "CON:" counts as CON, but the colon is taken off only when the name has no dot. With an
  // extension the part before the dot is compared as it stands, so NUL.TXT is a device too.
  if (!base.empty() && base.back() == ':' && name.find('.') == std::string_view::npos) base.remove_suffix(1);
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3",
                                                  "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (auto device : kDevices)
    if (SameUpper(base, device)) return true;
  return false;
}

void SortListing(std::vector<DirEntry>& entries) {
  // Of case twins the host name that is all upper case wins, else the
  // byte-wise smallest; never the order the host happens to list them in.
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
    if (a.name != b.name) return a.name < b.name;
    // "PART1.DWG" comes before "part1.dwg" because its host name equals the DOS name. Between
    // "Part1.dwg" and "part1.dwg" neither does, and the byte order puts the capital P first.
    const bool aUpper = a.hostName == a.name, bUpper = b.hostName == b.name;
    if (aUpper != bUpper) return aUpper;
    return a.hostName < b.hostName;
  });
  // The mark goes on the first entry of each run, the one std::unique keeps below, so this has to
  // happen before the erase. Apply relies on the mark to know that a hidden twin may take the
  // place of a deleted entry.
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    while (j < entries.size() && entries[j].name == entries[i].name) ++j;
    if (j - i > 1) entries[i].twinned = true;
    i = j;
  }
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const DirEntry& a, const DirEntry& b) { return a.name == b.name; }),
                entries.end());
}

// Goes by the owner's read and search bits alone, whatever rights the process itself has.
bool SearchableDirectoryMode(unsigned mode) { return (mode & (S_IRUSR | S_IXUSR)) == (S_IRUSR | S_IXUSR); }

bool MatchesPattern(std::string_view pattern, std::string_view dosName) {
  return FcbMatches(FcbOfPattern(pattern), FcbOfName(dosName));
}

// Packs local time into the two 16-bit words of a FAT entry. 15 March 1994, 13:45:30 gives the
// date 14<<9 | 3<<5 | 15 = 7279 and the time 13<<11 | 45<<5 | 15 = 28079. Odd seconds are rounded
// down to the two-second step.
FatStamp FatStampOf(std::int64_t secondsSinceEpoch) {
  const time_t t = static_cast<time_t>(secondsSinceEpoch);
  tm local{};
  if (!localtime_r(&t, &local)) return {};
  int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
  int hour = local.tm_hour, minute = local.tm_min, second = local.tm_sec;
  // The year has seven bits counted from 1980, so 2107 is the last that fits. Times outside the
  // range are moved to its nearest end, as shifting them unchecked would spill into other bits.
  if (year < 1980) {
    year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  } else if (year > 2107) {
    year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
  }
  if (second > 59) second = 59;  // a leap second
  FatStamp stamp;
  stamp.date = static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
  stamp.time = static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
  return stamp;
}

// ---------------------------------------------------------------------------
// Directory snapshots.

struct DirectorySnapshot {
  std::string hostDirectory;
  std::vector<DirEntry> entries;  // visible ones, sorted by DOS name
  // Runs parallel to entries: fcbs[i] belongs to entries[i]. Whoever inserts or erases in one must
  // do the same at the same index in the other, or searches report the wrong files.
  std::vector<Fcb> fcbs;          // their names as padded fields, for matching
  // The directory's stat taken before its entries were read, so a change made during the reading
  // no longer agrees with it.
  struct stat state {};
  bool trusted = false;

  // A binary search that relies on the order SortListing leaves. The name must be in canonical
  // upper case, as the comparison is byte by byte. The pointer lasts until the entries change.
  const DirEntry* Find(std::string_view dosName) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), dosName,
                               [](const DirEntry& e, std::string_view n) { return e.name < n; });
    if (it == entries.end() || it->name != dosName) return nullptr;
    return &*it;
  }
};

namespace {

// The layout in which the kernel fills the buffer. Records vary in length, so d_reclen, not the
// size of this struct, leads to the next one.
struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

// Reads an open directory with getdents64 and d_type, so a plain listing costs
// the reads alone; only symlinks and entries of unknown type are looked at one
// by one.
std::shared_ptr<DirectorySnapshot> ReadDirectory(int fd, const std::string& hostDirectory, const std::string& realRoot,
                                                 std::int64_t listedAt, std::int64_t settledNs) {
  auto snapshot = std::make_shared<DirectorySnapshot>();
  snapshot->hostDirectory = hostDirectory;
  if (fstat(fd, &snapshot->state) != 0) return nullptr;
  // With a listing taken at second 100 and a settled age of 3 seconds, a directory last changed at
  // 96 is trusted and one changed at 98 is not. An untrusted snapshot still answers the current
  // call, but Listing does not keep it.
  snapshot->trusted = Ns(snapshot->state.st_ctim) < listedAt - settledNs &&
                      Ns(snapshot->state.st_mtim) < listedAt - settledNs;
  // Without the owner's read and search bits the directory exists but shows nothing, the same
  // answer Listing gives when the open is refused.
  if (!SearchableDirectoryMode(snapshot->state.st_mode)) return snapshot;
  std::string realDirectory;  // found when the first symlink needs it
  // Static to keep 32 KB off the stack, and one per thread so that threads do not overwrite each
  // other's records. The names point into it, so each must be copied before the next read.
  alignas(LinuxDirent64) static thread_local char buffer[32768];
  for (;;) {
    const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long offset = 0; offset < got;) {
      auto* entry = reinterpret_cast<LinuxDirent64*>(buffer + offset);
      offset += entry->d_reclen;
      const std::string_view hostName(entry->d_name);
      // DosNameOf would refuse these as well; asking here spares the call for the long names that
      // fill many host directories.
      if (hostName.size() > 12) continue;
      auto dosName = DosNameOf(hostName);
      if (dosName.empty()) continue;
      unsigned type = entry->d_type;
      if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat st {};
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
          // Followed only when it stays inside the drive and does not lead
          // back up to where it is, which would make the tree endless.
          const auto target = RealPath(JoinHost(hostDirectory, hostName));
          if (target.empty() || !Inside(realRoot, target)) continue;
          if (stat(target.c_str(), &st) != 0) continue;
          if (S_ISDIR(st.st_mode)) {
            if (realDirectory.empty()) realDirectory = RealPath(hostDirectory);
            // In /home/u/dos/dwg a link to /home/u/dos is left out, because the directory being
            // read lies inside the link's target. A link to /home/u/dos/lib passes. The real path
            // of the directory is worked out once, for the first directory link that needs it.
            if (realDirectory.empty() || Inside(target, realDirectory)) continue;
          }
        }
        // For a symlink st now describes the target, so a link shows as a file or a directory
        // according to what it leads to.
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type != DT_DIR && type != DT_REG) continue;
      snapshot->entries.push_back(DirEntry{std::move(dosName), std::string(hostName), type == DT_DIR});
    }
  }
  auto& entries = snapshot->entries;
  SortListing(entries);
  snapshot->fcbs.reserve(entries.size());
  for (const auto& entry : entries) snapshot->fcbs.push_back(FcbOfName(entry.name));
  return snapshot;
}

// Each kept listing also holds a descriptor open, so this bounds the descriptors the cache takes
// from the process.
constexpr std::size_t kKeptListings = 16;

}  // namespace

// The listings of the last directories searched, each with its directory held
// open, so that the next search of one of them costs one fstat.
struct DriveMap::Cache {
  struct Kept {
    std::string hostDirectory;
    std::uint64_t key = 0;  // Key(hostDirectory)
    // Owned by the cache and closed when the entry goes. Holding it open lets fstat ask about the
    // very directory that was listed, even if its path now leads elsewhere.
    int fd = -1;
    std::shared_ptr<DirectorySnapshot> snapshot;
    // The value of clock at the last use; the entry with the smallest one makes room when the
    // cache is full.
    std::uint64_t used = 0;
    // Changed by our own writes since it was read: its state's times are new,
    // and on a file system with a coarse clock someone else's change in the
    // same clock step would leave them as they are. Once the directory has
    // stood still long enough, it is read again.
    bool provisional = false;
  };
  std::vector<Kept> kept;
  std::uint64_t clock = 0;
  std::uint64_t reads = 0;
  std::int64_t settledNs = kSettledNs;

  ~Cache() { Clear(); }
  void Clear() {
    for (auto& k : kept) close(k.fd);
    kept.clear();
  }
  // Kept paths share long beginnings: their length and last bytes tell them
  // apart before a whole comparison.
  static std::uint64_t Key(std::string_view path) {
    // Seven bytes of the tail leave the top byte free for the length on a little-endian host.
    // Paths may share a key, so Find still compares the whole text; the key merely saves most of
    // those comparisons.
    std::uint64_t tail = 0;
    const std::size_t n = std::min<std::size_t>(path.size(), 7);
    std::memcpy(&tail, path.data() + path.size() - n, n);
    return tail ^ (static_cast<std::uint64_t>(path.size()) << 56);
  }
  // The pointer leads into the vector and is good until the next Keep, Drop or Clear, which move
  // or remove elements.
  Kept* Find(std::string_view hostDirectory) {
    const auto key = Key(hostDirectory);
    for (auto& k : kept)
      if (k.key == key && k.hostDirectory == hostDirectory) return &k;
    return nullptr;
  }
  void Drop(const std::string& hostDirectory) {
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (it->hostDirectory == hostDirectory) {
        // The last element moves into the gap, so nothing else is shifted. Order in the vector
        // carries no meaning; age is read from used.
        close(it->fd);
        *it = std::move(kept.back());
        kept.pop_back();
        return;
      }
    }
  }
  // Takes over the descriptor. The caller must have dropped an older listing of the same directory
  // first, as no check for a duplicate is made here.
  void Keep(const std::string& hostDirectory, int fd, std::shared_ptr<DirectorySnapshot> snapshot) {
    if (kept.size() >= kKeptListings) {
      auto oldest = std::min_element(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
      close(oldest->fd);
      *oldest = std::move(kept.back());
      kept.pop_back();
    }
    kept.push_back(Kept{hostDirectory, Key(hostDirectory), fd, std::move(snapshot), ++clock});
  }

  // The kept listing still stands for the directory: nothing about the
  // directory has changed, and a listing that carries our own changes has not
  // yet outlived the time in which an unseen change could hide.
  bool StillCurrent(const Kept& k, struct stat& st) const {
    // A link count of zero means the directory was removed while it was held open; its descriptor
    // would still answer.
    if (fstat(k.fd, &st) != 0 || st.st_nlink == 0 || !SameDirectoryState(st, k.snapshot->state)) return false;
    if (!k.provisional) return true;
    const std::int64_t settledBefore = NowNs() - settledNs;
    // The reverse of the test in ReadDirectory: a listing patched by our own writes is good while
    // the directory is still young. Once both times are older than the settled age, it is refused
    // and a fresh reading can replace it.
    return !(Ns(st.st_ctim) < settledBefore && Ns(st.st_mtim) < settledBefore);
  }

  // Files the drive map creates or deletes itself are applied to the kept
  // listing instead of reading the directory again, so writing many files into
  // one directory stays linear. That is only done when the listing was still
  // current just before the change. The listing is then provisional: another
  // program's change in the same clock step would not show in the directory's
  // times, so once the directory has stood still for the settled age it is
  // read from the disk again.
  bool CurrentNow(const std::string& hostDirectory) {
    // To be called just before the change, with the answer passed to Apply afterwards. Asked
    // later, the directory would differ because of our own change, and nobody could tell whether
    // someone else had altered it too.
    Kept* k = Find(hostDirectory);
    if (!k) return false;
    struct stat st {};
    if (StillCurrent(*k, st)) return true;
    Drop(hostDirectory);
    return false;
  }
  void Apply(const std::string& hostDirectory, bool wasCurrent, bool done,
             std::initializer_list<std::string_view> removed, const DirEntry* added) {
    Kept* k = Find(hostDirectory);
    if (!k) return;
    struct stat st {};
    // A failed operation drops the listing as well, since the reason may be something on the disk
    // that the listing does not show. The fstat supplies the state after the change, which is
    // stored at the end.
    if (!wasCurrent || !done || fstat(k->fd, &st) != 0) {
      Drop(hostDirectory);
      return;
    }
    // A search still holding the listing keeps what it saw.
    if (k->snapshot.use_count() > 1) k->snapshot = std::make_shared<DirectorySnapshot>(*k->snapshot);
    DirectorySnapshot& listing = *k->snapshot;
    auto position = [&listing](std::string_view name) {
      return static_cast<std::size_t>(
          std::lower_bound(listing.entries.begin(), listing.entries.end(), name,
                           [](const DirEntry& e, std::string_view n) { return e.name < n; }) -
          listing.entries.begin());
    };
    for (std::string_view name : removed) {
      const std::size_t at = position(name);
      if (at < listing.entries.size() && listing.entries[at].name == name) {
        if (listing.entries[at].twinned) {
          // A twin the listing left out shows in its place now.
          Drop(hostDirectory);
          return;
        }
        listing.entries.erase(listing.entries.begin() + static_cast<std::ptrdiff_t>(at));
        listing.fcbs.erase(listing.fcbs.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
    // An empty name marks an entry DOS cannot see; the directory's state still has to be updated
    // for it, but nothing is inserted.
    if (added && !added->name.empty()) {
      const std::size_t at = position(added->name);
      if (at < listing.entries.size() && listing.entries[at].name == added->name) {
        // Not what the directory can hold after this change: read it again.
        Drop(hostDirectory);
        return;
      }
      listing.entries.insert(listing.entries.begin() + static_cast<std::ptrdiff_t>(at), *added);
      listing.fcbs.insert(listing.fcbs.begin() + static_cast<std::ptrdiff_t>(at), FcbOfName(added->name));
    }
    // Stored last, once the entries agree with the directory again. Without the new state the next
    // StillCurrent would fail and each file written would cost a full reading.
    listing.state = st;
    k->provisional = true;
  }
};

// ---------------------------------------------------------------------------
// Search.

Search::Search() = default;

// The search shares ownership of the snapshot, so its entries outlive the cache's own copy. The
// matches are positions in the snapshot's entries, and so come in DOS name order when they are
// ascending.
Search::Search(std::shared_ptr<const DirectorySnapshot> snapshot, std::vector<std::uint32_t> matches, char drive,
               std::string dosDirectory)
    : snapshot_(std::move(snapshot)), matches_(std::move(matches)), drive_(drive), dosDirectory_(std::move(dosDirectory)) {}

const DirEntry& Search::operator[](std::size_t i) const { return snapshot_->entries[matches_.at(i)]; }

const std::string& Search::HostDirectory() const {
  static const std::string kNone;
  return snapshot_ ? snapshot_->hostDirectory : kNone;
}

std::string Search::HostPath(std::size_t i) const { return JoinHost(HostDirectory(), (*this)[i].hostName); }

// Asks the disk at the time of the call, not the snapshot, so an entry deleted since the search
// gives nothing. Symlinks are followed, and the details are those of the target.
std::optional<EntryDetails> Search::Details(std::size_t i) const {
  struct stat st {};
  if (stat(HostPath(i).c_str(), &st) != 0) return std::nullopt;
  EntryDetails details;
  if (S_ISDIR(st.st_mode)) {
    details.attribute = kAttributeDirectory;
  } else if (S_ISREG(st.st_mode)) {
    details.attribute = kAttributeArchive | ((st.st_mode & S_IWUSR) ? 0 : kAttributeReadOnly);
    // A FAT size has 32 bits; a file of 4 GiB or more shows as 4294967295 bytes instead of
    // wrapping round to a small number.
    details.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
  } else {
    return std::nullopt;
  }
  details.modified = st.st_mtim.tv_sec;
  details.stamp = FatStampOf(st.st_mtim.tv_sec);
  return details;
}

// An existing entry is reached by the name it has on the host, a new one by the user's spelling.
// For "Part1.dwg" that is part1.dwg if such a file is there, else a new Part1.dwg. An empty
// dosName stands for the root of the drive.
std::string ResolvedPath::HostPath() const {
  if (dosName.empty()) return hostDirectory;
  return JoinHost(hostDirectory, exists ? hostName : spelledName);
}

std::string ResolvedPath::DosPath() const {
  std::string path(1, drive);
  path += ':';
  path += dosDirectory;
  if (!dosName.empty()) {
    // The root already ends in a backslash: "C:\" plus A.TXT needs none, "C:\DWG" does.
    if (path.back() != '\\') path += '\\';
    path += dosName;
  }
  return path;
}

// ---------------------------------------------------------------------------
// The drive map.

DriveMap::DriveMap() : cache_(std::make_unique<Cache>()) {}
// The destructor and the moves are defaulted here, below the definition of Cache, because
// destroying the object behind an owning pointer needs its complete type.
DriveMap::~DriveMap() = default;
DriveMap::DriveMap(DriveMap&&) noexcept = default;
DriveMap& DriveMap::operator=(DriveMap&&) noexcept = default;

// An empty root means the letter has no drive, so every caller must be ready for null. Letters are
// taken in either case.
const DriveMap::Drive* DriveMap::DriveOf(char letter) const {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return nullptr;
  const Drive& drive = drives_[letter - 'A'];
  return drive.root.empty() ? nullptr : &drive;
}

DriveMap::Drive* DriveMap::DriveOf(char letter) {
  return const_cast<Drive*>(static_cast<const DriveMap*>(this)->DriveOf(letter));
}

// An empty root removes the drive. Mapping resets the current directory to the root, and an
// existing letter loses the one it had.
void DriveMap::MapDrive(char letter, std::string hostRoot) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return;
  Drive& drive = drives_[letter - 'A'];
  while (hostRoot.size() > 1 && hostRoot.back() == '/') hostRoot.pop_back();
  drive.root = std::move(hostRoot);
  drive.realRoot = drive.root.empty() ? "" : RealPath(drive.root);
  // A root that does not exist yet has no real path; its own text stands in for it, so the
  // containment tests still have something to compare with.
  if (drive.realRoot.empty()) drive.realRoot = drive.root;
  drive.current = "\\";
  drive.parts.clear();
  drive.host = drive.root;
  // cuts[k] is the length of the host path that covers the first k parts. With the root
  // /home/u/dos and the current directory \DWG\OLD kept as dwg/old, the cuts are 11, 15 and 19.
  // There is always one more cut than there are parts.
  drive.cuts.assign(1, drive.root.size());
  // Kept listings were filtered by the old real root, which decides whether a symlink is shown.
  cache_->Clear();
}

bool DriveMap::HasDrive(char letter) const { return DriveOf(letter) != nullptr; }

std::string DriveMap::HostRoot(char letter) const {
  const Drive* drive = DriveOf(letter);
  return drive ? drive->root : std::string();
}

std::string DriveMap::Letters() const {
  std::string letters;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (HasDrive(c)) letters += c;
  return letters;
}

bool DriveMap::SetCurrentDrive(char letter) {
  if (!HasDrive(letter)) return false;
  currentDrive_ = Upper(letter);
  return true;
}

std::optional<std::string> DriveMap::CurrentDirectory(char letter) const {
  const Drive* drive = DriveOf(letter);
  if (!drive) return std::nullopt;
  return drive->current;
}

std::string DriveMap::CurrentHostDirectory(char letter) const {
  const Drive* drive = DriveOf(letter);
  return drive ? drive->host : std::string();
}

bool DriveMap::DriveReady(char letter) const {
  const Drive* drive = DriveOf(letter);
  return drive && IsDirectory(drive->root);
}

// Checks the form and the drive, not whether the directory exists. The path is taken from the root
// even without a leading backslash, so "C:APPS" and "C:\APPS" give the same result. On failure the
// earlier setting stays.
bool DriveMap::SetProgramDirectory(std::string_view dosDirectory) {
  if (dosDirectory.size() < 2 || dosDirectory[1] != ':' || !HasDrive(dosDirectory[0])) return false;
  std::vector<std::string> parts;
  for (const auto& part : SplitDirectory(dosDirectory.substr(2)))
    if (!Fold(parts, part)) return false;
  const auto directory = JoinDirectory(parts, parts.size());
  if (directory.size() > kMaxDirectoryLength) return false;
  programDirectory_ = std::string(1, Upper(dosDirectory[0])) + ":" + directory;
  return true;
}

std::string DriveMap::ProgramPathName() const {
  std::string path = programDirectory_;
  if (path.back() != '\\') path += '\\';
  return path + programFileName_;
}

void DriveMap::Forget() const { cache_->Clear(); }

std::uint64_t DriveMap::DirectoryReads() const { return cache_->reads; }

// Milliseconds to nanoseconds, the unit of every time in the cache. It applies to listings already
// kept as well.
void DriveMap::SetSettledAge(std::int64_t milliseconds) { cache_->settledNs = milliseconds * 1'000'000; }

struct DriveMap::ParsedPath {
  char drive = 'C';
  std::vector<std::string> directories;  // folded, canonical
  std::string last;                      // the last part as written
  bool trailingSeparator = false;
};

// Splits a DOS path into its drive, the folded directories before its last
// part (relative paths start from the drive's current directory), and the last
// part as written.
std::optional<DriveMap::ParsedPath> DriveMap::Parse(std::string_view path) const {
  ParsedPath parsed;
  parsed.directories.reserve(8);
  parsed.drive = currentDrive_;
  if (path.size() >= 2 && path[1] == ':') {
    parsed.drive = Upper(path[0]);
    path.remove_prefix(2);
  }
  const Drive* drive = DriveOf(parsed.drive);
  if (!drive) return std::nullopt;
  if (!path.empty() && IsSeparator(path.front())) {
    path.remove_prefix(1);
  } else {
    // No leading separator: "OLD\PART1.DWG" with \DWG current gives the directories DWG and OLD. A
    // drive prefix alone does not make a path absolute, so "D:X" starts from D:'s own current
    // directory.
    parsed.directories = drive->parts;
  }
  std::vector<std::string_view> parts;
  for (std::size_t i = 0;;) {
    std::size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    // At least one part is pushed even for an empty path, so taking the last one below needs no
    // check. "\" leaves a single empty part, which stands for the directory itself.
    parts.push_back(path.substr(i, j - i));
    if (j >= path.size()) break;
    i = j + 1;
  }
  if (parts.size() > 1 && parts.back().empty()) {
    // The separator is recorded and not refused, because the callers differ: ChangeDirectory
    // accepts "DWG\", while Resolve and Find do not.
    parsed.trailingSeparator = true;
    parts.pop_back();
  }
  // An empty part in the middle, as in "A\\B", makes the path malformed. The last part is left
  // alone, since it may be a pattern, a name or dots, and each caller has its own rules for it.
  for (std::size_t k = 0; k + 1 < parts.size(); ++k)
    if (parts[k].empty() || !Fold(parsed.directories, parts[k])) return std::nullopt;
  parsed.last = std::string(parts.back());
  return parsed;
}

// Returns null when the directory cannot be opened, and otherwise a snapshot the caller may hold
// as long as it likes. The cost is one fstat for a current kept listing and a full reading in the
// other cases.
std::shared_ptr<const DirectorySnapshot> DriveMap::Listing(char letter, const std::string& hostDirectory) const {
  const Drive* drive = DriveOf(letter);
  if (!drive) return nullptr;
  if (auto* kept = cache_->Find(hostDirectory)) {
    struct stat st {};
    if (cache_->StillCurrent(*kept, st)) {
      kept->used = ++cache_->clock;
      return kept->snapshot;
    }
    cache_->Drop(hostDirectory);
  }
  // Taken before the directory is opened, so the settled test never counts time that passed during
  // the reading.
  const std::int64_t listedAt = NowNs();
  // Opened from a kept parent where there is one, which spares the kernel the
  // walk down the whole path.
  int fd = -1;
  const auto slash = hostDirectory.rfind('/');
  const Cache::Kept* parent = nullptr;
  if (slash != std::string::npos && slash > 0) parent = cache_->Find(std::string_view(hostDirectory).substr(0, slash));
  if (parent) {
    fd = openat(parent->fd, hostDirectory.c_str() + slash + 1, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) parent = nullptr;  // a symlink: by its whole path
  }
  if (!parent) fd = open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EPERM) && IsDirectory(hostDirectory)) {
    // A directory we may not read: there, but nothing is found in it.
    auto empty = std::make_shared<DirectorySnapshot>();
    empty->hostDirectory = hostDirectory;
    return empty;
  }
  if (fd < 0) return nullptr;
  ++cache_->reads;
  auto snapshot = ReadDirectory(fd, hostDirectory, drive->realRoot, listedAt, cache_->settledNs);
  if (snapshot && snapshot->trusted) {
    // Keep takes over the descriptor; on the other branch it is closed here. Exactly one of the
    // two must happen, or descriptors leak or get closed twice.
    cache_->Keep(hostDirectory, fd, snapshot);
  } else {
    close(fd);
  }
  return snapshot;
}

std::optional<std::string> DriveMap::HostDirectory(char letter, const std::vector<std::string>& directories,
                                                   std::size_t count, bool fromCurrent, bool* unchecked,
                                                   std::vector<std::size_t>* cuts) const {
  const Drive* drive = DriveOf(letter);
  if (!drive) return std::nullopt;
  // Start from the deepest directory the path shares with the drive's current
  // one, whose host path is known.
  std::size_t k = 0;
  if (fromCurrent)
    while (k < count && k < drive->parts.size() && drive->parts[k] == directories[k]) ++k;
  // With \DWG\OLD current and \DWG\NEW wanted, k is 1, so the host path is cut after dwg and just
  // NEW has to be looked up. With k at 0 the cut leaves the drive's root.
  std::string host = drive->host.substr(0, drive->cuts[k]);
  if (cuts) cuts->assign(drive->cuts.begin(), drive->cuts.begin() + static_cast<std::ptrdiff_t>(k) + 1);
  // Tells the caller that the whole path came from the stored host path and no listing was read,
  // so nothing has shown that it still exists.
  if (unchecked) *unchecked = k > 0 && k == count;
  for (std::size_t i = k; i < count; ++i) {
    auto listing = Listing(letter, host);
    if (!listing) return std::nullopt;
    // Missing names and plain files both end the walk. Entering hostName, not the DOS name, is
    // what makes the path work on a host that tells upper from lower case.
    const DirEntry* entry = listing->Find(directories[i]);
    if (!entry || !entry->directory) return std::nullopt;
    host = JoinHost(host, entry->hostName);
    if (cuts) cuts->push_back(host.size());
  }
  return host;
}

std::shared_ptr<const DirectorySnapshot> DriveMap::ListingOf(char letter, const std::vector<std::string>& directories,
                                                             std::string* hostOut) const {
  bool unchecked = false;
  auto host = HostDirectory(letter, directories, directories.size(), true, &unchecked, nullptr);
  std::shared_ptr<const DirectorySnapshot> listing;
  if (host) listing = Listing(letter, *host);
  if (!listing) {
    // What the current directory's path was may have moved: from the root.
    host = HostDirectory(letter, directories, directories.size(), false, nullptr, nullptr);
    // The second walk reads each level from the root, so a current directory renamed on the host
    // is judged by the names that exist now.
    if (host) listing = Listing(letter, *host);
  }
  if (listing && hostOut) *hostOut = *host;
  return listing;
}

// Nothing means the path is malformed or its directory is missing. A name that is missing from an
// existing directory still gives a result, with exists false, which creating a file or directory
// depends on.
std::optional<ResolvedPath> DriveMap::Resolve(std::string_view dosPath) const {
  if (dosPath.empty()) return std::nullopt;
  auto parsed = Parse(dosPath);
  if (!parsed) return std::nullopt;
  auto& directories = parsed->directories;
  ResolvedPath resolved;
  resolved.drive = parsed->drive;
  std::string spelled;
  // "C:", "." and ".." have no name to look up, so the last folded directory becomes the name and
  // its parent the directory. With \DWG\OLD current, ".." resolves to DWG in the root. At the root
  // no name is left, and the result has an empty dosName.
  if (parsed->last.empty() || parsed->last == "." || parsed->last == "..") {
    // The path names a directory itself.
    if (parsed->last == "..") {
      if (!directories.empty()) directories.pop_back();
    } else if (parsed->last.empty() && parsed->trailingSeparator) {
      return std::nullopt;  // "DWG\" and the like
    }
    if (directories.empty()) {
      const Drive* drive = DriveOf(parsed->drive);
      resolved.dosDirectory = "\\";
      resolved.hostDirectory = drive->root;
      resolved.exists = IsDirectory(drive->root);
      resolved.directory = true;
      return resolved;
    }
    spelled = directories.back();
    resolved.dosName = directories.back();
    directories.pop_back();
  } else {
    if (parsed->trailingSeparator) return std::nullopt;
    auto component = ParseComponent(parsed->last, false);
    if (!component) return std::nullopt;
    resolved.dosName = component->canonical;
    spelled = component->spelled;
  }
  resolved.spelledName = spelled;
  resolved.dosDirectory = JoinDirectory(directories, directories.size());
  if (resolved.dosDirectory.size() > kMaxDirectoryLength) return std::nullopt;
  auto listing = ListingOf(resolved.drive, directories, &resolved.hostDirectory);
  if (!listing) return std::nullopt;
  // Tested after the listing, so a device counts only in a directory that exists. It is reported
  // with exists false, which means callers have to look at device themselves.
  if (IsDeviceName(resolved.dosName)) {
    resolved.device = true;
    return resolved;
  }
  if (const DirEntry* entry = listing->Find(resolved.dosName)) {
    resolved.exists = true;
    resolved.directory = entry->directory;
    resolved.hostName = entry->hostName;
  }
  return resolved;
}

bool DriveMap::ChangeDirectory(std::string_view dosPath) {
  if (dosPath.empty()) return false;
  auto parsed = Parse(dosPath);
  if (!parsed) return false;
  auto directories = std::move(parsed->directories);
  // An empty last part keeps the directory as folded so far: "C:" changes to where the drive
  // already is, and "\" goes to its root.
  if (!parsed->last.empty() && !Fold(directories, parsed->last)) return false;
  auto text = JoinDirectory(directories, directories.size());
  if (text.size() > kMaxDirectoryLength) return false;
  Drive* drive = DriveOf(parsed->drive);
  std::vector<std::size_t> cuts;
  bool unchecked = false;
  auto host = HostDirectory(parsed->drive, directories, directories.size(), true, &unchecked, &cuts);
  // A path made entirely of the stored one, or the bare root, has not been looked at on the disk
  // yet. When it is gone, the walk from the root gets a second try, except for the root itself,
  // which has no other way to be found.
  if (host && (unchecked || directories.empty()) && !IsDirectory(*host)) host.reset();
  if (!host && !directories.empty())
    host = HostDirectory(parsed->drive, directories, directories.size(), false, nullptr, &cuts);
  if (!host) return false;
  // The four fields describe one directory in four forms and are replaced together, after the last
  // step that can fail. A failed change therefore leaves the drive where it was.
  drive->current = std::move(text);
  drive->parts = std::move(directories);
  drive->host = std::move(*host);
  drive->cuts = std::move(cuts);
  return true;
}

std::optional<Search> DriveMap::Find(std::string_view spec, std::uint8_t attributeMask) const {
  if (spec.empty()) return std::nullopt;
  std::shared_ptr<const DirectorySnapshot> listing;
  std::string_view pattern;
  std::optional<ParsedPath> parsed;
  char letter = currentDrive_;
  std::string dosDirectory;
  std::string_view base, ext;
  // When the listing of the stored host path cannot be had, the code falls through to the general
  // way below, which can walk down from the root again.
  if (spec.find_first_of("\\/:") == std::string_view::npos) {
    // A bare pattern ("*.dwg"): the current directory, whose host path is known.
    pattern = spec;
    if (pattern == "." || pattern == ".." || !SplitComponent(pattern, true, base, ext)) return std::nullopt;
    const Drive* drive = DriveOf(letter);
    if (!drive) return std::nullopt;
    listing = Listing(letter, drive->host);
    dosDirectory = drive->current;
  }
  if (!listing) {
    parsed = Parse(spec);
    if (!parsed || parsed->trailingSeparator) return std::nullopt;
    pattern = parsed->last;
    if (pattern.empty() || pattern == "." || pattern == ".." || !SplitComponent(pattern, true, base, ext))
      return std::nullopt;
    letter = parsed->drive;
    dosDirectory = JoinDirectory(parsed->directories, parsed->directories.size());
    if (dosDirectory.size() > kMaxDirectoryLength) return std::nullopt;
    listing = ListingOf(letter, parsed->directories, nullptr);
    if (!listing) return std::nullopt;
  }
  const Fcb fcb = FcbOfPattern(pattern);
  const bool directories = attributeMask & kAttributeDirectory;
  std::vector<std::uint32_t> matches;
  const auto& entries = listing->entries;
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    // Files match whatever the mask says; directories need the directory bit in it. No match at
    // all still gives a Search, an empty one, while a bad pattern or a missing directory gives
    // nothing.
    if (entries[i].directory && !directories) continue;
    if (FcbMatches(fcb, listing->fcbs[i])) matches.push_back(i);
  }
  return Search(std::move(listing), std::move(matches), letter, std::move(dosDirectory));
}

std::optional<std::string> DriveMap::DosPathOfHost(std::string_view hostPath) const {
  const auto real = RealPath(std::string(hostPath));
  if (real.empty()) return std::nullopt;
  // The innermost drive that holds it.
  int best = -1;
  for (int i = 0; i < 26; ++i) {
    const Drive& drive = drives_[i];
    if (drive.root.empty() || !Inside(drive.realRoot, real)) continue;
    // With C: on /home/u/dos and D: on /home/u, the path /home/u/dos/dwg lies in both, and the
    // longer root makes it C:\DWG. For equal roots the earlier letter stays.
    if (best < 0 || drive.realRoot.size() > drives_[best].realRoot.size()) best = i;
  }
  if (best < 0) return std::nullopt;
  const char letter = static_cast<char>('A' + best);
  const Drive& drive = drives_[best];
  std::string rest = real.substr(drive.realRoot == "/" ? 0 : drive.realRoot.size());
  std::string host = drive.root;
  std::vector<std::string> directories;
  for (const auto& part : SplitDirectory(rest)) {
    auto listing = Listing(letter, host);
    if (!listing) return std::nullopt;
    const auto name = DosNameOf(part);
    const DirEntry* entry = name.empty() ? nullptr : listing->Find(name);
    // The entry must be the very one on the path: if a case twin is visible in its place, the DOS
    // name would lead to another directory, and there is no answer.
    if (!entry || entry->hostName != part || !entry->directory) return std::nullopt;
    directories.push_back(name);
    host = JoinHost(host, part);
  }
  const auto directory = JoinDirectory(directories, directories.size());
  if (directory.size() > kMaxDirectoryLength) return std::nullopt;
  return std::string(1, letter) + ":" + directory;
}

// ---------------------------------------------------------------------------
// Files.

namespace {

// A directory that cannot be examined counts as protected, and so does one without any write bit,
// even if the process has the rights to write there regardless.
bool WriteProtected(const std::string& hostDirectory) {
  struct stat st {};
  return stat(hostDirectory.c_str(), &st) != 0 || !(st.st_mode & 0222);
}

bool HasInvalidByte(std::string_view name) {
  for (unsigned char c : name)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

// Returns a descriptor that the caller must close, or -1. Names of devices and directories give -1
// in every mode.
int DriveMap::Open(std::string_view dosPath, OpenMode mode) {
  auto resolved = Resolve(dosPath);
  if (!resolved || resolved->device || resolved->dosName.empty() || resolved->directory) return -1;
  if (resolved->exists) {
    const auto path = resolved->HostPath();
    struct stat st {};
    // Looked at again on the disk, since the target may have changed since the listing was read;
    // anything but a regular file is refused before the open.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    switch (mode) {
      case OpenMode::Read:
        if (!(st.st_mode & S_IRUSR)) return -1;
        return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
      case OpenMode::CreateNew:
        return -1;
      case OpenMode::Replace:
      case OpenMode::Append:
        if (!(st.st_mode & S_IWUSR)) return -1;
        cache_->Drop(resolved->hostDirectory);
        return open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (mode == OpenMode::Replace ? O_TRUNC : O_APPEND));
    }
    return -1;
  }
  if (mode == OpenMode::Read) return -1;
  if (HasInvalidByte(resolved->spelledName) || WriteProtected(resolved->hostDirectory)) return -1;
  const bool current = cache_->CurrentNow(resolved->hostDirectory);
  const auto path = resolved->HostPath();
  // O_EXCL makes the open fail when the host has an entry of that name after all, such as one DOS
  // cannot see or one made a moment ago by another program.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | (mode == OpenMode::Append ? O_APPEND : 0);
  const int fd = open(path.c_str(), flags, 0666);
  const DirEntry created{DosNameOf(resolved->spelledName), resolved->spelledName, false};
  // Must follow the open, with the answer obtained before it. The listing gains the new file
  // without being read again, or is dropped when the open failed.
  cache_->Apply(resolved->hostDirectory, current, fd >= 0, {}, &created);
  return fd;
}

bool DriveMap::Delete(std::string_view dosPath) {
  auto resolved = Resolve(dosPath);
  if (!resolved || !resolved->exists || resolved->directory || resolved->device) return false;
  const auto path = resolved->HostPath();
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  struct stat target {};
  // The file behind a link must be regular and writable by its owner, so read-only files are kept.
  // The unlink below removes the entry itself, and a link's target stays.
  if (stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode) || !(target.st_mode & S_IWUSR)) return false;
  if (WriteProtected(resolved->hostDirectory)) return false;
  const bool current = cache_->CurrentNow(resolved->hostDirectory);
  const bool done = unlink(path.c_str()) == 0;
  cache_->Apply(resolved->hostDirectory, current, done, {resolved->dosName}, nullptr);
  return done;
}

bool DriveMap::Rename(std::string_view from, std::string_view to, bool replace) {
  auto source = Resolve(from);
  auto target = Resolve(to);
  if (!source || !target || !source->exists || source->device || target->device || source->dosName.empty() ||
      target->dosName.empty() || source->drive != target->drive)
    return false;
  if (source->directory) return false;
  // Without replace an existing target is refused, and that includes the source itself under
  // another spelling.
  if (target->exists && (!replace || target->directory)) return false;
  if (target->exists) {
    struct stat st {};
    if (stat(target->HostPath().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return false;
  }
  if (!target->exists && HasInvalidByte(target->spelledName)) return false;
  if (WriteProtected(source->hostDirectory) || WriteProtected(target->hostDirectory)) return false;
  const auto sourcePath = source->HostPath();
  const auto targetPath = target->HostPath();
  // Both listings go before the rename, whatever its outcome; no patch is attempted, because two
  // directories may be involved.
  cache_->Drop(source->hostDirectory);
  cache_->Drop(target->hostDirectory);
  // Reached with replace when both names lead to one host file, for example part1.dwg to
  // PART1.DWG. The result is success and the host spelling stays as it is.
  if (sourcePath == targetPath) return true;
  if (!target->exists) {
    // Never over a host entry DOS cannot see (a FIFO, a link leading out).
    struct stat st {};
    if (lstat(targetPath.c_str(), &st) == 0) return false;
  }
  return rename(sourcePath.c_str(), targetPath.c_str()) == 0;
}

bool DriveMap::MakeDirectory(std::string_view dosPath) {
  auto resolved = Resolve(dosPath);
  if (!resolved || resolved->exists || resolved->device || resolved->dosName.empty()) return false;
  if (HasInvalidByte(resolved->spelledName) || WriteProtected(resolved->hostDirectory)) return false;
  auto directory = resolved->dosDirectory;
  if (directory.size() > 1) directory += '\\';
  // Measures the complete path of the new directory, so one too long for ChangeDirectory to enter
  // is not made.
  if ((directory + resolved->dosName).size() > kMaxDirectoryLength) return false;
  cache_->Drop(resolved->hostDirectory);
  return mkdir(resolved->HostPath().c_str(), 0777) == 0;
}

bool DriveMap::RemoveDirectory(std::string_view dosPath) {
  auto resolved = Resolve(dosPath);
  if (!resolved || !resolved->exists || !resolved->directory || resolved->dosName.empty()) return false;
  if (WriteProtected(resolved->hostDirectory)) return false;
  // Not the current directory of its drive, as in DOS.
  auto directory = resolved->dosDirectory;
  if (directory.size() > 1) directory += '\\';
  // Compares canonical texts, so the spelling in the argument does not matter. A directory above
  // the current one is not caught here, but rmdir refuses it because it is not empty.
  if (DriveOf(resolved->drive)->current == directory + resolved->dosName) return false;
  // The listing of the directory and that of its parent may both be kept, so everything goes,
  // including the descriptor held on the directory.
  cache_->Clear();
  return rmdir(resolved->HostPath().c_str()) == 0;
}

// ---------------------------------------------------------------------------
// Settings and the state handed to children.

std::string DataDirectory() {
  // A relative setting is passed over like a missing one, as it would depend on where the program
  // was started. With HOME=/home/u the base becomes /home/u/.local/share.
  auto base = Getenv("XDG_DATA_HOME");
  if (base.empty() || base.front() != '/') {
    auto home = Getenv("HOME");
    if (home.empty()) {
      // No HOME: the account's own home directory.
      passwd entry {}, *found = nullptr;
      char buffer[4096];
      if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        home = found->pw_dir;
      if (home.empty()) home = "/tmp";
    }
    base = home + "/.local/share";
  }
  return base + "/tamlin";
}

DriveMap DriveMap::FromEnvironment(std::string_view programFileName) {
  DriveMap map;
  map.SetProgramFileName(programFileName);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = std::string("TAMLIN_DRIVE_") + letter;
    // A variable that is set but empty still gets here and leaves the letter without a drive. Just
    // an unset one brings in the defaults for C and D.
    if (const char* value = std::getenv(name.c_str())) {
      map.MapDrive(letter, value);
    } else if (letter == 'C') {
      const auto data = DataDirectory();
      MakeHostDirectories(data);
      map.MapDrive('C', data);
    } else if (letter == 'D') {
      const auto home = Getenv("HOME");
      if (!home.empty()) map.MapDrive('D', home);
    }
  }
  // The program directory, made when it is missing.
  const auto program = Getenv("TAMLIN_PROGRAM_DIR");
  // Needs the drives, so it follows the loop above. A setting that is malformed or names an
  // unmapped drive falls through to the default.
  if (!program.empty() && map.SetProgramDirectory(program)) {
    // Made with the setting's own spelling.
    std::string partial = program.substr(0, 2);
    for (const auto& part : SplitDirectory(program.substr(2))) {
      // One level at a time, because MakeDirectory needs an existing parent: "C:\APPS\CAD" makes
      // C:\APPS, then C:\APPS\CAD. If a level fails the rest is given up, while the program
      // directory keeps the value set.
      partial += "\\" + part;
      auto found = map.Resolve(partial);
      if (found && found->exists) continue;
      if (!map.MakeDirectory(partial)) break;
    }
  } else if (map.HasDrive('C')) {
    map.programDirectory_ = "C:\\";
  } else {
    const auto letters = map.Letters();
    if (!letters.empty()) map.programDirectory_ = std::string(1, letters[0]) + ":\\";
  }
  // Where the parent left the DOS machine, else where the host is.
  const auto currentDirs = Getenv("TAMLIN_CURRENT_DIRS");
  const auto currentDrive = Getenv("TAMLIN_CURRENT_DRIVE");
  if (!currentDirs.empty() || !currentDrive.empty()) {
    std::size_t i = 0;
    // The bound includes the end, so the last path is handled too. "C:\TAMLIN;D:\WORK" has 17
    // characters: the first path ends at 9, the second runs from 10 to 17, and i becomes 18. An
    // empty text gives one empty path, which the length test skips.
    while (i <= currentDirs.size()) {
      auto j = currentDirs.find(';', i);
      if (j == std::string::npos) j = currentDirs.size();
      const auto path = currentDirs.substr(i, j - i);
      if (path.size() >= 3 && path[1] == ':') map.ChangeDirectory(path);
      i = j + 1;
    }
    if (currentDrive.empty() || !map.SetCurrentDrive(currentDrive[0])) map.SetCurrentDrive('C');
  } else {
    char cwd[PATH_MAX];
    std::optional<std::string> start;
    // No answer when the host directory lies outside every drive or has a part that DOS cannot
    // see. The current drive is then C, or failing that the first one mapped.
    if (getcwd(cwd, sizeof cwd)) start = map.DosPathOfHost(cwd);
    if (start && map.SetCurrentDrive((*start)[0])) {
      map.ChangeDirectory(*start);
    } else if (!map.SetCurrentDrive('C')) {
      const auto letters = map.Letters();
      if (!letters.empty()) map.SetCurrentDrive(letters[0]);
    }
  }
  return map;
}

std::vector<std::string> DriveMap::Environment() const {
  std::vector<std::string> settings;
  std::string currentDirs;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const Drive* drive = DriveOf(letter);
    if (!drive) continue;
    settings.push_back(std::string("TAMLIN_DRIVE_") + letter + "=" + drive->root);
    // A semicolon is forbidden in DOS names, so it cannot occur inside a path, and FromEnvironment
    // can split the list without any quoting.
    if (!currentDirs.empty()) currentDirs += ';';
    currentDirs += std::string(1, letter) + ":" + drive->current;
  }
  // Letters a parent left unmapped stay unmapped in the child.
  for (char letter : {'C', 'D'})
    if (!DriveOf(letter)) settings.push_back(std::string("TAMLIN_DRIVE_") + letter + "=");
  settings.push_back("TAMLIN_PROGRAM_DIR=" + programDirectory_);
  settings.push_back("TAMLIN_CURRENT_DIRS=" + currentDirs);
  settings.push_back(std::string("TAMLIN_CURRENT_DRIVE=") + currentDrive_);
  return settings;
}

// The defaults named here repeat what FromEnvironment and DataDirectory do for C, D and the
// program directory, so a change there has to be made in this text too.
std::string SettingsHelp() {
  return "Settings (environment variables):\n"
         "  TAMLIN_DRIVE_A .. TAMLIN_DRIVE_Z  host directory of each DOS drive; empty: no such drive\n"
         "                                    (default C: $XDG_DATA_HOME/tamlin, or ~/.local/share/tamlin,\n"
         "                                    made when missing; D: $HOME)\n"
         "  TAMLIN_PROGRAM_DIR                the program's own DOS directory, e.g. C:\\TAMLIN\n"
         "                                    (default C:\\, the root of C:)\n"
         "  TAMLIN_LPT1                       the printer: a device such as /dev/usb/lp0, a file the\n"
         "                                    output is appended to, or |command args (no shell)\n"
         "                                    (default the file LPT1.PRN in the data directory)\n"
         "  TAMLIN_PATH                       host directories searched for the programs a batch line\n"
         "                                    names, separated by ':' (default the directory of these\n"
         "                                    programs, then PATH)\n"
         "  TAMLIN_ESCDELAY                   milliseconds to tell the Esc key from a key sequence\n"
         "                                    (default 25)\n"
         "  TAMLIN_CURRENT_DRIVE, TAMLIN_CURRENT_DIRS\n"
         "                                    set for the programs a batch runs: the current drive and\n"
         "                                    each drive's current directory (C:\\TAMLIN;D:\\WORK)\n";
}

}  // namespace platform
