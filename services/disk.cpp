/*
 * Answers questions about drives, directories, files and the printer, mostly by passing them to
 * the drive map and printer port held in the machine state. Both pointers are fetched anew on each
 * call and may be null, which gives the empty result. The count and list functions for files and
 * subdirectories search through FindFiles or FindDirectories, which check the length of the
 * specification first. Counting and listing are separate searches, so an array sized from a count
 * may not fit the later list if the disk changed in between.
 */
#include "services/disk.h"

#include "platform/drives/dos_names.h"
#include "platform/drives/drive_map.h"
#include "platform/drives/drive_walker.h"
#include "platform/host/cp437.h"
#include "platform/host/printer_port.h"
#include "services/machine_state.h"

namespace {

platform::DriveMap* Drives() { return Machine().host.drives; }

// Only the first character counts, so "c:" gives 'C'. The '\0' for an empty text names no drive;
// callers test for empty themselves where it has a meaning of its own.
char DriveLetter(std::string_view drive) {
  return drive.empty() ? '\0' : platform::DosUpper(drive[0]);
}

bool SpecUsable(std::string_view spec) { return !spec.empty() && spec.size() <= 64; }

// The 12-character name field of a directory entry.
std::string NameField(const std::string& name) {
  // Cuts a longer name and pads a shorter one: "A.DWG" has 5 characters and gets 7 blanks. Callers
  // rely on the length being exactly 12.
  std::string field = name.substr(0, 12);
  field.resize(12, ' ');
  return field;
}

// Saturates at the largest signed 16-bit value: 40000 matches are reported as 32767.
int Clamp16(std::size_t n) { return n > 32767 ? 32767 : static_cast<int>(n); }

// Everything of the class "files": normal, read-only, hidden, system and
// archive entries, no directories.
constexpr std::uint8_t kFilesMask = platform::kAttributeHidden | platform::kAttributeSystem;

std::optional<platform::Search> FindFiles(std::string_view spec) {
  auto* drives = Drives();
  if (!drives || !SpecUsable(spec)) return std::nullopt;
  return drives->Find(spec, kFilesMask);
}

// Entries whose attribute is exactly "directory" and whose name does not begin
// with a period.
std::vector<std::size_t> Subdirectories(const platform::Search& search) {
  // The results are indexes into this search, not names, so they mean something only together with
  // the same Search object. They keep its order.
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < search.Count(); ++i)
    if (search[i].directory && search[i].name[0] != '.') found.push_back(i);
  return found;
}

// The attribute lets directories into the result but does not keep plain files out; callers pass
// the search through Subdirectories for that.
std::optional<platform::Search> FindDirectories(std::string_view spec) {
  auto* drives = Drives();
  if (!drives || !SpecUsable(spec)) return std::nullopt;
  return drives->Find(spec, platform::kAttributeDirectory);
}

}  // namespace

int CurrentDrive() {
  auto* drives = Drives();
  return drives ? drives->CurrentDrive() : 0;
}

void ChangeDrive(std::string_view drive) {
  auto* drives = Drives();
  if (drives && !drive.empty()) drives->SetCurrentDrive(DriveLetter(drive));
}

bool DriveExists(std::string_view drive) {
  auto* drives = Drives();
  return drives && !drive.empty() && drives->HasDrive(DriveLetter(drive));
}

bool DriveWritable(std::string_view drive) {
  auto* drives = Drives();
  if (!drives) return false;
  if (!drive.empty() && !drives->HasDrive(DriveLetter(drive))) return false;
  // No backslash follows the colon, so "A:LIKE-WOW.MAN" lands in that drive's current directory.
  // An empty drive leaves the bare name, which goes to the current drive.
  std::string path = drive.empty() ? std::string() : std::string(1, drive[0]) + ":";
  path += "LIKE-WOW.MAN";
  // CreateNew is essential: any mode that opened an existing file would let the Delete below
  // remove a file that this function did not make.
  platform::HostFile test = drives->Open(path, platform::DriveMap::OpenMode::CreateNew);
  if (!test.IsOpen()) return false;
  test.Close();
  drives->Delete(path);
  return true;
}

