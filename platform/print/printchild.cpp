// printchild.cpp - print work in a child process (printchild.h).
#include "platform/print/printchild.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <new>
#include <string>

#include "platform/print/printdev.h"
#include "platform/ui/cp1252.h"
#include "platform/ui/monoclock.h"
#include "platform/ui/procsig.h"

namespace {

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
int g_waitStep = 0;
#endif

// The child's messages: a kind, the length (4 bytes, little-endian) and
// the bytes.
constexpr char kResult = 'R', kMemory = 'M', kPhase = 'P';
constexpr std::int64_t kMaxMessage = 64 << 20;
constexpr int kStepMs = 1000;  // the watch is asked after each such step
// What rendering a printout takes at least (fonts, cairo's surfaces and
// the PDF): a program that cannot take this much is short of memory.
constexpr size_t kMemoryProbe = 16u << 20;

// The signals whose handlers the program has and the child must not run.
constexpr int kDefaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE,  SIGILL, SIGABRT,
                                   SIGINT,  SIGTERM, SIGHUP, SIGQUIT};

// In the child: the pipe to the program.
int g_toParent = -1;

// Moves all n bytes through `io` (::read or ::write), again after an
// interruption: false at the end of the pipe or on an error.
template <class Io, class Bytes>
bool whole(Io io, int fd, Bytes* p, size_t n) {
  while (n > 0) {
    ssize_t done = io(fd, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

bool writeFull(int fd, const char* p, size_t n) { return whole(::write, fd, p, n); }
bool readFull(int fd, char* p, size_t n) { return whole(::read, fd, p, n); }

bool sendMessage(int fd, char kind, const char* bytes, size_t n) {
  char head[5] = {kind};
  for (int i = 0; i < 4; ++i) head[1 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return writeFull(fd, head, sizeof head) && writeFull(fd, bytes, n);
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
[[noreturn]] void childRuns(const std::function<std::string()>& work, int toParent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (int sig : kDefaultSignals) std::signal(sig, SIG_DFL);
  procsig::SetCrashUnlink(nullptr);
  g_toParent = toParent;
  char kind = kResult;
  std::string result;
  try {
    result = work();
  } catch (const std::bad_alloc&) {
    kind = kMemory;
    result.clear();
  }
  _exit(sendMessage(toParent, kind, result.data(), result.size()) ? 0 : 1);
}

// Ends the child (when still running) and collects it; its wait status.
int collect(pid_t pid, bool kill) {
  if (kill) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The program's side of one child: what it said and how it ended.
class Waiter {
 public:
  Waiter(int fromChild, std::int64_t silenceMs, const PrChildWatch& watch)
      : from_(fromChild), silence_(silenceMs), watch_(watch) {}

  // Waits until the child's result, its end, an end signal (or the
  // terminal's hang-up, which counts as SIGHUP), the watch's word or its
  // silence; true when the child must be ended.
  bool run(PrChildEnd& end) {
    end.kind = PrChildEnd::kCrashed;
    // The limit on a child's silence is not one of the print service's
    // waits (those read MonoNowMs): it guards against a library that
    // hangs, and a test that runs the service's waits on a clock of its
    // own must not take a slow render for a hang.
    deadline_ = MonoRealMs() + silence_;
    const int terminal = ::isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
    for (;;) {
      if (procsig::EndSignal()) return over(end, PrChildEnd::kEnded);
      if (!waiting() && MonoRealMs() >= deadline_) return over(end, PrChildEnd::kHung);
      // The terminal is watched only for its hang-up: keys stay unread.
      pollfd fds[3] = {{from_, POLLIN, 0}, {procsig::WakeFd(), POLLIN, 0}, {terminal, 0, 0}};
      int r = ::poll(fds, 3, PrWaitStepMs(kStepMs));
      if (r < 0 && errno != EINTR) return false;
      if ((fds[2].revents & (POLLHUP | POLLERR)) && procsig::TerminalGone())
        procsig::NoteEndSignal(SIGHUP);
      if (r == 0 && waiting() && !watch_(phase_, since_)) return over(end, PrChildEnd::kGaveUp);
      if (r <= 0 || !fds[0].revents) continue;
      char kind = 0;
      std::string bytes;
      if (!readMessage(from_, &kind, &bytes)) return false;
      if (kind == kPhase && bytes.size() == 1) {
        phase_ = static_cast<PrChildPhase>(bytes[0]);
        since_ = MonoNowMs();
        deadline_ = MonoRealMs() + silence_;
        continue;
      }
      end.kind = kind == kResult ? PrChildEnd::kDone : PrChildEnd::kMemory;
      end.data = std::move(bytes);
      return false;
    }
  }

 private:
  // The child waits for the print service, whose waits the watch limits.
  bool waiting() const { return watch_ && phase_ != PrChildPhase::kWorking; }
  static bool over(PrChildEnd& end, PrChildEnd::Kind kind) {
    end.kind = kind;
    return true;
  }

  int from_;
  std::int64_t silence_;
  const PrChildWatch& watch_;
  PrChildPhase phase_ = PrChildPhase::kWorking;
  std::int64_t since_ = 0;
  std::int64_t deadline_ = 0;
};

// Whether a child that died of `sig` most likely died for want of memory:
// the libraries crash where an allocation fails that they do not check.
// The kernel ends a process that it finds no memory for with SIGKILL
// (the program's own kill is not asked about here); after any other fatal
// signal the program tries to take kMemoryProbe of address space itself:
// where even that fails, the child's memory ran out too.
bool shortOfMemory(int sig) {
  if (sig == SIGKILL) return true;
  void* p = ::mmap(nullptr, kMemoryProbe, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return true;
  ::munmap(p, kMemoryProbe);
  return false;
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

PrChildEnd PrRunInChild(const std::function<std::string()>& work, std::int64_t silenceMs,
                        const PrChildWatch& watch) {
  PrChildEnd end;
  // The program is being ended: no new work begins.
  if (procsig::EndSignal()) {
    end.kind = PrChildEnd::kEnded;
    return end;
  }
  Pipe up;  // child to program
  pid_t pid = up.open() ? ::fork() : -1;
  if (pid < 0) {
    // No memory for a new process is memory that ran out.
    end.error = errno;
    if (end.error == ENOMEM) end.kind = PrChildEnd::kMemory;
    return end;
  }
  if (pid == 0) childRuns(work, up.fd[1]);
  ::close(up.fd[1]);
  up.fd[1] = -1;
  Waiter waiter(up.fd[0], silenceMs, watch);
  const bool kill = waiter.run(end);
  const int status = collect(pid, kill);
  if (end.kind == PrChildEnd::kCrashed) {
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    if (end.signal && shortOfMemory(end.signal)) end.kind = PrChildEnd::kMemory;
  }
  return end;
}

void PrChildSays(PrChildPhase phase) {
  const char c = static_cast<char>(phase);
  if (g_toParent >= 0) sendMessage(g_toParent, kPhase, &c, 1);
}

std::string PrChildReason(const PrChildEnd& end) {
  std::string why;
  switch (end.kind) {
    case PrChildEnd::kCrashed:
      why = end.signal ? PrSignalText(end.signal) : "Exit-Status " + std::to_string(end.exitCode);
      break;
    case PrChildEnd::kHung:
    case PrChildEnd::kGaveUp:
      why = "keine Antwort";
      break;
    case PrChildEnd::kEnded:
      why = "Programm wird beendet";
      break;
    case PrChildEnd::kNoChild:
      why = PrErrorText(end.error);
      break;
    default:
      break;
  }
  return "Druckausgabe abgebrochen: " + why;
}

namespace {

// The text `text` gives in the user's messages and character set (the C
// locale's when the environment names none that is installed).
template <class Text>
std::string inUserLanguage(Text text) {
  static const locale_t user = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", locale_t{});
  const locale_t before = user ? ::uselocale(user) : locale_t{};
  std::string out = text();
  if (user) ::uselocale(before);
  return Utf8ToCp1252(out);
}

}  // namespace

std::string PrErrorText(int err) {
  return inUserLanguage([err] { return std::string(std::strerror(err)); });
}

std::string PrSignalText(int sig) {
  return inUserLanguage([sig] { return std::string(strsignal(sig)); });
}

int PrWaitStepMs(int ms) {
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
  if (g_waitStep > 0) return std::min(ms, g_waitStep);
#endif
  // A clock that a test speeds up shortens the steps alike, so that a
  // limit is seen as soon after it runs out as on the real clock.
  return MonoBlockMs(ms);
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

void prwire::putReal(std::string& out, double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  putNumber(out, static_cast<std::int64_t>(bits));
}

double prwire::Reader::real() {
  const auto bits = static_cast<std::uint64_t>(number());
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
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
void PrTestSetWaitStep(int realMs) { g_waitStep = realMs; }
#endif
