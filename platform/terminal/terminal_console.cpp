/*
 * Runs a full-screen console on one terminal session without a thread of its own. Present() stores
 * a page, which goes out when the pacer allows, at once or during a later Wait() or NextEvent().
 * Wait() sleeps in select() and is what reads the terminal; the bytes pass through the decoder
 * into a queue that NextEvent() empties one entry at a time. Signals arrive through a pipe in the
 * same select(), so a resize is handled as ordinary work and not inside a handler. Close() ends
 * the session and drops it.
 */
#include "platform/terminal/terminal_console.h"

#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_writer.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_session.h"

namespace platform {
namespace {

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Has to stay under 1000: Drain() puts the remaining time into tv_usec alone, which holds less
// than a second.
constexpr std::int64_t kDrainLimitMs = 200;

}  // namespace

TerminalSettings TerminalSettings::FromEnvironment() {
  TerminalSettings s;
  s.term = Env("TERM");
  s.colorTerm = Env("COLORTERM");
  const std::string delay = Env("TAMLIN_ESCDELAY");
  // The check runs first, so stoi() sees only digits and cannot throw; an unusable value leaves
  // the default in place.
  if (!delay.empty() && EscDelayProblem(delay).empty()) s.escDelayMs = std::stoi(delay);
  return s;
}

std::string TerminalSettings::EscDelayProblem(std::string_view value) {
  constexpr std::string_view kRange = "not a whole number of milliseconds from 0 to 10000";
  // The length limit keeps stoi() in range. "10001" passes here and fails the comparison below,
  // while "000025" is refused for its six characters.
  if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string_view::npos)
    return std::string(kRange);
  return std::stoi(std::string(value)) <= 10000 ? std::string() : std::string(kRange);
}

struct TerminalConsole::State {
  std::unique_ptr<TerminalSession> session;
  ScreenWriter writer{ColourMode::Sixteen};
  FramePacer pacer;
  InputDecoder decoder;
  int colours = 16;
  bool mouse = true;
  bool linuxConsole = false;
  Page page;
  bool framePending = false;
  bool keepInput = false;
  bool kittyKeys = false;
  struct Queued {
    InputEvent event;
    bool paste = false;
  };
  std::deque<Queued> queue;
  std::string out;

  // Judges the front entry alone, so order is kept: with keyRoom 0 a pasted key at the front also
  // holds back the mouse events behind it.
  bool Deliverable(int keyRoom) const {
    if (writer.TooSmall() || queue.empty()) return false;
    return !queue.front().paste || keyRoom > 0;
  }

  // Sends the page at once, without asking the pacer. When nothing differs the pacer is not told,
  // so an empty frame does not delay the next real one.
  void Flush() {
    out.clear();
    writer.Render(page, out);
    framePending = false;
    if (out.empty()) return;
    // A terminal that does not take the frame shows something else now.
    if (!session->Write(out)) writer.Invalidate();
    pacer.Flushed(NowMs());
  }

  void FlushIfDue() {
    if (framePending && pacer.MayFlush(NowMs())) Flush();
  }

  void UpdateSize() {
    int rows = 0, columns = 0;
    session->Size(rows, columns);
    // A failed size query gives 0 by 0. The standard size is assumed then, as zero would count as
    // too small and keep input from being read.
    if (rows <= 0 || columns <= 0) rows = kRows, columns = kColumns;
    writer.SetTerminalSize(rows, columns);
  }

  void TakeDecoded() {
    if (decoder.KittyAnswered() && !kittyKeys) {
      kittyKeys = true;
      session->KittyKeysOn();
      decoder.SetKittyKeys(true);
    }
    while (decoder.HasEvents()) {
      const DecodedInput& d = decoder.Front();
      if (d.kind == DecodedInput::Kind::Key) {
        Queued q;
        q.event.kind = InputEvent::Kind::Key;
        q.event.key = d.key;
        q.paste = d.paste;
        queue.push_back(q);
      } else if (d.kind == DecodedInput::Kind::Mouse) {
        Queued q;
        q.event.kind = InputEvent::Kind::Mouse;
        q.event.mouse = d.mouse;
        queue.push_back(q);
      }
      // Comes last, because d may refer to the decoder's own front entry. Kinds other than keys
      // and mouse reports are dropped here.
      decoder.Pop();
    }
  }

  // The terminal went away: nothing can be shown or typed any more, so the
  // program ends the way a hang-up ends it.
  [[noreturn]] void HangUp() {
    keepInput = true;
    // Comes before the signal, whose default action ends the process without destructors and would
    // leave the terminal in raw mode.
    session->End();
    std::signal(SIGHUP, SIG_DFL);
    std::raise(SIGHUP);
    // Reached only if SIGHUP is blocked; 129 is 128 plus signal number 1, as a shell reports it.
    std::_Exit(129);
  }

