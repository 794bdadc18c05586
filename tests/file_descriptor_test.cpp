#include "platform/host/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::FileDescriptor;
using platform::WriteAll;

// The answer holds only until something opens a descriptor again, as the kernel reuses the lowest
// free number.
bool StillOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosedOnceByWhoeverOwnsItLast) {
  FileDescriptor readEnd;
  FileDescriptor writeEnd;
  ASSERT_TRUE(platform::MakePipe(readEnd, writeEnd));
  const int a = readEnd.Get();
  const int b = writeEnd.Get();
  EXPECT_NE(fcntl(a, F_GETFD) & FD_CLOEXEC, 0);
  {
    FileDescriptor moved(std::move(readEnd));
    EXPECT_FALSE(readEnd.IsOpen());
    EXPECT_EQ(moved.Get(), a);
  }
  EXPECT_FALSE(StillOpen(a)) << "the last owner closed it";
  FileDescriptor other(dup(b));
  const int c = other.Get();
  other = std::move(writeEnd);  // the descriptor it held is closed first
  EXPECT_FALSE(StillOpen(c));
  EXPECT_TRUE(StillOpen(b));
  const int given = other.Release();
  EXPECT_FALSE(other.IsOpen());
  EXPECT_TRUE(StillOpen(given)) << "released, not closed";
  EXPECT_TRUE(FileDescriptor(given).Close());
  EXPECT_FALSE(StillOpen(given));
  EXPECT_TRUE(FileDescriptor().Close()) << "nothing to close";
}

// A pipe of which the writing end does not block: every write takes at most
// what fits, the rest waits for the reader.
struct NonBlockingPipe {
  FileDescriptor readEnd;
  FileDescriptor writeEnd;
  NonBlockingPipe() {
    EXPECT_TRUE(platform::MakePipe(readEnd, writeEnd, true));
    // The reader has to wait on an empty pipe; without blocking, read would return -1 there and
    // end the reader's loop early.
    fcntl(readEnd.Get(), F_SETFL, fcntl(readEnd.Get(), F_GETFL) & ~O_NONBLOCK);
  }
};

// Descriptors given to a batch stay open until it holds its count, then go
// together; the rest go with the batch, so none is lost on any way out.
TEST(DescriptorBatch, ClosesWhatItHoldsInRunsAndTheRestWhenItGoes) {
  std::vector<int> first;
  std::vector<int> rest;
  {
    platform::DescriptorBatch batch(4);
    for (int i = 0; i < 3; ++i) {
      FileDescriptor fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
      ASSERT_TRUE(fd.IsOpen());
      first.push_back(fd.Get());
      batch.Add(std::move(fd));
      EXPECT_FALSE(fd.IsOpen());
    }
    batch.Add(FileDescriptor());  // nothing to hold
    EXPECT_EQ(batch.Held(), 3u);
    for (int fd : first) EXPECT_TRUE(StillOpen(fd)) << fd;
    FileDescriptor fourth(open("/dev/null", O_RDONLY | O_CLOEXEC));
    first.push_back(fourth.Get());
    batch.Add(std::move(fourth));
    EXPECT_EQ(batch.Held(), 0u);
    for (int fd : first) EXPECT_FALSE(StillOpen(fd)) << fd;
    for (int i = 0; i < 2; ++i) {
      FileDescriptor fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
      rest.push_back(fd.Get());
      batch.Add(std::move(fd));
    }
    for (int fd : rest) EXPECT_TRUE(StillOpen(fd)) << fd;
  }
  for (int fd : rest) EXPECT_FALSE(StillOpen(fd)) << fd;
}

TEST(WriteAll, WaitsForAFullPipeAndWritesEverything) {
  NonBlockingPipe pipe;
  std::string bytes(1 << 20, '\0');
  // 7 and 256 share no factor, so the pattern 0, 7, 14 runs through every byte value before it
  // repeats.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::string received;
  std::thread reader([&] {
    char chunk[4096];
    for (ssize_t got; (got = read(pipe.readEnd.Get(), chunk, sizeof chunk)) > 0;) received.append(chunk, got);
  });
  const bool written = WriteAll(pipe.writeEnd.Get(), bytes, 60000);
  // Gives the reader its end of file; with this end open, join would wait for ever.
  pipe.writeEnd.Close();
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_TRUE(received == bytes) << received.size() << " bytes received";
}

TEST(WriteAll, GivesUpOnADescriptorThatTakesNothing) {
  NonBlockingPipe pipe;
  const std::string bytes(1 << 20, 'x');
  EXPECT_FALSE(WriteAll(pipe.writeEnd.Get(), bytes, 0));
  EXPECT_EQ(errno, EAGAIN);
  // What fitted went in whole before it gave up.
  char chunk[4096];
  const ssize_t got = read(pipe.readEnd.Get(), chunk, sizeof chunk);
  EXPECT_EQ(got, static_cast<ssize_t>(sizeof chunk));
  EXPECT_EQ(std::string(chunk, sizeof chunk), bytes.substr(0, sizeof chunk));
  EXPECT_FALSE(WriteAll(-1, "x"));
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
