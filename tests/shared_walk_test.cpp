#include "platform/drives/shared_walk.h"

#include <gtest/gtest.h>

namespace {

using platform::ThreadGovernor;

constexpr std::int64_t kNsPerDirectory = 4000;

// The walk's counts as they grow: searched directories and the processor
// time they took, at cost nanoseconds a directory from here on.
struct Counts {
  long searched = 0;
  std::int64_t processorNs = 0;
  void Walk(long directories, double cost) {
    searched += directories;
    processorNs += static_cast<std::int64_t>(cost * static_cast<double>(directories));
  }
};

// Alone for the first 512 directories, then one more thread for each window
// of 1024 in which a directory cost no more than half again the cheapest.
TEST(ThreadGovernor, AddsAThreadAWindowWhileADirectoryCostsNoMore) {
  ThreadGovernor governor(8);
  Counts counts;
  counts.Walk(500, kNsPerDirectory);
  EXPECT_FALSE(governor.OneMore(counts.searched, counts.processorNs, 1));
  counts.Walk(20, kNsPerDirectory);
  EXPECT_TRUE(governor.OneMore(counts.searched, counts.processorNs, 1));
  counts.Walk(1000, kNsPerDirectory * 1.1);
  EXPECT_FALSE(governor.OneMore(counts.searched, counts.processorNs, 2)) << "the window is not full";
  counts.Walk(30, kNsPerDirectory * 1.1);
  EXPECT_TRUE(governor.OneMore(counts.searched, counts.processorNs, 2));
  counts.Walk(1100, kNsPerDirectory * 0.9);  // cheaper: the new mark
  EXPECT_TRUE(governor.OneMore(counts.searched, counts.processorNs, 3));
  counts.Walk(1100, kNsPerDirectory * 0.9 * 1.4);
  EXPECT_TRUE(governor.OneMore(counts.searched, counts.processorNs, 4));
  EXPECT_FALSE(governor.Settled());
}

// Threads that wait on each other make each directory dearer: from the first
// such window on, none is added, however cheap the walk gets again.
TEST(ThreadGovernor, StopsAddingOnceThreadsWaitOnEachOther) {
  ThreadGovernor governor(8);
  Counts counts;
  counts.Walk(512, kNsPerDirectory);
  ASSERT_TRUE(governor.OneMore(counts.searched, counts.processorNs, 1));
  counts.Walk(1024, kNsPerDirectory * 1.6);
  EXPECT_FALSE(governor.OneMore(counts.searched, counts.processorNs, 2));
  EXPECT_TRUE(governor.Settled());
  for (int window = 0; window < 5; ++window) {
    counts.Walk(1024, kNsPerDirectory * 0.5);
    EXPECT_FALSE(governor.OneMore(counts.searched, counts.processorNs, 2));
  }
}

TEST(ThreadGovernor, NeverGoesPastTheMostThreadsAndOneMeansAlone) {
  ThreadGovernor two(2);
  Counts counts;
  counts.Walk(512, kNsPerDirectory);
  EXPECT_TRUE(two.OneMore(counts.searched, counts.processorNs, 1));
  counts.Walk(4096, kNsPerDirectory);
  EXPECT_FALSE(two.OneMore(counts.searched, counts.processorNs, 2));
  EXPECT_TRUE(two.Settled());
  ThreadGovernor one(1);
  EXPECT_FALSE(one.OneMore(100000, 100000 * kNsPerDirectory, 1));
}

}  // namespace