std::string CurrentDirectory(std::string_view drive) {
  auto* drives = Drives();
  if (!drives) return {};
  // The drive map gives the current drive as a character code (67 for C), so it needs only
  // narrowing, while a caller's letter may be lower case.
  const char letter = drive.empty() ? static_cast<char>(drives->CurrentDrive()) : DriveLetter(drive);
  // The kept text, as DOS gives it, without touching the disk.
  auto directory = drives->CurrentDirectory(letter);
  return directory ? *directory : std::string();
}

void ChangeDirectory(std::string_view path) {
  auto* drives = Drives();
  if (drives && !path.empty() && path.size() <= 64) drives->ChangeDirectory(path);
}

std::string ProgramPathName() {
  auto* drives = Drives();
  return drives ? drives->ProgramPathName() : std::string();
}

int DosVersion() { return 330; }

bool FileExists(std::string_view spec) {
  auto search = FindFiles(spec);
  return search && !search->Empty();
}

int CountFiles(std::string_view spec) {
  auto search = FindFiles(spec);
  return search ? Clamp16(search->Count()) : 0;
}

void ReadFileNames(std::span<std::string> names) {
  if (names.empty()) return;
  auto search = FindFiles(names[0]);
  if (!search) return;
  // Results are shifted by one, because names[0] holds the specification: match 0 goes to
  // names[1]. An array of one element therefore receives nothing.
  for (std::size_t i = 0; i < search->Count() && i + 1 < names.size(); ++i) {
    auto& element = names[i + 1];
    // Replacing 12 characters in a shorter element would lengthen it. Stopping here keeps each
    // element's length, and text after the 12th character stays.
    if (element.size() < 12) return;
    element.replace(0, 12, NameField((*search)[i].name));
  }
}

int CountSubdirectories(std::string_view spec) {
  auto search = FindDirectories(spec);
  return search ? Clamp16(Subdirectories(*search).size()) : 0;
}

void ReadSubdirectoryNames(std::string_view spec, std::span<std::string> buffer) {
  auto search = FindDirectories(spec);
  if (!search) return;
  std::size_t k = 0;
  for (auto i : Subdirectories(*search)) {
    if (k >= buffer.size()) return;
    auto field = NameField((*search)[i].name);
    // A longer element keeps its tail after the 12th character; any other, even an empty one,
    // becomes exactly 12 characters long. Unlike in ReadFileNames, a short element does not stop
    // the listing.
    if (buffer[k].size() > 12) {
      buffer[k].replace(0, 12, field);
    } else {
      buffer[k] = field;
    }
    ++k;
  }
}

void GetFileInfo(std::string_view spec, FileInfoRecord& record) {
  auto* drives = Drives();
  if (!SpecUsable(spec)) return;
  // Stays empty when there is no drive map, so that case runs on to year = 0, whereas an unusable
  // specification has already returned with the record untouched.
  std::optional<platform::Search> search;
  if (drives)
    search = drives->Find(spec, platform::kAttributeHidden | platform::kAttributeSystem | platform::kAttributeDirectory);
  if (search) {
    for (std::size_t i = 0; i < search->Count(); ++i) {
      auto details = search->Details(i);
      // An entry whose details cannot be had is passed over, and the next match gets its chance to
      // fill the record.
      if (!details) continue;
      const platform::FatStamp& stamp = details->stamp;
      record.year = static_cast<std::int16_t>(stamp.Year());
      record.month = static_cast<std::int16_t>(stamp.Month());
      record.day = static_cast<std::int16_t>(stamp.Day());
      record.hour = static_cast<std::int16_t>(stamp.Hour());
      record.minute = static_cast<std::int16_t>(stamp.Minute());
      record.second = static_cast<std::int16_t>(stamp.Second());
      // The size is split into two 16-bit halves that must be joined as unsigned values. For
      // 100000 bytes the low half is 34464, stored as -31072, and the high half is 1.
      record.sizeLow = static_cast<std::int16_t>(details->size & 0xFFFF);
      record.sizeHigh = static_cast<std::int16_t>(details->size >> 16);
      record.attribute = details->attribute;
      return;
    }
  }
  // The other fields keep whatever the caller had in them, so the year must be tested before they
  // are used.
  record.year = 0;
}

