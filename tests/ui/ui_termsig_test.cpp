// Tests of the terminal under stop and fatal signals, each in a child
// process of its own: the screen's leave string written (the child's
// standard output is a pipe here), the crash file removed, the program
// ended by the signal itself; a stop that writes the leave string, stops,
// and on continuing writes the enter string and asks for a whole redraw.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/procsig.h"
#include "platform/ui/termsig.h"
#include "tests/common/tempdir.h"

namespace {

// A child whose standard output goes into a pipe; ended by SIGKILL should
// the test fail before it reaped it.
class Child {
 public:
  template <class F>
  explicit Child(F body) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      ::dup2(fds[1], STDOUT_FILENO);
      // A group of its own under this process, so that a stop stops it
      // (a stop signal to an orphaned group is dropped).
      ::setpgid(0, 0);
      rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);  // no core file from the test
      body();
      ::_exit(0);
    }
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  pid_t pid() const { return pid_; }
  // Waits for the child to end or stop; its status.
  int wait(int options = 0) {
    int status = 0;
    while (::waitpid(pid_, &status, options) < 0 && errno == EINTR) {
    }
    if (!WIFSTOPPED(status)) reaped_ = true;
    return status;
  }
  // Reads what the child wrote until it is `n` bytes or the pipe ends.
  std::string read(size_t n) {
    std::string got;
    char buf[64];
    while (got.size() < n) {
      ssize_t r = ::read(out_, buf, std::min(sizeof buf, n - got.size()));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got.append(buf, static_cast<size_t>(r));
    }
    return got;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool reaped_ = false;
};

// Each fatal signal, sent or raised by a fault: the leave string goes out,
// the crash file is removed, and the process dies by that signal.
TEST(UiTermSig, FatalSignalGivesTheTerminalBackRemovesTheCrashFileAndDies) {
  tempdir::Folder dir("termsig");
  const std::string crash = dir.str() + "/.zolma-1-1.tmp";
  const struct {
    int sig;
    bool fault;  // raised by the fault itself, not by raise
  } cases[] = {{SIGSEGV, false}, {SIGBUS, false},  {SIGFPE, false},
               {SIGILL, false},  {SIGABRT, false}, {SIGSEGV, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(strsignal(k.sig));
    std::ofstream(crash) << "half a page";
    Child child([&] {
      procsig::SetCrashUnlink(crash.c_str());
      if (!termsig::Catch()) ::_exit(2);
      termsig::SetScreenStrings("<leave>", "<enter>");
      if (k.fault) {
        // A page that may not be touched: the store faults (a store to
        // null would be caught by the undefined-behaviour check first).
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) ::_exit(4);
        *static_cast<volatile int*>(page) = 1;
      }
      ::raise(k.sig);
      ::_exit(3);  // the handler returned without ending the process
    });
    ASSERT_GT(child.pid(), 0);
    EXPECT_EQ(child.read(100), "<leave>");
    int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), k.sig);
    EXPECT_FALSE(std::filesystem::exists(crash));
  }
}

// A child of the process that took the terminal (the print work) that
// crashes dies by its signal and removes the crash file, but leaves the
// terminal to its parent: no leave string.
TEST(UiTermSig, ACrashingChildLeavesTheTerminalToItsParent) {
  tempdir::Folder dir("termsig");
  const std::string crash = dir.str() + "/.zolma-2-1.tmp";
  std::ofstream(crash) << "half a page";
  Child child([&] {
    if (!termsig::Catch()) ::_exit(2);
    termsig::SetScreenStrings("<leave>", "<enter>");
    pid_t work = ::fork();
    if (work == 0) {
      procsig::SetCrashUnlink(crash.c_str());
      ::raise(SIGSEGV);
      ::_exit(3);
    }
    int status = 0;
    ::waitpid(work, &status, 0);
    bool died = WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
    (void)!::write(STDOUT_FILENO, died ? "died" : "lives", died ? 4 : 5);
    ::_exit(0);
  });
  ASSERT_GT(child.pid(), 0);
  EXPECT_EQ(child.read(100), "died");
  int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_FALSE(std::filesystem::exists(crash));
}

// A stop gives the terminal back and stops; continued, the process takes
// the terminal again, and the host is told once to draw the whole screen.
TEST(UiTermSig, StopGivesTheTerminalBackAndContinueAsksForAWholeScreen) {
  for (bool fromOutside : {false, true}) {
    SCOPED_TRACE(fromOutside ? "SIGTSTP from outside" : "Ctrl+Z");
    Child child([&] {
      if (!termsig::Catch()) ::_exit(2);
      termsig::SetScreenStrings("<leave>", "<enter>");
      (void)!::write(STDOUT_FILENO, "R", 1);  // the handlers are in place
      if (fromOutside) {
        // Waits for the continue as the host's wait for a key does.
        pollfd resumed{termsig::ResumeFd(), POLLIN, 0};
        while (::poll(&resumed, 1, -1) <= 0) {
        }
        if (!termsig::TakeResumed()) ::_exit(4);
      } else {
        termsig::Suspend();
        if (!termsig::TakeResumed()) ::_exit(4);
      }
      if (termsig::TakeResumed()) ::_exit(5);  // once only
      ::_exit(0);
    });
    ASSERT_GT(child.pid(), 0);
    ASSERT_EQ(child.read(1), "R");
    if (fromOutside) ::kill(child.pid(), SIGTSTP);
    EXPECT_EQ(child.read(7), "<leave>");
    int status = child.wait(WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    ::kill(child.pid(), SIGCONT);
    EXPECT_EQ(child.read(7), "<enter>");
    status = child.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
