// Handing the devices to the services and taking them away again.
#include "services/machine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

#include "services/keyboard.h"
#include "tests/headless.h"

namespace {

static_assert(!std::is_copy_constructible_v<HeadlessMachine> && !std::is_copy_assignable_v<HeadlessMachine>,
              "the services point into the machine: a copy would share its devices");
static_assert(!std::is_move_constructible_v<HeadlessMachine>);

TEST(Machine, TheServicesLetGoOfDevicesThatAreGone) {
  {
    HeadlessMachine machine;
    machine.console.Type("a");
    EXPECT_EQ(InKey(), "a");
  }
  EXPECT_THROW(InKey(), std::logic_error);
}

TEST(Machine, OnlyTheDevicesInUseAreTakenAway) {
  HeadlessMachine kept;
  {
    HeadlessMachine passing;  // attached while it lives...
    AttachPlatform(kept.host);
  }  // ...but no longer in use when it goes
  kept.console.Type("b");
  EXPECT_EQ(InKey(), "b");
}

}  // namespace
