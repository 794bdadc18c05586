/*
 * Turns a search too long to pass whole into a change of drive and directory, a search by the last
 * part alone, and the way back.
 */
#include "drawings/long_search.h"

#include <string>

#include "services/disk.h"
#include "services/strings.h"

namespace {

constexpr std::size_t kLongestSpec = 64;

}  // namespace

bool SearchBySpec(std::string_view spec, const std::function<void(std::string_view)>& search) {
  const std::size_t slash = spec.rfind('\\');
  const bool absolute = spec.size() > 2 && spec[1] == ':' && spec[2] == '\\';
  if (spec.size() <= kLongestSpec || !absolute) {
    search(spec);
    return true;
  }
  const std::string_view drive = spec.substr(0, 1);
  // The directory without its drive, so that the change takes up to 64
  // characters as a current directory does.
  std::string directory(slash <= 2 ? std::string_view("\\") : spec.substr(2, slash - 2));
  // The comparison with CurrentDirectory below is exact, so case matters.
  UpperCaseInPlace(directory);
  const char currentDrive = static_cast<char>(CurrentDrive());
  const std::string kept = CurrentDirectory(drive);
  ChangeDrive(drive);
  ChangeDirectory(directory);
  // Reading the directory back shows whether the change took effect; if not, the restoring below
  // still runs.
  const bool entered = CurrentDirectory(drive) == directory;
  if (entered) search(spec.substr(slash + 1));
  // kept carries no drive letter, so it goes back before the drive changes.
  ChangeDirectory(kept);
  ChangeDrive(std::string_view(&currentDrive, 1));
  return entered;
}