  // Reads what the terminal has; returns false when it had nothing.
  bool ReadInput() {
    char buffer[4096];
    bool got = false;
    for (;;) {
      const ssize_t n = read(session->Fd(), buffer, sizeof buffer);
      if (n > 0) {
        decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), NowMs());
        got = true;
        // A short read has emptied the terminal. A full buffer may have more behind it, so the
        // loop reads again and, the descriptor being non-blocking, stops at EAGAIN.
        if (n < static_cast<ssize_t>(sizeof buffer)) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      HangUp();  // end of file or an error: no terminal any more
    }
    TakeDecoded();
    return got;
  }

  void HandleSignals() {
    const auto s = session->ReadSignals();
    if (s.resized || s.continued) {
      // Back from a stop, or resized (perhaps smaller and back in between):
      // what the terminal shows is unknown.
      writer.Invalidate();
      UpdateSize();
      Queued q;
      q.event.kind = InputEvent::Kind::Resize;
      queue.push_back(q);
      Flush();
    }
  }

  // One sleep in select() for up to waitMs (-1: no limit) over the terminal
  // (when wanted), the signal pipe and the held stderr.
  void Sleep(std::int64_t waitMs, bool terminal) {
    fd_set set;
    FD_ZERO(&set);
    int top = session->SignalFd();
    FD_SET(session->SignalFd(), &set);
    if (terminal) {
      FD_SET(session->Fd(), &set);
      top = std::max(top, session->Fd());
    }
    if (session->StderrFd() >= 0) {
      FD_SET(session->StderrFd(), &set);
      top = std::max(top, session->StderrFd());
    }
    timeval tv{};
    timeval* limit = nullptr;
    if (waitMs >= 0) {
      tv.tv_sec = static_cast<time_t>(waitMs / 1000);
      tv.tv_usec = static_cast<suseconds_t>((waitMs % 1000) * 1000);
      limit = &tv;
    }
    const int r = select(top + 1, &set, nullptr, nullptr, limit);
    if (r <= 0) return;
    if (FD_ISSET(session->SignalFd(), &set)) HandleSignals();
    if (session->StderrFd() >= 0 && FD_ISSET(session->StderrFd(), &set)) session->PumpStderr();
    if (terminal && FD_ISSET(session->Fd(), &set)) ReadInput();
  }

  // Sleeps until an event is deliverable or the time is up.
  bool WaitFor(std::int64_t timeoutMs, int keyRoom) {
    const std::int64_t end = NowMs() + std::max<std::int64_t>(timeoutMs, 0);
    bool polled = false;
    for (;;) {
      const std::int64_t now = NowMs();
      // Runs before TakeDecoded(), so that a lone Esc whose time is up is queued in this round.
      decoder.Tick(now);
      TakeDecoded();
      // A frame held back goes out as soon as it may.
      FlushIfDue();
      if (Deliverable(keyRoom)) return true;
      if (now >= end && polled) return false;
      // The earliest of three times: with 100 ms left, an Esc due in 25 and a frame allowed in 16,
      // it sleeps 16.
      std::int64_t until = end;
      if (decoder.Deadline() >= 0) until = std::min(until, decoder.Deadline());
      if (framePending) until = std::min(until, pacer.NextAllowed());
      // While the terminal is too small its input waits, so it is not read.
      Sleep(std::max<std::int64_t>(until - now, 0), !writer.TooSmall());
      polled = true;
    }
  }

  void Drain() {
    // Cursor off the first row, so the report cannot pass for a key.
    session->Write("\x1b[25;80H\x1b[6n");
    const std::int64_t end = NowMs() + kDrainLimitMs;
    // Reads and discards up to the answer to the cursor query, which comes after the input already
    // waiting. A decoder of its own keeps all this out of the event queue.
    InputDecoder fence(0);
    for (;;) {
      const std::int64_t now = NowMs();
      if (now >= end) return;
      fd_set set;
      FD_ZERO(&set);
      FD_SET(session->Fd(), &set);
      timeval tv{0, static_cast<suseconds_t>((end - now) * 1000)};
      if (select(session->Fd() + 1, &set, nullptr, nullptr, &tv) <= 0) return;
      char buffer[4096];
      const ssize_t n = read(session->Fd(), buffer, sizeof buffer);
      if (n <= 0) return;
      fence.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), now);
      while (fence.HasEvents()) {
        if (fence.Front().kind == DecodedInput::Kind::CursorReport) return;
        fence.Pop();
      }
    }
  }
};

std::unique_ptr<TerminalConsole> TerminalConsole::Open(std::string& whyNot) {
  return Open(TerminalSettings::FromEnvironment(), whyNot);
}

