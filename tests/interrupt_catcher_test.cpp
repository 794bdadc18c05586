#include "platform/host/interrupt_catcher.h"

#include <signal.h>

#include <gtest/gtest.h>

namespace {

TEST(InterruptCatcher, CtrlCIsNotedInsteadOfObeyedAndTheOldWayComesBack) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old {};
  ASSERT_EQ(sigaction(SIGINT, &ignore, &old), 0);
  {
    platform::InterruptCatcher catcher;
    EXPECT_EQ(catcher.Signal(), 0);
    ASSERT_EQ(raise(SIGINT), 0);  // would end the test program if obeyed
    EXPECT_EQ(catcher.Signal(), SIGINT);
    catcher.Clear();
    EXPECT_EQ(catcher.Signal(), 0);
  }
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  {
    const platform::InterruptCatcher again;
    EXPECT_EQ(again.Signal(), 0) << "a new catcher starts without a mark";
  }
  sigaction(SIGINT, &old, nullptr);
}

// A hang-up or SIGTERM is noted too, before any Ctrl+C and past Clear(): the
// program is to end once it has stopped cleanly. One ignored before the
// catcher (nohup) stays ignored.
TEST(InterruptCatcher, AHangUpOrTerminationIsNotedAndStays) {
  for (const int signal : {SIGHUP, SIGTERM}) {
    struct sigaction old {};
    ASSERT_EQ(sigaction(signal, nullptr, &old), 0);
    {
      platform::InterruptCatcher catcher;
      ASSERT_EQ(raise(SIGINT), 0);
      ASSERT_EQ(raise(signal), 0);  // would end the test program if obeyed
      EXPECT_EQ(catcher.Signal(), signal);
      ASSERT_EQ(raise(signal == SIGHUP ? SIGTERM : SIGHUP), 0);
      catcher.Clear();
      EXPECT_EQ(catcher.Signal(), signal) << "the first stays";
    }
    struct sigaction now {};
    ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, old.sa_handler) << signal;

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(signal, &ignore, nullptr), 0);
    {
      const platform::InterruptCatcher catcher;
      ASSERT_EQ(raise(signal), 0);
      EXPECT_EQ(catcher.Signal(), 0) << signal;
    }
    sigaction(signal, &old, nullptr);
  }
}

}  // namespace
