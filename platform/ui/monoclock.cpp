// monoclock.cpp - the monotonic clock of the program's waits (monoclock.h).
#include "platform/ui/monoclock.h"

#include <chrono>
#include <cstdlib>

namespace {

std::int64_t realMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
MonoClockFn g_clock = nullptr;  // null: the real clock

// The environment's speed-up, read once: 1 when unset or not a whole
// number above 1.
std::int64_t speed() {
  static const std::int64_t s = [] {
    const char* v = std::getenv(kMonoTestSpeedVariable);
    if (!v || !*v) return std::int64_t{1};
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 10);
    return (*end == '\0' && n > 1) ? std::int64_t{n} : std::int64_t{1};
  }();
  return s;
}
#endif

}  // namespace

std::int64_t MonoNowMs() {
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
  if (g_clock) return g_clock();
  return realMs() * speed();
#else
  return realMs();
#endif
}

int MonoBlockMs(int ms) {
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
  const std::int64_t s = speed();
  if (ms > 0 && s > 1) return static_cast<int>((ms + s - 1) / s);
#endif
  return ms;
}

std::int64_t MonoRealMs() { return realMs(); }

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
void MonoTestSetClock(MonoClockFn clock) { g_clock = clock; }
#endif
