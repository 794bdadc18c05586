/*
 * Finds the host files behind DOS names through the drive map and keeps the record of a batch's
 * picks. Writing and removing both locate the record through RecordPath, which needs the batch
 * file to exist, so the record has to be removed before the batch file is. A missing drive map, or
 * a name that leads to a directory, a device or nothing, gives an empty text.
 */
#include "services/picked.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/drives/alias_pins.h"
#include "platform/drives/drive_map.h"
#include "platform/drives/picked_drawings.h"
#include "platform/host/host_file.h"
#include "platform/host/program_runner.h"
#include "services/machine_state.h"

namespace {

platform::DriveMap* Drives() { return Machine().host.drives; }

// Where the record of a batch file goes: a hidden file beside it.
std::string RecordPath(std::string_view batchFileName) {
  auto* drives = Drives();
  if (!drives) return {};
  const auto batch = drives->Resolve(batchFileName);
  if (!batch || !batch->exists || batch->directory || batch->device) return {};
  return platform::PickedDrawingsPath(platform::PinKey(batch->HostPath()));
}

}  // namespace

std::string HostFileOf(std::string_view dosPath) {
  auto* drives = Drives();
  // A name longer than 80 characters counts as naming no file.
  if (!drives || dosPath.empty() || dosPath.size() > 80) return {};
  const auto resolved = drives->Resolve(dosPath);
  if (!resolved || !resolved->exists || resolved->directory || resolved->device) return {};
  return platform::PinKey(resolved->HostPath());
}

bool HostFileExists(std::string_view hostFile) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file counts as there.
  return !hostFile.empty() && ::stat(std::string(hostFile).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string HostFileName(std::string_view hostFile) {
  const std::size_t slash = hostFile.rfind('/');
  std::string name(slash == std::string_view::npos ? hostFile : hostFile.substr(slash + 1));
  // The unsigned cast keeps bytes from 128 up, as in UTF-8 names, from comparing as negative and
  // turning into "?".
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return name;
}

bool ProgramOnSearchPath(std::string_view program) {
  return platform::FindProgram(program, platform::ProgramSearchPath()).has_value();
}

bool WritePickedFiles(std::string_view batchFileName, std::string_view batchBytes,
                      const std::vector<PickedFile>& drawings) {
  const std::string path = RecordPath(batchFileName);
  if (path.empty()) return false;
  platform::PickedDrawings record;
  record.batchHash = platform::BatchHash(batchBytes);
  for (const PickedFile& drawing : drawings) record.drawings.push_back({drawing.drawing, drawing.hostFile});
  // Drives() cannot be null here, since RecordPath gives an empty path without a drive map.
  if (const auto* pins = Drives()->FixedAliases()) record.pins = pins->Text();
  // Written whole under a temporary name and put in place, so the runner
  // never reads half a record.
  const std::string temporary = path + ".new";
  ::unlink(temporary.c_str());
  platform::HostFile file = platform::HostFile::CreateNew(temporary);
  const bool written = file.Write(platform::PickedDrawingsText(record));
  // Close comes first in the condition so that it runs even after a failed write; rename then
  // replaces an older record in one step.
  if (!file.Close() || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

void RemovePickedFiles(std::string_view batchFileName) {
  const std::string path = RecordPath(batchFileName);
  if (!path.empty()) ::unlink(path.c_str());
}
