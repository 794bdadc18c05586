#include "platform/interrupt_catcher.h"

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
    EXPECT_FALSE(catcher.Caught());
    ASSERT_EQ(raise(SIGINT), 0);  // would end the test program if obeyed
    EXPECT_TRUE(catcher.Caught());
    catcher.Clear();
    EXPECT_FALSE(catcher.Caught());
  }
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  {
    const platform::InterruptCatcher again;
    EXPECT_FALSE(again.Caught()) << "a new catcher starts without a mark";
  }
  sigaction(SIGINT, &old, nullptr);
}

}  // namespace
