#include "services/speaker.h"

#include "services/machine_state.h"

void Beep() { TheConsole().Beep(); }
