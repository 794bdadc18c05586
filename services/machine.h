// Hands the host devices to the services. Only the programs' main() functions
// and the tests call this; everything else sees the DOS machine through the
// services alone.
#pragma once

#include "platform/platform.h"

// Starts the DOS machine afresh on these devices: a blank page, an empty
// type-ahead, the mouse driver not yet reset, the display not yet probed.
void AttachPlatform(const platform::Platform& host);

// Takes these devices away from the services if they still run on them, so
// that nothing reaches the devices once they are gone: a later use of the
// services fails plainly instead.
void DetachPlatform(const platform::Platform& host);

// Shows the page as it stands now (the programs call this before they end).
void PresentScreen();
