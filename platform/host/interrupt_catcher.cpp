#include "platform/host/interrupt_catcher.h"

#include <signal.h>

#include <iterator>

namespace platform {

namespace {

constexpr int kCaught[] = {SIGINT, SIGHUP, SIGTERM};

volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t ending = 0;  // SIGHUP or SIGTERM, the first that came
struct sigaction before[std::size(kCaught)] {};

void Note(int signal) {
  if (signal == SIGINT) {
    interrupted = 1;
  } else if (ending == 0) {
    ending = signal;
  }
}

}  // namespace

InterruptCatcher::InterruptCatcher() {
  interrupted = 0;
  ending = 0;
  struct sigaction note {};
  note.sa_handler = Note;
  sigemptyset(&note.sa_mask);
  // No SA_RESTART: a wait for input (the DEL question) ends at once.
  for (std::size_t i = 0; i < std::size(kCaught); ++i) {
    ::sigaction(kCaught[i], nullptr, &before[i]);
    const bool ignored = !(before[i].sa_flags & SA_SIGINFO) && before[i].sa_handler == SIG_IGN;
    if (kCaught[i] != SIGINT && ignored) continue;
    ::sigaction(kCaught[i], &note, nullptr);
  }
}

InterruptCatcher::~InterruptCatcher() {
  for (std::size_t i = 0; i < std::size(kCaught); ++i)
    ::sigaction(kCaught[i], &before[i], nullptr);
}

int InterruptCatcher::Signal() const { return ending != 0 ? ending : interrupted != 0 ? SIGINT : 0; }

void InterruptCatcher::Clear() { interrupted = 0; }

}  // namespace platform
