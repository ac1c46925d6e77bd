// monoclock.h - the monotonic clock that the program's waits read.
//
// Every wait with a limit (the Escape delay of the key reader, the print
// layer's waits for the print service) reads MonoNowMs(), never
// std::chrono::steady_clock directly, so that a test can run a long limit
// on a clock it sets: MonoTestSetClock replaces the clock for the whole
// process, and a build with the test hooks also takes a speed-up factor
// from the environment (kMonoTestSpeedVariable) for tests that run the
// whole program. A build without the test hooks has neither.
#ifndef ZOLMA_PLATFORM_UI_MONOCLOCK_H
#define ZOLMA_PLATFORM_UI_MONOCLOCK_H

#include <cstdint>

// Milliseconds on a clock that never goes back (not the time of day).
std::int64_t MonoNowMs();

// The real milliseconds to block in poll() or a like call for a wait of
// ms on this clock: ms itself, or less when a test speeds the clock up
// (at least 1 for a wait above 0), so that a sped-up wait also ends sooner.
int MonoBlockMs(int ms);

// Milliseconds on the real monotonic clock, which no test sets or speeds
// up: for a guard against a hang, not for one of the program's waits.
std::int64_t MonoRealMs();

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
// Replaces the clock: every later reading returns clock(); null restores
// the real one.
using MonoClockFn = std::int64_t (*)();
void MonoTestSetClock(MonoClockFn clock);
// A whole number N > 1 here makes the real clock run N times as fast.
inline constexpr char kMonoTestSpeedVariable[] = "ZOLMA_TEST_CLOCK_SPEED";
#endif

#endif  // ZOLMA_PLATFORM_UI_MONOCLOCK_H
