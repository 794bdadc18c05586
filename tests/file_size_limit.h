// Test support: a file-size limit for this process (and the programs it
// starts) while the object lives. By default SIGXFSZ is ignored too, so that
// writes past the limit fail as on a full disk; with the signal left at its
// default, as in a user's shell after `ulimit -f`, a write past it would end
// this process, so only started programs may write much then.
#pragma once

#include <signal.h>
#include <sys/resource.h>

class FileSizeLimit {
 public:
  enum class Signal { Ignored, Default };

  explicit FileSizeLimit(rlim_t bytes, Signal signal = Signal::Ignored) {
    getrlimit(RLIMIT_FSIZE, &old_);
    struct sigaction action {};
    action.sa_handler = signal == Signal::Ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, &previous_);
    rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    sigaction(SIGXFSZ, &previous_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  struct sigaction previous_ {};
};
