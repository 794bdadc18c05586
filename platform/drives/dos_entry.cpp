/*
 * Derives the DOS view of a host file from its stat() data. DetailsOfHostEntry chooses the
 * attribute and size by file type and passes the modification time to FatStampOf, which turns it
 * into local time, brings it into the FAT range and has FatStamp::Of pack it.
 */
#include "platform/drives/dos_entry.h"

#include <sys/stat.h>

#include <ctime>

namespace platform {

FatStamp FatStamp::Of(int year, int month, int day, int hour, int minute, int second) {
  FatStamp stamp;
  // The fields are not masked, so a value out of range would spill into its neighbour. 2026-03-05
  // gives 46 << 9 | 3 << 5 | 5 = 0x5C65.
  stamp.date = static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
  stamp.time = static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
  return stamp;
}

FatStamp FatStampOf(std::int64_t secondsSinceEpoch) {
  const time_t t = static_cast<time_t>(secondsSinceEpoch);
  tm local{};
  // A time the C library cannot convert gets the default stamp, 1980-01-01 00:00.
  if (!localtime_r(&t, &local)) return {};
  int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
  int hour = local.tm_hour, minute = local.tm_min, second = local.tm_sec;
  if (year < 1980) {
    year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  } else if (year > 2107) {
    year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
  }
  if (second > 59) second = 59;  // a leap second
  return FatStamp::Of(year, month, day, hour, minute, second);
}

std::optional<EntryDetails> DetailsOfHostEntry(const struct stat& entry) {
  EntryDetails details;
  if (S_ISDIR(entry.st_mode)) {
    details.attribute = kAttributeDirectory;
  } else if (S_ISREG(entry.st_mode)) {
    details.attribute = kAttributeArchive | ((entry.st_mode & S_IWUSR) ? 0 : kAttributeReadOnly);
    details.size = entry.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(entry.st_size);
  } else {
    return std::nullopt;
  }
  details.modified = entry.st_mtim.tv_sec;
  details.stamp = FatStampOf(entry.st_mtim.tv_sec);
  return details;
}

}  // namespace platform
