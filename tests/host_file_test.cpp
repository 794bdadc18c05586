/*
 * Runs HostFile and ReadWholeFile against real files, a folder and a FIFO in a scratch folder. The
 * tests pin down how results are told apart: a count for bytes read, 0 at the end, -1 or an empty
 * result for failure. A file's own position moves with Read and ReadAll, but not with ReadAt.
 */
#include "platform/host/host_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::HostFile;

using HostFileTest = ScratchFolderTest;

TEST_F(HostFileTest, ReadsFromTheStartOrFromAnOffset) {
  std::ofstream(dir / "a.txt", std::ios::binary) << "0123456789";
  HostFile file = HostFile::OpenForReading((dir / "a.txt").string());
  ASSERT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.IsRegularFile());
  char bytes[4];
  ASSERT_EQ(file.ReadAt(6, bytes, sizeof bytes), 4);
  EXPECT_EQ(std::string(bytes, 4), "6789");
  ASSERT_EQ(file.Read(bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "012") << "a read at an offset leaves the position";
  // ReadAll goes on from position 3, where Read stopped, and leaves the position at the end.
  EXPECT_EQ(file.ReadAll(), "3456789");
  EXPECT_EQ(file.Read(bytes, sizeof bytes), 0);
  EXPECT_EQ(file.ReadAt(10, bytes, sizeof bytes), 0);
}

TEST_F(HostFileTest, WhatIsNoRegularFile) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  HostFile fifo = HostFile::OpenForReading((dir / "fifo").string());  // does not wait for a writer
  ASSERT_TRUE(fifo.IsOpen());
  EXPECT_FALSE(fifo.IsRegularFile());
  EXPECT_FALSE(HostFile::OpenForReading(dir.string()).IsRegularFile());
  HostFile missing = HostFile::OpenForReading((dir / "missing").string());
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_FALSE(missing.IsRegularFile());
  char byte;
  // -1 keeps a file that never opened apart from one at its end, which gives 0.
  EXPECT_EQ(missing.Read(&byte, 1), -1);
  EXPECT_FALSE(missing.ReadAll());
  EXPECT_FALSE(missing.Write("x"));
}

// A whole file in one call: nothing, with the reason in errno, for what is
// missing or no file; a FIFO in a file's place does not hold it up.
TEST_F(HostFileTest, AWholeFileOrWhyNot) {
  // The different tail shows that a file of 100,003 bytes arrives complete and in order.
  std::ofstream(dir / "a.txt", std::ios::binary) << std::string(100'000, 'a') << "end";
  EXPECT_EQ(platform::ReadWholeFile((dir / "a.txt").string()), std::string(100'000, 'a') + "end");
  EXPECT_FALSE(platform::ReadWholeFile((dir / "missing").string()));
  // errno is checked straight after the call, before another call can change it.
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(platform::ReadWholeFile(dir.string()));
  EXPECT_EQ(errno, EISDIR);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  EXPECT_EQ(platform::ReadWholeFile((dir / "fifo").string()), "") << "no writer: its end at once";
}

TEST_F(HostFileTest, TheDiscardTakesEverything) {
  HostFile sink = HostFile::Discard();
  ASSERT_TRUE(sink.IsOpen());
  // One Write of 1 MiB has to be taken whole.
  EXPECT_TRUE(sink.Write(std::string(1 << 20, 'x')));
  EXPECT_TRUE(sink.Close());
  EXPECT_FALSE(sink.IsOpen());
}

}  // namespace