std::unique_ptr<TerminalConsole> TerminalConsole::Open(const TerminalSettings& settings, std::string& whyNot) {
  if (settings.requireStandardTty && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
    whyNot = !isatty(STDIN_FILENO) ? "standard input is not a terminal" : "standard output is not a terminal";
    return nullptr;
  }
  if (settings.term.empty()) {
    whyNot = "TERM is not set, so the terminal is unknown";
    return nullptr;
  }
  if (settings.term == "dumb") {
    whyNot = "the terminal (TERM=dumb) cannot show the screen";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->linuxConsole = settings.term.rfind("linux", 0) == 0;
  state->colours = ColoursFor(settings.term, settings.colorTerm, TerminfoColours(settings.term));
  state->mouse = ReportsMouse(settings.term);
  TerminalSession::Options options;
  options.handleSignals = settings.handleSignals;
  options.holdStderr = settings.holdStderr;
  options.mouse = state->mouse;
  options.linuxConsole = state->linuxConsole;
  // The last step that can fail: once it succeeds the terminal is taken, and the rest only fills
  // in the state.
  state->session = TerminalSession::Start(settings.device, options, whyNot);
  if (!state->session) return nullptr;
  // Replaces the whole writer, so the console flag and the size have to be set after it.
  state->writer = ScreenWriter(ColourModeFor(state->colours));
  state->writer.SetLinuxConsole(state->linuxConsole);
  state->decoder = InputDecoder(settings.escDelayMs);
  state->UpdateSize();
  // Attribute 07 over character 20 hex: a blank in the normal colours, so a repaint before the
  // first Present() shows an empty screen.
  for (auto& cell : state->page.cells) cell = 0x0720;
  return std::unique_ptr<TerminalConsole>(new TerminalConsole(std::move(state)));
}

TerminalConsole::TerminalConsole(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalConsole::~TerminalConsole() { Close(); }

void TerminalConsole::Close() {
  if (!state_ || !state_->session) return;
  auto& s = *state_;
  if (s.framePending) s.Flush();
  // Mouse off before draining, or new reports would keep arriving; draining before End(), while
  // the terminal is still raw and does not echo what is typed.
  s.session->MouseOff();
  if (!s.keepInput) s.Drain();
  s.session->End();
  s.session.reset();
}

void TerminalConsole::WaitForInputWithoutReading() {
  auto& s = *state_;
  if (!s.session) return;
  if (s.framePending) s.Flush();
  // Only a key should end this wait, not the pointer moving over the screen.
  s.session->MouseOff();
  s.mouse = false;
  // An event already decoded has left the terminal, so select() would not wake for it.
  if (!s.queue.empty()) return;
  for (;;) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s.session->Fd(), &set);
    FD_SET(s.session->SignalFd(), &set);
    int top = std::max(s.session->Fd(), s.session->SignalFd());
    if (s.session->StderrFd() >= 0) {
      FD_SET(s.session->StderrFd(), &set);
      top = std::max(top, s.session->StderrFd());
    }
    if (select(top + 1, &set, nullptr, nullptr, nullptr) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (FD_ISSET(s.session->SignalFd(), &set)) s.HandleSignals();
    if (s.session->StderrFd() >= 0 && FD_ISSET(s.session->StderrFd(), &set)) s.session->PumpStderr();
    if (FD_ISSET(s.session->Fd(), &set)) return;
  }
}

void TerminalConsole::KeepPendingInput() { state_->keepInput = true; }

void TerminalConsole::Present(const Page& page) {
  auto& s = *state_;
  if (!s.session) return;
  s.page = page;
  // A page still held back is replaced, so of several waiting for the same frame only the last is
  // sent.
  s.framePending = true;
  s.FlushIfDue();
}

bool TerminalConsole::Wait(std::int64_t timeoutMs, int keyRoom) {
  auto& s = *state_;
  if (!s.session) {
    // Closed: no input can come, but a caller's loop must still sleep.
    if (timeoutMs > 0) {
      timeval tv{static_cast<time_t>(timeoutMs / 1000), static_cast<suseconds_t>((timeoutMs % 1000) * 1000)};
      select(0, nullptr, nullptr, nullptr, &tv);
    }
    return false;
  }
  return s.WaitFor(timeoutMs, keyRoom);
}

std::optional<InputEvent> TerminalConsole::NextEvent(int keyRoom) {
  auto& s = *state_;
  if (!s.session) return std::nullopt;
  s.FlushIfDue();
  if (!s.Deliverable(keyRoom)) return std::nullopt;
  InputEvent e = s.queue.front().event;
  s.queue.pop_front();
  return e;
}

void TerminalConsole::Beep() {
  if (state_->session) state_->session->Write("\a");
}

unsigned TerminalConsole::LockKeys() {
  auto& s = *state_;
  unsigned bits = 0;
  // The console's own lock state comes first; where that query fails, what the decoder knows is
  // used, or 0 when it knows nothing.
  if (s.session && s.session->ConsoleLockKeys(bits)) return bits;
  return s.decoder.LockKeys().value_or(0);
}

int TerminalConsole::Colours() { return state_->colours; }

bool TerminalConsole::MousePresent() { return state_->mouse; }

}  // namespace platform
