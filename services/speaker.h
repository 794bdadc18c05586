// The loudspeaker: the short tone the input fields give on a wrong key and
// the screen gives for the bell character. A unit of its own, so that the
// screen and the keyboard both stand on it and not on each other.
#pragma once

// The short error tune.
void Beep();
