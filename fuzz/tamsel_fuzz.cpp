// Tamsel on any FILE.DAT: with five lines or more the printer gets the stamp of
// lines 3 and 5 and the status is 0; with fewer nothing is printed, the status
// is 1 and the incomplete listing is reported.
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "services/disk.h"
#include "services/timer.h"
#include "stamp/tamsel.h"
#include "tests/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = fuzz::Bytes(data, size);
  TestDrives t;
  ChangeDirectory("C:\\TAMLIN");
  t.Write('C', "TAMLIN/FILE.DAT", bytes);
  std::string reported;
  TamselHost host;
  host.screen = false;
  host.report = [&](std::string_view text) { reported += text; };
  // The fake clock stands still unless the program waits, and Tamsel does not.
  const std::string date = DateText();
  const std::string time = StampTimeText(SecondsSinceMidnight());

  const int status = Tamsel("", host);
  const auto lines = fuzz::TextLines(bytes);
  if (lines.size() < 5) {
    FUZZ_CHECK(status == 1);
    FUZZ_CHECK(t.Printed().empty());
    FUZZ_CHECK(reported.find("incomplete") != std::string::npos);
    return 0;
  }
  FUZZ_CHECK(status == 0);
  FUZZ_CHECK(reported.empty());
  FUZZ_CHECK(t.Printed() == StampBytes(date, time, StampFileData(lines[2], lines[4])));
  // The listing is read, never changed.
  FUZZ_CHECK(t.Read('C', "TAMLIN/FILE.DAT") == bytes);
  return 0;
}
