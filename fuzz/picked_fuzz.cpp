// The records a batch's programs read from files that anyone who may write
// the program directory could have written: the record of the picked drawings
// with its fixed aliases, and the holder's record in the lock file. Whatever
// their bytes: a record read back is written the same again; fixed aliases
// leave every listing sorted with one name per entry, each name leading back
// to its own file inside the drive; the holder's record holds no control
// byte. In the input, "@" stands for the folder of the test's drive C:.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/drives/alias_pins.h"
#include "platform/drives/drive_map.h"
#include "platform/drives/picked_drawings.h"
#include "platform/host/directory_lock.h"
#include "tests/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TestDrives t;
  for (const char* name : {"A-101 Floor Plan.dwg", "A-101 Floor Plan 1354.dwg", "A-101~ZA.DWG", "Sheet 056.dwg"})
    t.Write('C', std::string("P/") + name, name);
  t.MakeFolder('C', "Projects 2026");
  std::string text = fuzz::Bytes(data, size);
  const std::string root = platform::EscapeField(platform::PinKey(t.Host('C').string()));
  for (std::size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += root.size()) text.replace(at, 1, root);

  if (const auto record = platform::ParsePickedDrawings(text)) {
    const auto again = platform::ParsePickedDrawings(platform::PickedDrawingsText(*record));
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->batchHash == record->batchHash);
    FUZZ_CHECK(again->drawings.size() == record->drawings.size());
    for (std::size_t i = 0; i < record->drawings.size(); ++i) {
      FUZZ_CHECK(again->drawings[i].drawing == record->drawings[i].drawing);
      FUZZ_CHECK(again->drawings[i].hostPath == record->drawings[i].hostPath);
    }
    FUZZ_CHECK(again->pins == record->pins);
  }

  t.drives.LoadFixedAliases(text);
  t.drives.FixAliases();
  for (const char* spec : {"C:\\P\\*.*", "C:\\*.*"}) {
    const auto search = t.drives.Find(spec, platform::kAttributeDirectory);
    FUZZ_CHECK(search);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < search->Count(); ++i) {
      const platform::DirEntry& entry = (*search)[i];
      names.push_back(entry.name);
      const std::string dosPath = std::string(spec).substr(0, std::string(spec).size() - 3) + entry.name;
      const auto resolved = t.drives.Resolve(dosPath);
      FUZZ_CHECK(resolved && resolved->exists);
      FUZZ_CHECK(resolved->hostName == entry.hostName);
      FUZZ_CHECK(resolved->HostPath().rfind(t.Host('C').string(), 0) == 0);
    }
    FUZZ_CHECK(std::is_sorted(names.begin(), names.end()));
    FUZZ_CHECK(std::adjacent_find(names.begin(), names.end()) == names.end());
  }

  if (const auto holder = platform::ParseLockRecord(fuzz::Bytes(data, size))) {
    for (const std::string* field : {&holder->program, &holder->user, &holder->since})
      for (const char c : *field) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    FUZZ_CHECK(holder->pid > 0);
  }
  return 0;
}
