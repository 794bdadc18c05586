/*
 * Finds the host's names behind DOS paths and writes reports into a host directory. LongPathOf and
 * LongNameOf get both spellings of a path from PartsOf and return text only where they differ in
 * more than case. HostPathOf asks the drive map directly. WriteReport fails until
 * SetReportDirectory has set the directory, which is kept for the whole program.
 */
#include "services/host_names.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/drives/dos_names.h"
#include "platform/drives/drive_map.h"
#include "platform/host/cp437.h"
#include "services/machine_state.h"

namespace {

std::string reportDirectory;

bool SameButCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (platform::DosUpper(a[i]) != platform::DosUpper(b[i])) return false;
  return true;
}

// Empty parts are dropped, so "/A//B" gives "A" and "B". The parts are views into text, whose
// storage must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const std::size_t cut = text.find(separator);
    if (cut != 0) parts.push_back(text.substr(0, cut));
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return parts;
}

// The host's names and the DOS names of the parts of an existing DOS path
// below its drive; false when it leads to nothing.
bool PartsOf(std::string_view dosPath, std::vector<std::string>& hostParts, std::vector<std::string>& dosParts) {
  auto* drives = Machine().host.drives;
  if (!drives) return false;
  const auto resolved = drives->Resolve(dosPath);
  if (!resolved || !resolved->exists) return false;
  const std::string root = drives->HostRoot(resolved->drive);
  const std::string host = resolved->HostPath();
  // The root's length is cut off the host path below, which is right only if the path really
  // begins with the root.
  if (host.compare(0, root.size(), root) != 0) return false;
  const std::string dos = resolved->DosPath();
  hostParts.clear();
  dosParts.clear();
  for (const auto part : Split(std::string_view(host).substr(root.size()), '/')) hostParts.emplace_back(part);
  // Starts after the first backslash, so "C:\DWG\OLD" gives "DWG" and "OLD".
  for (const auto part : Split(std::string_view(dos).substr(dos.find('\\') + 1), '\\')) dosParts.emplace_back(part);
  // Equal counts let callers use one index for both lists.
  return hostParts.size() == dosParts.size();
}

}  // namespace

std::string LongPathOf(std::string_view dosPath) {
  std::vector<std::string> hostParts, dosParts;
  if (!PartsOf(dosPath, hostParts, dosParts)) return {};
  bool aliased = false;
  // One differing part is enough; "dwg" against "DWG" does not count. The result then carries all
  // parts in the host's spelling, not just the differing one.
  for (std::size_t i = 0; !aliased && i < hostParts.size(); ++i) aliased = !SameButCase(hostParts[i], dosParts[i]);
  if (!aliased) return {};
  std::string joined;
  for (const auto& part : hostParts) joined.append(joined.empty() ? "" : "\\").append(part);
  return platform::Cp437FromUtf8(joined);
}

std::string LongNameOf(std::string_view dosPath) {
  std::vector<std::string> hostParts, dosParts;
  // The order of the tests matters: a drive's root has no parts, and back() on an empty list is
  // undefined.
  if (!PartsOf(dosPath, hostParts, dosParts) || hostParts.empty() || SameButCase(hostParts.back(), dosParts.back()))
    return {};
  return platform::Cp437FromUtf8(hostParts.back());
}

std::string HostPathOf(std::string_view dosPath) {
  auto* drives = Machine().host.drives;
  if (!drives) return {};
  const auto resolved = drives->Resolve(dosPath);
  return resolved && resolved->exists ? resolved->HostPath() : std::string();
}

void SetReportDirectory(std::string hostDirectory) { reportDirectory = std::move(hostDirectory); }

std::string WriteReport(std::string_view name, std::string_view text, std::string* whyNot) {
  namespace fs = std::filesystem;
  const auto fail = [whyNot](std::string why) {
    if (whyNot) *whyNot = std::move(why);
    return std::string();
  };
  if (reportDirectory.empty()) return fail("no report directory");
  std::error_code error;
  // A failure here is not tested, since it shows when the file below cannot be opened.
  fs::create_directories(reportDirectory, error);
  const fs::path path = fs::path(reportDirectory) / std::string(name);
  // Written beside it first, so that a reader finds the old report or the
  // new one, never a part.
  const fs::path partial = path.string() + ".new";
  {
    // The enclosing block closes the stream before the rename. The explicit flush in the test
    // brings out write errors that the destructor could not report.
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(text.data(), static_cast<std::streamsize>(text.size())) || !file.flush()) {
      const std::string why = reportDirectory + ": " + std::strerror(errno);
      fs::remove(partial, error);
      return fail(why);
    }
  }
  fs::rename(partial, path, error);
  if (error) {
    // The message is copied before the remove, which reuses error and would overwrite it.
    const std::string why = path.string() + ": " + error.message();
    fs::remove(partial, error);
    return fail(why);
  }
  return path.string();
}
