#include "platform/host/group_guard.h"

#include <signal.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>

namespace platform {

namespace {

int guardSocket = -1;
pid_t guardOwner = 0;  // a fork of ours needs a guard of its own

// The guard: it holds nothing of ours but its end of the socket, so that the
// socket's end is the end of us; it takes no signal a terminal or a shell
// sends to our group.
[[noreturn]] void Guard(int socket) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
    ::sigaction(signal, &ignore, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::close_range(0, static_cast<unsigned>(socket) - 1, 0) != 0 ||
      ::close_range(static_cast<unsigned>(socket) + 1, ~0u, 0) != 0) {
    for (int fd = 0; fd < 1024; ++fd)
      if (fd != socket) ::close(fd);
  }
  std::int32_t group = 0;
  for (;;) {
    std::int32_t message = 0;
    const ssize_t got = ::read(socket, &message, sizeof message);
    if (got == static_cast<ssize_t>(sizeof message)) {
      group = message;
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // we are gone
    }
  }
  if (group > 0) ::kill(-group, SIGKILL);
  ::_exit(0);
}

bool StartGuard() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  sigset_t all;
  sigfillset(&all);
  sigset_t old;
  ::sigprocmask(SIG_SETMASK, &all, &old);
  // Started through a process that ends at once, so that the guard is no
  // child of ours: nothing of ours waits for it or sees it end.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    if (::fork() == 0) Guard(ends[1]);
    ::_exit(0);
  }
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::close(ends[1]);
  int status = 0;
  while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (pid < 0) {
    ::close(ends[0]);
    return false;
  }
  guardSocket = ends[0];
  guardOwner = ::getpid();
  return true;
}

}  // namespace

void StartGroupGuard() {
  if (guardSocket >= 0 && guardOwner == ::getpid()) return;
  guardSocket = -1;  // a fork of ours: the guard watches the one it was started by
  StartGuard();
}

void GuardProcessGroup(int group) {
  if (guardSocket < 0 || guardOwner != ::getpid()) return;
  const std::int32_t message = group;
  while (::send(guardSocket, &message, sizeof message, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

}  // namespace platform
