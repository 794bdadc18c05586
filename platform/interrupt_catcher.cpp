#include "platform/interrupt_catcher.h"

#include <signal.h>

namespace platform {

namespace {

volatile sig_atomic_t caught = 0;
struct sigaction before {};

void Note(int) { caught = 1; }

}  // namespace

InterruptCatcher::InterruptCatcher() {
  caught = 0;
  struct sigaction note {};
  note.sa_handler = Note;
  sigemptyset(&note.sa_mask);
  // No SA_RESTART: a wait for input (the DEL question) ends at once.
  ::sigaction(SIGINT, &note, &before);
}

InterruptCatcher::~InterruptCatcher() { ::sigaction(SIGINT, &before, nullptr); }

bool InterruptCatcher::Caught() const { return caught != 0; }

void InterruptCatcher::Clear() { caught = 0; }

}  // namespace platform
