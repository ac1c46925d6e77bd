// termsig.cpp - the terminal handed back on a fatal signal and on a stop,
// and taken again when the program is continued (see termsig.h).
#include "platform/ui/termsig.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/ui/procsig.h"

namespace termsig {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_savedFatal[std::size(kFatalSignals)];
struct sigaction g_savedStop, g_savedCont;

// The modes as the program found them (none where standard input is no
// terminal: the host then refuses to start anyway).
termios g_shellModes;
bool g_haveModes = false;

// The screen's strings; g_strings is cleared while they change, so that a
// handler never writes half of one.
char g_leave[256], g_enter[256];
size_t g_leaveLen = 0, g_enterLen = 0;
volatile sig_atomic_t g_strings = 0;

volatile sig_atomic_t g_resumed = 0;
int g_resume[2] = {-1, -1};
volatile sig_atomic_t g_caught = 0;
// The process that took the terminal. A child it forks (the print work)
// inherits the handlers but not the terminal: it gives nothing back and
// takes nothing again, so that its crash or stop leaves the program's
// screen alone.
volatile pid_t g_owner = 0;
bool owner() { return ::getpid() == g_owner; }

// A stack of its own for the fatal-signal handler, so that a stack that
// ran over still gets the terminal back.
alignas(16) char g_altStack[64 * 1024];

void writeAll(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void setAction(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  (void)::sigaction(sig, &sa, nullptr);
}

void onFatal(int sig) {
  GiveBack();
  procsig::RunCrashUnlink();
  // The default action follows once the handler returns: a fault comes
  // again at the same instruction, a signal sent from outside is raised
  // anew here (it stays pending until then).
  setAction(sig, SIG_DFL, 0);
  (void)::raise(sig);
}

void onStop(int) {
  int saved = errno;
  const bool mine = owner();
  termios programModes;
  bool haveModes = mine && ::tcgetattr(STDIN_FILENO, &programModes) == 0;
  GiveBack();
  // Stopped by the default action of the signal, here; continued, the
  // raise returns.
  setAction(SIGTSTP, SIG_DFL, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  (void)::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  (void)::raise(SIGTSTP);
  setAction(SIGTSTP, onStop, 0);
  if (haveModes) (void)::tcsetattr(STDIN_FILENO, TCSADRAIN, &programModes);
  if (mine && g_strings) writeAll(g_enter, g_enterLen);
  errno = saved;
}

// Continued, after a stop by any signal: the screen is drawn anew.
void onContinue(int) {
  if (!owner()) return;
  int saved = errno;
  g_resumed = 1;
  if (g_resume[1] >= 0) (void)!::write(g_resume[1], "", 1);
  errno = saved;
}

void keep(char* to, size_t& len, size_t room, const std::string& s) {
  len = s.size() < room ? s.size() : 0;
  std::memcpy(to, s.data(), len);
}

}  // namespace

void GiveBack() {
  if (!g_caught || !owner()) return;
  if (g_strings) writeAll(g_leave, g_leaveLen);
  if (g_haveModes) (void)::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_shellModes);
}

bool Catch() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_owner = ::getpid();
  g_haveModes = ::tcgetattr(STDIN_FILENO, &g_shellModes) == 0;
  g_resume[0] = fds[0];
  g_resume[1] = fds[1];
  g_resumed = 0;
  stack_t st{};
  st.ss_sp = g_altStack;
  st.ss_size = sizeof g_altStack;
  (void)::sigaltstack(&st, nullptr);
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
    ::sigaction(kFatalSignals[i], nullptr, &g_savedFatal[i]);
    setAction(kFatalSignals[i], onFatal, SA_ONSTACK);
  }
  ::sigaction(SIGTSTP, nullptr, &g_savedStop);
  ::sigaction(SIGCONT, nullptr, &g_savedCont);
  // A program started with the stop ignored (no job control) stays so.
  if (g_savedStop.sa_handler != SIG_IGN) setAction(SIGTSTP, onStop, 0);
  setAction(SIGCONT, onContinue, SA_RESTART);
  g_caught = 1;
  return true;
}

void Release() {
  if (!g_caught) return;
  g_caught = 0;
  g_strings = 0;
  for (size_t i = 0; i < std::size(kFatalSignals); ++i)
    ::sigaction(kFatalSignals[i], &g_savedFatal[i], nullptr);
  ::sigaction(SIGTSTP, &g_savedStop, nullptr);
  ::sigaction(SIGCONT, &g_savedCont, nullptr);
  for (int& fd : g_resume) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void SetScreenStrings(const std::string& leave, const std::string& enter) {
  g_strings = 0;
  keep(g_leave, g_leaveLen, sizeof g_leave, leave);
  keep(g_enter, g_enterLen, sizeof g_enter, enter);
  g_strings = 1;
}

void Suspend() {
  if (g_savedStop.sa_handler == SIG_IGN) return;  // no job control: Ctrl+Z does nothing
  (void)::raise(SIGTSTP);
}

bool TakeResumed() {
  if (!g_resumed) return false;
  g_resumed = 0;
  char buf[64];
  while (g_resume[0] >= 0 && ::read(g_resume[0], buf, sizeof buf) > 0) {
  }
  return true;
}

int ResumeFd() { return g_resume[0]; }

}  // namespace termsig
