// A small process of ours that outlives us only to end the program group that
// runs when we die, however we die (kill -9 too). PR_SET_PDEATHSIG ends the
// program we started, but not what it started in turn (the plotter of a
// wrapper script); the guard ends the whole group.
#pragma once

namespace platform {

// Starts the guard, when it does not run yet: before a program is started,
// so that its group is guarded from its first moments.
void StartGroupGuard();
// From now on the group (a program's process group) is ended with SIGKILL
// when we die; 0 when none runs any more.
void GuardProcessGroup(int group);

}  // namespace platform
