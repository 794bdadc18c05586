// What DOS tells of a directory entry besides its name, and the rules that
// make it from what the host has: the attribute bits, the FAT date and time,
// the size.
//
// Files show attribute 20h (21h without the owner write bit), directories
// exactly 10h; hidden and system never occur. Mode bits decide read-only,
// never access(), so the rules hold for root as well. Anything but a regular
// file or a directory (a FIFO, a socket, a device) is invisible.
#pragma once

#include <cstdint>
#include <optional>

struct stat;

namespace platform {

inline constexpr std::uint8_t kAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kAttributeHidden = 0x02;
inline constexpr std::uint8_t kAttributeSystem = 0x04;
inline constexpr std::uint8_t kAttributeVolume = 0x08;
inline constexpr std::uint8_t kAttributeDirectory = 0x10;
inline constexpr std::uint8_t kAttributeArchive = 0x20;

// A time stamp in the FAT encoding: date = (year - 1980) << 9 | month << 5 |
// day, time = hour << 11 | minute << 5 | second / 2.
struct FatStamp {
  std::uint16_t date = 0x21;  // 1980-01-01
  std::uint16_t time = 0;

  // Packs a date and time that lies in the FAT range (1980-2107); the
  // seconds are halved.
  static FatStamp Of(int year, int month, int day, int hour, int minute, int second = 0);

  int Year() const { return 1980 + (date >> 9); }
  int Month() const { return (date >> 5) & 0x0F; }
  int Day() const { return date & 0x1F; }
  int Hour() const { return time >> 11; }
  int Minute() const { return (time >> 5) & 0x3F; }
  int Second() const { return (time & 0x1F) * 2; }

  bool operator==(const FatStamp&) const = default;
};

// Host seconds since the epoch in local time, clamped to 1980-01-01 00:00:00 ..
// 2107-12-31 23:59:58.
FatStamp FatStampOf(std::int64_t secondsSinceEpoch);

// What a search reports of an entry beyond its name.
struct EntryDetails {
  std::uint8_t attribute = kAttributeArchive;
  FatStamp stamp;
  std::uint32_t size = 0;     // larger files show as 4 GiB - 1
  std::int64_t modified = 0;  // host seconds since the epoch
};

// The details of a host entry from its stat(); nothing for an entry DOS does
// not see (neither a regular file nor a directory).
std::optional<EntryDetails> DetailsOfHostEntry(const struct stat& entry);

}  // namespace platform
