// Ctrl+C noted instead of obeyed: while a catcher lives, SIGINT does not end
// the process but sets a mark that the owner looks at when it can stop
// cleanly (a batch, before its next line). The disposition that was there
// before comes back when the catcher goes. One catcher at a time.
#pragma once

namespace platform {

class InterruptCatcher {
 public:
  InterruptCatcher();
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

  // A SIGINT came since the catcher began or was last cleared.
  bool Caught() const;
  void Clear();
};

}  // namespace platform
