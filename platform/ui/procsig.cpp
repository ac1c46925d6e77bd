// procsig.cpp - end signals noted through a wake-up pipe, and the file a
// crash removes (procsig.h).
#include "platform/ui/procsig.h"

#include <fcntl.h>
#include <limits.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace procsig {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile std::sig_atomic_t g_endSignal = 0;
int g_wake[2] = {-1, -1};
struct sigaction g_savedActions[std::size(kEndSignals)];

void onEndSignal(int sig) {
  if (!g_endSignal) g_endSignal = sig;
  int saved = errno;
  if (g_wake[1] >= 0) (void)!::write(g_wake[1], "", 1);
  errno = saved;
}

// The crash file's path: written only while no fatal signal can read it
// half-way (g_crashSet is cleared first and set last).
char g_crashPath[PATH_MAX];
volatile std::sig_atomic_t g_crashSet = 0;

}  // namespace

bool Catch() {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_endSignal = 0;
  g_wake[0] = wake[0];
  g_wake[1] = wake[1];
  struct sigaction sa {};
  sa.sa_handler = onEndSignal;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < std::size(kEndSignals); ++i) {
    sigaction(kEndSignals[i], nullptr, &g_savedActions[i]);
    if (g_savedActions[i].sa_handler != SIG_IGN) sigaction(kEndSignals[i], &sa, nullptr);
  }
  return true;
}

void Release() {
  for (size_t i = 0; i < std::size(kEndSignals); ++i)
    sigaction(kEndSignals[i], &g_savedActions[i], nullptr);
  for (int& fd : g_wake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

int EndSignal() { return g_endSignal; }

void NoteEndSignal(int sig) {
  if (!g_endSignal) g_endSignal = sig;
}

int WakeFd() { return g_wake[0]; }

bool TerminalGone() {
  termios t;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO})
    if (::tcgetattr(fd, &t) != 0 && errno == EIO) return true;
  return false;
}

void SetCrashUnlink(const char* path) {
  g_crashSet = 0;
  if (!path) return;
  size_t n = std::strlen(path);
  if (n >= sizeof g_crashPath) return;
  std::memcpy(g_crashPath, path, n + 1);
  g_crashSet = 1;
}

void RunCrashUnlink() {
  if (g_crashSet) (void)::unlink(g_crashPath);
}

}  // namespace procsig
