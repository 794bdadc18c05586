/*
 * Checks DosView against host folders set up for each test: finding a DOS name in a plain host
 * directory, reading and writing whole files by DOS path, and discarding output sent to NUL.
 * Operations go in through DOS names, and results are mostly checked on the host side through
 * TestDrives, so a wrong spelling or a stray file shows up.
 */
#include "prompt/dos_view.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/drives.h"

namespace {

using prompt::DosView;

TEST(DosView, FilesInAHostDirectoryAreFoundAsDosSeesThem) {
  struct Case {
    std::vector<const char*> hostNames;
    const char* dosName;
    const char* found;  // empty: none
  };
  // Among host names that differ only in case, the first in byte order wins: 'T' sorts before 't',
  // so TaB1.scr beats tab1.scr. Cutting long-name.scr to LONG-NAM.SCR is not enough to find it.
  const Case cases[] = {
      {{"tab1.scr"}, "TaB1.scr", "tab1.scr"},
      {{"tab1.scr", "TAB1.SCR"}, "tab1.scr", "TAB1.SCR"},
      {{"tab1.scr", "TaB1.scr"}, "TAB1.SCR", "TaB1.scr"},
      {{"long-name.scr"}, "LONG-NAM.SCR", ""},
      {{"other.scr"}, "TAB1.SCR", ""},
  };
  for (const auto& c : cases) {
    TestDrives t;
    for (const char* name : c.hostNames) t.Write('D', name, name);
    const auto found = DosView::FileInHostDirectory(t.Host('D').string(), c.dosName);
    if (!*c.found) {
      EXPECT_FALSE(found) << c.dosName;
      continue;
    }
    ASSERT_TRUE(found) << c.dosName;
    EXPECT_EQ(*found, t.Host('D', c.found).string());
  }
  TestDrives t;
  t.MakeFolder('D', "TAB1.SCR");
  EXPECT_FALSE(DosView::FileInHostDirectory(t.Host('D').string(), "TAB1.SCR")) << "a directory is no file";
  EXPECT_FALSE(DosView::FileInHostDirectory(t.Host('D', "missing").string(), "TAB1.SCR"));
}

TEST(DosView, WholeFilesByDosName) {
  TestDrives t;
  DosView dos(t.drives);
  EXPECT_TRUE(dos.WriteFile("C:\\TAMLIN\\Plan.prp", "record\r\n"));
  EXPECT_EQ(t.Read('C', "TAMLIN/Plan.prp"), "record\r\n");
  EXPECT_EQ(dos.ReadFile("c:\\tamlin\\PLAN.PRP"), "record\r\n");
  // Only the case differs, so this must reach Plan.prp. Five bytes replace eight; without emptying
  // the file first it would read "againd\r\n".
  EXPECT_TRUE(dos.WriteFile("C:\\TAMLIN\\PLAN.PRP", "again"));
  EXPECT_EQ(t.Read('C', "TAMLIN/Plan.prp"), "again") << "the existing file, emptied first";
  EXPECT_FALSE(dos.ReadFile("C:\\TAMLIN\\NONE.PRP"));
  EXPECT_FALSE(dos.ReadFile("C:\\TAMLIN"));
  EXPECT_FALSE(dos.WriteFile("C:\\NOSUCH\\PLAN.PRP", "x"));
  t.Write('C', "RO.PRP", "keep");
  chmod(t.Host('C', "RO.PRP").c_str(), 0444);
  // The refusal has to come before the file is emptied, or "keep" would be lost although the call
  // reports failure.
  EXPECT_FALSE(dos.WriteFile("C:\\RO.PRP", "x"));
  EXPECT_EQ(t.Read('C', "RO.PRP"), "keep");
}

TEST(DosView, OutputToNulGoesNowhere) {
  TestDrives t;
  DosView dos(t.drives);
  // NUL counts as the device even behind a directory and with an extension.
  for (const char* name : {"NUL", "C:\\TAMLIN\\nul.txt"}) {
    platform::HostFile sink = dos.CreateForWriting(name, false);
    ASSERT_TRUE(sink.IsOpen()) << name;
    EXPECT_TRUE(sink.Write("listing")) << name;
  }
  EXPECT_FALSE(dos.CreateForWriting("PRN", false).IsOpen()) << "no other device";
  EXPECT_FALSE(dos.CreateForWriting("C:\\TAMLIN", false).IsOpen()) << "no directory";
  // Zero entries prove that nul.txt was not created as an ordinary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.Host('C', "TAMLIN")),
                          std::filesystem::directory_iterator()),
            0);
}

}  // namespace
