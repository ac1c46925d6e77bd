// allocfail.h - fails the n-th heap allocation of an operation, for the
// allocation-failure tests.
//
// Linking this library into a test program replaces the global operator new
// and delete (every form) with ones that count. While armed, every allocation
// counts: each operator new, and each allocation of our own modules that asks
// the fault hook of support/utfault (message contexts, lists, file numbers,
// name entries, record blocks, chain nodes). The n-th of them fails: operator
// new throws std::bad_alloc (the nothrow forms return nullptr), a hooked site
// sees its allocation fail. Only that one fails; later ones succeed again, as
// when memory comes back. A run that finishes with Failed() false saw fewer
// than n allocations: the loop over n ends there.
//
// The counter is the process's own, with no locking: arm it only around a
// single-threaded operation. Typical use, one child process a run:
//
//   for (long n = 1;; ++n) {
//     allocfail::Arm(n);  ... run the operation ...  allocfail::Disarm();
//     if (!allocfail::Failed()) break;
//   }
//
// The runs of a walk go through one Pool, which holds as many children at
// once as the test may take cores (Jobs(): the CTest property PROCESSORS
// of every alloc-fail test gives the same number, so CTest runs other
// tests beside the walk only on the cores it leaves):
//
//   allocfail::Pool pool;
//   auto ended = [&](long n, int status) { ... judge run n ... };
//   for (long n = 1; n <= count; ++n)
//     if (pool.Fork(n, ended) == 0) { ... run n in the child, then _exit ... }
//   pool.CollectAll(ended);
#ifndef ZOLMA_TESTS_COMMON_ALLOCFAIL_H
#define ZOLMA_TESTS_COMMON_ALLOCFAIL_H

#include <sys/types.h>
#include <sys/wait.h>

namespace allocfail {

// Counts from zero again and fails the n-th allocation from now (n >= 1).
void Arm(long n);
// Stops counting; allocations succeed. Failed() and Count() keep their values.
void Disarm();
// Whether the armed allocation was reached (and failed).
bool Failed();
// Allocations counted since the last Arm.
long Count();
// Whether memory is leaked now: in the sanitizer build a leak check
// (LeakSanitizer's recoverable one, which reports the leaks on stderr and
// lets the process go on), for a run to call before it ends; elsewhere
// always false.
bool Leaked();

// Called at the moment the armed allocation fails, before the failing code
// sees it: with the hooked site that asked (support/utfault.h), or
// kUtFaultSites for an operator new. A run whose failure ends the process
// at once (the typed lists' and the message contexts' out-of-memory ends)
// notes here what failed. Null (the default) removes it; it stays set
// across Arm and Disarm. The callback must not allocate with operator new.
using FailureNote = void (*)(int site);
void SetFailureNote(FailureNote note);
// Called while armed before each counted allocation, with the number it is
// about to get (Count() + 1); null for none. The hook must not allocate. A
// test that forks a child at an allocation and calls Arm(1) in the child
// fails exactly that allocation there, without running the operation from
// its start for every n. The hook stays set until changed.
void SetCountHook(void (*hook)(long next));

// How many runs of a walk go at once: ZOLMA_ALLOCFAIL_JOBS from the
// environment when it holds a number from 1 to Pool::kMaxJobs, else the
// build's number (the tests' PROCESSORS).
int Jobs();

// The children of a walk, each tagged with its run's number n. Nothing of
// it allocates, so a count hook may fork through it in the middle of an
// allocation. A child that is itself a pool's child starts with an empty
// pool of its own.
class Pool {
 public:
  static constexpr int kMaxJobs = 8;
  explicit Pool(int jobs = allocfail::Jobs()) : jobs_(jobs < 1 ? 1 : jobs > kMaxJobs ? kMaxJobs : jobs) {}
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  int Running() const { return running_; }
  int Width() const { return jobs_; }

  // Forks run n once a place is free: runs that ended are collected
  // first (ended(n, wait status) for each, in this process). Returns 0 in
  // the child, the child's id here, -1 when fork failed.
  template <class Ended>
  pid_t Fork(long n, Ended&& ended) {
    while (Collect(false, ended)) {
    }
    while (running_ >= jobs_ && Collect(true, ended)) {
    }
    pid_t pid = fork();
    if (pid == 0) {
      running_ = 0;
      for (Slot& s : slots_) s = Slot{};
    } else if (pid > 0) {
      for (Slot& s : slots_) {
        if (s.pid == 0) {
          s = Slot{pid, n};
          ++running_;
          break;
        }
      }
    }
    return pid;
  }

  // Collects one ended run (waiting for one when block), handing it to
  // ended; false when none was collected. A child that is not the pool's
  // is collected without a call.
  template <class Ended>
  bool Collect(bool block, Ended&& ended) {
    if (running_ == 0) return false;
    int status = 0;
    pid_t pid = waitpid(-1, &status, block ? 0 : WNOHANG);
    if (pid <= 0) return false;
    for (Slot& s : slots_) {
      if (s.pid == pid) {
        const long n = s.n;
        s = Slot{};
        --running_;
        ended(n, status);
        break;
      }
    }
    return true;
  }

  // Waits for every run still going.
  template <class Ended>
  void CollectAll(Ended&& ended) {
    while (running_ > 0 && Collect(true, ended)) {
    }
  }

 private:
  struct Slot {
    pid_t pid = 0;
    long n = 0;
  };
  int jobs_;
  int running_ = 0;
  Slot slots_[kMaxJobs] = {};
};

}  // namespace allocfail

#endif  // ZOLMA_TESTS_COMMON_ALLOCFAIL_H