std::optional<std::vector<std::string>> FindDirectoriesWithFiles(std::string_view pattern,
                                                                 const std::function<void(long)>& progress,
                                                                 PassedOverPaths* passedOver) {
  auto* drives = Drives();
  if (!drives || !platform::ValidPattern(pattern)) return std::nullopt;
  platform::WalkOptions options;
  options.threads = platform::WalkThreads();
  options.progress = progress;
  // The walk reports into this local record, which must outlive the call because options holds its
  // address. Its contents are then added to the caller's, so one PassedOverPaths can gather
  // several walks.
  platform::PassedOver passed;
  options.passedOver = &passed;
  auto found = platform::FindDirectoriesWithFiles(*drives, drives->CurrentDrive(), pattern, options);
  if (passedOver) {
    const auto add = [](std::vector<std::string>& into, const std::vector<std::string>& from) {
      into.insert(into.end(), from.begin(), from.end());
    };
    passedOver->unreadable += passed.unreadable;
    passedOver->tooDeep += passed.tooDeep;
    passedOver->unnamed += passed.unnamed;
    add(passedOver->unreadablePaths, passed.unreadablePaths);
    add(passedOver->tooDeepPaths, passed.tooDeepPaths);
    add(passedOver->unnamedPaths, passed.unnamedPaths);
  }
  return found;
}

bool ValidFileName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  // Tells whether the current path component already has its period. A backslash clears it, so
  // "A.B\C.D" passes while "A.B.C" fails at the second period.
  bool periodInComponent = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // As unsigned, characters from 128 up pass the test below; as signed char they would be
    // negative and be refused.
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 33) return false;
    switch (c) {
      case '"': case '/': case '[': case ']': case '*': case '?': case '|': case '<': case '>':
      case '+': case '=': case ';': case ',':
        return false;
      case ':': {
        // Any position but the second yields '\0', which fails the letter test. So "C:PLAN"
        // passes, and "AB:C" does not.
        const char before = i == 1 ? name[0] : '\0';
        if (!((before >= 'A' && before <= 'Z') || (before >= 'a' && before <= 'z'))) return false;
        break;
      }
      case '.':
        if (i == 0 || name[i - 1] == '\\' || name[i - 1] == ':' || periodInComponent) return false;
        periodInComponent = true;
        break;
      case '\\':
        if (i > 0 && name[i - 1] == '\\') return false;
        periodInComponent = false;
        break;
      default:
        break;
    }
  }
  const char last = name.back();
  // Refuses texts that name only a drive or a directory, such as "C:" or "\".
  return last != ':' && last != '\\';
}

bool IsDeviceName(std::string_view name) { return platform::IsDeviceName(name); }

bool PrinterTimedOut() {
  const auto* port = Machine().host.printer;
  return port && port->TimedOut();
}

std::string PrinterProblem() {
  auto* port = Machine().host.printer;
  return port ? platform::Cp437FromUtf8(port->Problem()) : std::string();
}

bool PrinterReady(int printer) {
  auto* port = Machine().host.printer;
  if (!port || printer != 1) return false;
  // The probes send real characters, so this is not a silent query: a ready printer receives a
  // blank and then a backspace on each call.
  if (!platform::PrinterStatusReady(port->ProbeCharacter(' '))) return false;
  return platform::PrinterStatusReady(port->ProbeCharacter('\b'));
}
