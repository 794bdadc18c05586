/*
 * Reads single keys from a terminal that is switched to raw input for the length of one Next()
 * call. Next() serves keys the decoder already holds, then polls, reads and feeds it until one
 * comes out. The decoder outlives the call, so keys that arrived together are handed out by later
 * calls.
 */
#include "platform/terminal/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/terminal/terminal_console.h"

namespace platform {

namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Raw input while it lives; output keeps its processing, so a line end still
// returns the carriage.
class RawInput {
 public:
  explicit RawInput(int fd) : fd_(fd), saved_(tcgetattr(fd, &old_) == 0) {
    if (!saved_) return;
    termios raw = old_;
    // Without ISIG Ctrl+C arrives as a byte, and without ICRNL Enter stays a carriage return.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
  }
  ~RawInput() {
    if (saved_) tcsetattr(fd_, TCSANOW, &old_);
  }
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

 private:
  int fd_;
  termios old_{};
  // Must stay declared after old_: members are initialised in this order, and the tcgetattr() call
  // here fills old_.
  bool saved_;
};

}  // namespace

std::optional<TerminalKeys> TerminalKeys::OfStandardInput() {
  if (::isatty(STDIN_FILENO) == 0) return std::nullopt;
  return TerminalKeys(STDIN_FILENO, TerminalSettings::FromEnvironment().escDelayMs);
}

std::optional<KeyEvent> TerminalKeys::Next() {
  const RawInput raw(fd_);
  for (;;) {
    while (decoder_.HasEvents()) {
      const DecodedInput input = decoder_.Front();
      decoder_.Pop();
      if (input.kind == DecodedInput::Kind::Key) return input.key;
    }
    const std::int64_t deadline = decoder_.Deadline();
    const std::int64_t now = NowMs();
    pollfd wanted{fd_, POLLIN, 0};
    // No deadline waits without limit; one already past gives 0, so poll() returns at once and
    // Tick() settles the unfinished sequence.
    const int ready = ::poll(&wanted, 1, deadline < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(deadline - now, 0)));
    if (ready < 0 && (errno != EINTR || Stopped())) return std::nullopt;
    if (ready <= 0) {
      decoder_.Tick(NowMs());
      continue;
    }
    char bytes[256];
    const ssize_t got = ::read(fd_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR && !Stopped()) continue;
    if (got <= 0) return std::nullopt;
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)), NowMs());
  }
}

}  // namespace platform
