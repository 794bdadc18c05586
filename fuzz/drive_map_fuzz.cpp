// The drive map's operations, in any order and on any paths, over a tree made
// to be awkward: case twins, a FIFO, symlinks that stay inside, leave the drive,
// loop or point at themselves, a folder nobody may enter, and directories whose
// paths come close to DOS's 64 characters. After every step: no host path the
// map gives lies outside its drive, every listed name is a DOS 8.3 name shown
// once and in order, nothing but regular files is opened, and no current
// directory is longer than 64 characters. At the end nothing outside the
// drives has changed.
//
// Input: one step a line, its first byte the operation and the rest its path;
// a rename's two paths are separated by a tab.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/drives/drive_map.h"
#include "tests/drives.h"

namespace {

namespace fs = std::filesystem;
using platform::DriveMap;

bool InsideDrive(const std::string& hostPath, const std::string& realRoot) {
  std::error_code error;
  const std::string real = fs::weakly_canonical(hostPath, error).string();
  if (error) return true;  // nothing there to reach
  return real == realRoot || real.rfind(realRoot + "/", 0) == 0;
}

bool DosName(std::string_view name) {
  static constexpr std::string_view kForbidden = ".\"/\\[]:|<>+=;,*?";
  const auto dot = name.find('.');
  const auto base = name.substr(0, dot);
  const auto extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  for (const auto part : {base, extension})
    for (const char c : part)
      if (c <= ' ' || c > '~' || (c >= 'a' && c <= 'z') || kForbidden.find(c) != std::string_view::npos) return false;
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3",
                                  "CLOCK$"})
    if (base == device) return false;
  return true;
}

// Every file below a host folder with its bytes, links as their targets.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const auto& path = it->path();
    if (it->is_symlink(error)) {
      contents[path.string()] = "-> " + fs::read_symlink(path, error).string();
    } else if (it->is_regular_file(error)) {
      contents[path.string()] = TestDrives::ReadHost(path);
    } else {
      contents[path.string()] = "<other>";
    }
  }
  return contents;
}

struct NastyTree {
  TestDrives t;
  std::string realRoot[2];

  NastyTree() {
    const std::string outside = (t.Root() / "OUT").string();
    fs::create_directories(outside);
    {
      std::ofstream secret(outside + "/SECRET.DWG");
      secret << "secret";
    }
    t.Write('C', "DWG/part1.dwg", "lower");
    t.Write('C', "DWG/PART1.DWG", "upper");
    t.Write('C', "DWG/Part1.Dwg", "mixed");
    t.Write('C', "DWG/long name.dwg", "long");
    t.Write('C', "DWG/.hidden", "hidden");
    t.Write('C', "DWG/a.b.c", "dots");
    t.Write('C', "DWG/nul.dwg", "device");
    t.Write('C', "DWG/\xC3\xA9.DWG", "accent");
    t.Write('C', "DWG/READONLY.DWG", "kept");
    fs::permissions(t.Host('C', "DWG/READONLY.DWG"), fs::perms::owner_write, fs::perm_options::remove);
    t.MakeFolder('C', "twin");
    t.MakeFolder('C', "TWIN");
    mkfifo(t.Host('C', "DWG/PIPE.DAT").c_str(), 0644);
    const auto link = [&](const std::string& target, std::string_view at) {
      std::error_code ignored;
      fs::create_symlink(target, t.Host('C', at), ignored);
    };
    link("PART1.DWG", "DWG/IN.DWG");
    link("../TAMLIN", "DWG/INSIDE");
    link(t.Host('C', "TAMLIN").string(), "DWG/ABS");
    link(outside + "/SECRET.DWG", "DWG/OUT.DWG");
    link(outside, "DWG/OUTDIR");
    link("../..", "DWG/UP");
    link("..", "DWG/PARENT");
    link("SELF", "DWG/SELF");
    link("LOOPB", "DWG/LOOPA");
    link("LOOPA", "DWG/LOOPB");
    link("MISSING", "DWG/BROKEN");
    t.Write('C', "LOCKED/FILE.DWG", "locked");
    t.MakeFolder('C', "LOCKED/INNER");
    fs::permissions(t.Host('C', "LOCKED"), fs::perms::none);
    // \AAAAAAAA\..\FFFFFFFF is 54 characters; GGGGGG.X brings it to 63.
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
    t.MakeFolder('C', deep + "/GGGGGG.X/Y");
    t.MakeFolder('C', deep + "/GGGGGGG.XY");
    t.Write('C', deep + "/GGGGGG.X/DEEP.DWG", "deep");
    t.Write('D', "WORK/PLAN.DWG", "plan");
    for (int i = 0; i < 2; ++i) realRoot[i] = fs::canonical(t.Host("CD"[i])).string();
  }

