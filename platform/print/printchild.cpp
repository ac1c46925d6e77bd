// printchild.cpp - print work in a child process (printchild.h).
#include "platform/print/printchild.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <string>

#include "platform/print/printdev.h"
#include "platform/ui/cp1252.h"
#include "platform/ui/procsig.h"

namespace {

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
bool g_crashNext = false;
int g_waitStep = 0;
#endif

// The child's messages: a kind, the length (4 bytes, little-endian) and
// the bytes.
constexpr char kResult = 'R', kMemory = 'M', kNote = 'N';
constexpr std::int64_t kMaxMessage = 64 << 20;

// The signals whose handlers the program has and the child must not run.
constexpr int kDefaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE,  SIGILL, SIGABRT,
                                   SIGINT,  SIGTERM, SIGHUP, SIGQUIT};

bool writeFull(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Reads exactly n bytes: false at the end of the pipe or on an error.
bool readFull(int fd, char* p, size_t n) {
  while (n > 0) {
    ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool sendMessage(int fd, char kind, const std::string& bytes) {
  char head[5] = {kind};
  auto n = static_cast<std::uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) head[1 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return writeFull(fd, head, sizeof head) && writeFull(fd, bytes.data(), bytes.size());
}

// One message from the child: false at the end of the pipe.
bool readMessage(int fd, char* kind, std::string* bytes) {
  unsigned char head[5];
  if (!readFull(fd, reinterpret_cast<char*>(head), sizeof head)) return false;
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(head[1 + i]) << (8 * i);
  if (n > kMaxMessage) return false;
  *kind = static_cast<char>(head[0]);
  bytes->assign(n, '\0');
  return readFull(fd, bytes->data(), n);
}

// The child's side: runs the work and reports; never returns.
[[noreturn]] void childRuns(const std::function<std::string()>& work, int toParent,
                            int fromParent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (int sig : kDefaultSignals) std::signal(sig, SIG_DFL);
  procsig::SetCrashUnlink(nullptr);
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
  if (g_crashNext) std::raise(SIGSEGV);
#endif
  // A note on the wait goes to the program, whose answer comes back.
  PrSetWaitHook([toParent, fromParent](const std::string& note) {
    char answer = 0;
    return sendMessage(toParent, kNote, note) && readFull(fromParent, &answer, 1) && answer == 1;
  });
  char kind = kResult;
  std::string result;
  try {
    result = work();
  } catch (const std::bad_alloc&) {
    kind = kMemory;
    result.clear();
  }
  _exit(sendMessage(toParent, kind, result) ? 0 : 1);
}

// Ends the child (when still running) and collects it; its wait status.
int collect(pid_t pid, bool kill) {
  if (kill) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Milliseconds on the real monotonic clock. The limit on a child's silence
// is not one of the print service's waits (those read MonoNowMs): it
// guards against a library that hangs, and a test that runs the service's
// waits on a fast clock must not take a slow render for a hang.
std::int64_t realMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The program's side: waits for the child's messages until its result,
// its end, an end signal (or the terminal's hang-up, which counts as
// SIGHUP) or its silence for `silenceMs`.
PrChildEnd parentWaits(pid_t pid, int fromChild, int toChild, std::int64_t silenceMs) {
  PrChildEnd end;
  end.kind = PrChildEnd::kCrashed;
  std::int64_t deadline = realMs() + silenceMs;
  bool kill = false;
  const int terminal = ::isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
  for (;;) {
    std::int64_t left = deadline - realMs();
    if (procsig::EndSignal()) {
      end.kind = PrChildEnd::kEnded;
      kill = true;
      break;
    }
    if (left <= 0) {
      end.kind = PrChildEnd::kHung;
      kill = true;
      break;
    }
    // The terminal is watched only for its hang-up: keys stay unread.
    pollfd fds[3] = {{fromChild, POLLIN, 0},
                     {procsig::WakeFd(), POLLIN, 0},
                     {terminal, 0, 0}};
    int r = ::poll(fds, 3, static_cast<int>(std::min<std::int64_t>(left, 1000)));
    if (r < 0 && errno != EINTR) break;
    if ((fds[2].revents & (POLLHUP | POLLERR)) && procsig::TerminalGone())
      procsig::NoteEndSignal(SIGHUP);
    if (r <= 0 || !fds[0].revents) continue;
    char kind = 0;
    std::string bytes;
    if (!readMessage(fromChild, &kind, &bytes)) break;
    if (kind == kNote) {
      const char answer = PrNoteWaiting(bytes) ? 1 : 0;
      writeFull(toChild, &answer, 1);
      deadline = realMs() + silenceMs;
      continue;
    }
    end.kind = kind == kResult ? PrChildEnd::kDone : PrChildEnd::kMemory;
    end.data = std::move(bytes);
    break;
  }
  int status = collect(pid, kill);
  if (end.kind == PrChildEnd::kCrashed) {
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  }
  return end;
}

// A pipe's two ends, closed when it goes.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
};

}  // namespace

PrChildEnd PrRunInChild(const std::function<std::string()>& work, std::int64_t silenceMs) {
  PrChildEnd end;
  // The program is being ended: no new work begins.
  if (procsig::EndSignal()) {
    end.kind = PrChildEnd::kEnded;
    return end;
  }
  Pipe up, down;  // child to program, program to child
  if (!up.open() || !down.open()) {
    end.error = errno;
    return end;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    end.error = errno;
    return end;
  }
  if (pid == 0) childRuns(work, up.fd[1], down.fd[0]);
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
  g_crashNext = false;
#endif
  ::close(up.fd[1]);
  up.fd[1] = -1;
  ::close(down.fd[0]);
  down.fd[0] = -1;
  // The program must not die of a child that went before reading.
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved);
  end = parentWaits(pid, up.fd[0], down.fd[1], silenceMs);
  sigaction(SIGPIPE, &saved, nullptr);
  return end;
}

std::string PrChildReason(const PrChildEnd& end) {
  std::string why;
  switch (end.kind) {
    case PrChildEnd::kCrashed:
      why = end.signal ? std::string(strsignal(end.signal))
                       : "Exit-Status " + std::to_string(end.exitCode);
      break;
    case PrChildEnd::kHung:
      why = "keine Antwort";
      break;
    case PrChildEnd::kEnded:
      why = "Programm wird beendet";
      break;
    case PrChildEnd::kNoChild:
      why = std::strerror(end.error);
      break;
    default:
      break;
  }
  return "Druckausgabe abgebrochen: " + Utf8ToCp1252(why);
}

int PrWaitStepMs(int ms) {
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
  if (g_waitStep > 0) return std::min(ms, g_waitStep);
#endif
  return ms;
}

void prwire::putNumber(std::string& out, std::int64_t v) {
  auto u = static_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

void prwire::putText(std::string& out, const std::string& text) {
  putNumber(out, static_cast<std::int64_t>(text.size()));
  out += text;
}

void prwire::putStatus(std::string& out, const PrStatus& status) {
  putNumber(out, status.code);
  putText(out, status.path);
  putText(out, status.reason);
}

PrStatus prwire::Reader::status() {
  PrStatus st;
  st.code = static_cast<DWORD>(number());
  st.path = text();
  st.reason = text();
  return st;
}

std::int64_t prwire::Reader::number() {
  if (!ok_ || data_.size() - at_ < 8) {
    ok_ = false;
    return 0;
  }
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i)
    u |= static_cast<std::uint64_t>(static_cast<unsigned char>(data_[at_ + i])) << (8 * i);
  at_ += 8;
  return static_cast<std::int64_t>(u);
}

std::string prwire::Reader::text() {
  std::int64_t n = number();
  if (!ok_ || n < 0 || static_cast<std::uint64_t>(n) > data_.size() - at_) {
    ok_ = false;
    return "";
  }
  std::string s = data_.substr(at_, static_cast<size_t>(n));
  at_ += static_cast<size_t>(n);
  return s;
}

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
void PrTestCrashNextChild(bool crash) { g_crashNext = crash; }
void PrTestSetWaitStep(int realMs) { g_waitStep = realMs; }
#endif
