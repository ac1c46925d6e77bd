// The fork pool of the allocation-failure walks (allocfail::Pool): never
// more children at once than its width, each run collected once with its
// own number and exit status, and the width taken from the environment
// only when it is a number the pool can hold.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>

#include "tests/common/allocfail.h"

namespace {

struct Shared {
  std::atomic<int> started{0};
  std::atomic<int> running{0};
  std::atomic<int> most{0};
};

// Each run n waits until run n + width - 1 has started, so that at some
// moment `width` runs are going, then ends with exit status n.
TEST(CommonAllocFailPool, HoldsItsWidthAndCollectsEveryRunOnce) {
  constexpr int kWidth = 3, kRuns = 10;
  auto* sh = static_cast<Shared*>(mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                                       MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(sh, MAP_FAILED);
  new (sh) Shared;
  allocfail::Pool pool(kWidth);
  std::map<long, int> ended;
  auto collect = [&](long n, int status) {
    ++ended[n];
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == n) << "run " << n << ": " << status;
    EXPECT_LE(pool.Running(), kWidth - 1);
  };
  for (long n = 1; n <= kRuns; ++n) {
    pid_t pid = pool.Fork(n, collect);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      sh->started.fetch_add(1);
      const int now = sh->running.fetch_add(1) + 1;
      int most = sh->most.load();
      while (now > most && !sh->most.compare_exchange_weak(most, now)) {
      }
      const int until = std::min<int>(static_cast<int>(n) + kWidth - 1, kRuns);
      while (sh->started.load() < until) sched_yield();
      sh->running.fetch_sub(1);
      _exit(static_cast<int>(n));
    }
    EXPECT_LE(pool.Running(), kWidth);
  }
  pool.CollectAll(collect);
  EXPECT_EQ(pool.Running(), 0);
  EXPECT_EQ(sh->most.load(), kWidth);
  ASSERT_EQ(ended.size(), static_cast<size_t>(kRuns));
  for (const auto& [n, times] : ended) EXPECT_EQ(times, 1) << "run " << n;
  munmap(sh, sizeof(Shared));
}

TEST(CommonAllocFailPool, WidthFromTheEnvironmentWhenTheNumberFits) {
  const struct {
    const char* value;  // null: unset
    int width;
  } cases[] = {
      {nullptr, ZOLMA_ALLOCFAIL_JOBS}, {"1", 1}, {"8", 8}, {"9", ZOLMA_ALLOCFAIL_JOBS},
      {"0", ZOLMA_ALLOCFAIL_JOBS},     {"3x", ZOLMA_ALLOCFAIL_JOBS}, {"", ZOLMA_ALLOCFAIL_JOBS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      setenv("ZOLMA_ALLOCFAIL_JOBS", c.value, 1);
    else
      unsetenv("ZOLMA_ALLOCFAIL_JOBS");
    EXPECT_EQ(allocfail::Jobs(), c.width);
    EXPECT_EQ(allocfail::Pool().Width(), c.width);
  }
  unsetenv("ZOLMA_ALLOCFAIL_JOBS");
}

}  // namespace