  const std::string& RealRoot(char drive) const { return realRoot[drive == 'D' ? 1 : 0]; }
};

void CheckState(const NastyTree& tree) {
  for (char drive : {'C', 'D'}) {
    const auto current = tree.t.drives.CurrentDirectory(drive);
    FUZZ_CHECK(current && !current->empty() && current->front() == '\\');
    FUZZ_CHECK(current->size() <= platform::kMaxDirectoryLength);
    FUZZ_CHECK(InsideDrive(tree.t.drives.CurrentHostDirectory(drive), tree.RealRoot(drive)));
  }
}

void CheckSearch(const NastyTree& tree, const platform::Search& search) {
  std::string previous;
  for (std::size_t i = 0; i < search.Count(); ++i) {
    const auto& entry = search[i];
    FUZZ_CHECK(DosName(entry.name));
    FUZZ_CHECK(i == 0 || previous < entry.name);
    previous = entry.name;
    FUZZ_CHECK(InsideDrive(search.HostPath(i), tree.RealRoot(search.Drive())));
    if (const auto details = search.Details(i)) {
      if (entry.directory) {
        FUZZ_CHECK(details->attribute == platform::kAttributeDirectory);
      } else {
        FUZZ_CHECK((details->attribute & ~platform::kAttributeReadOnly) == platform::kAttributeArchive);
      }
    }
    struct stat st {};
    FUZZ_CHECK(lstat(search.HostPath(i).c_str(), &st) != 0 || !S_ISFIFO(st.st_mode));
  }
}

void Step(NastyTree& tree, char operation, const std::string& path, const std::string& second) {
  DriveMap& drives = tree.t.drives;
  switch (operation % 12) {
    case 0:
      drives.ChangeDirectory(path);
      break;
    case 1:
      if (!path.empty()) drives.SetCurrentDrive(path[0]);
      break;
    case 2:
    case 3:
      if (const auto search = drives.Find(path, operation % 12 == 2 ? platform::kAttributeDirectory : 0x16))
        CheckSearch(tree, *search);
      break;
    case 4:
      if (const auto resolved = drives.Resolve(path)) {
        FUZZ_CHECK(resolved->drive == 'C' || resolved->drive == 'D');
        // A new file's place may hold an invisible entry; what is there is reached only when visible.
        if (resolved->exists) FUZZ_CHECK(InsideDrive(resolved->HostPath(), tree.RealRoot(resolved->drive)));
        if (!resolved->dosName.empty()) FUZZ_CHECK(DosName(resolved->dosName) || resolved->device);
      }
      break;
    case 5:
    case 6:
    case 7:
    case 8: {
      static constexpr DriveMap::OpenMode kModes[] = {DriveMap::OpenMode::Read, DriveMap::OpenMode::Replace,
                                                      DriveMap::OpenMode::Append, DriveMap::OpenMode::CreateNew};
      const auto mode = kModes[operation % 12 - 5];
      platform::HostFile file = drives.Open(path, mode);
      if (file.IsOpen()) {
        FUZZ_CHECK(file.IsRegularFile());
        if (mode != DriveMap::OpenMode::Read) FUZZ_CHECK(file.Write("written"));
      }
      break;
    }
    case 9:
      drives.Delete(path);
      break;
    case 10:
      if (operation & 0x10) {
        drives.MakeDirectory(path);
      } else {
        drives.RemoveDirectory(path);
      }
      break;
    case 11:
      drives.Rename(path, second, (operation & 0x10) != 0);
      break;
  }
  CheckState(tree);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = fuzz::Bytes(data, size);
  NastyTree tree;
  const auto outside = Contents(tree.t.Root() / "OUT");
  const auto printer = tree.t.Printed();
  std::size_t at = 0;
  for (int steps = 0; at < input.size() && steps < 64; ++steps) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    const std::string rest = line.substr(1);
    const auto tab = rest.find('\t');
    Step(tree, line[0], rest.substr(0, tab), tab == std::string::npos ? std::string() : rest.substr(tab + 1));
  }
  FUZZ_CHECK(Contents(tree.t.Root() / "OUT") == outside);
  FUZZ_CHECK(tree.t.Printed() == printer);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(tree.t.Root(), error)) {
    const auto name = entry.path().filename().string();
    FUZZ_CHECK(name == "C" || name == "D" || name == "OUT" || name == "LPT1.PRN");
  }
  return 0;
}
