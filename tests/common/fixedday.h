// A fixed day for the tests that reach today: a lookup, a calculation, a
// printout's date. While the object lives, the clock (the test hook of
// support/utday.h) stands at a fixed time and the process runs in a fixed
// time zone; afterwards the system clock and the process's own zone are
// back. So such a test gives the same result on every day and in every
// zone it runs.
//
//   class MyTest : public ::testing::Test {
//     fixedday::Fixed day_;   // 10.12.2026 12:00 UTC, Central European time
//   };
#ifndef ZOLMA_TESTS_COMMON_FIXEDDAY_H
#define ZOLMA_TESTS_COMMON_FIXEDDAY_H

#include <ctime>

namespace fixedday {

// 10.12.2026 12:00 UTC: after every dated change of the sample data set
// (the kilometres of 14.12.2025, the halt withdrawn on 14.6.2026).
inline constexpr std::time_t kSampleTime = 1796904000;

// Central European time as a rule, so that no time zone data is needed.
inline constexpr char kZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

class Fixed {
 public:
  explicit Fixed(std::time_t t = kSampleTime, const char* zone = kZone);
  ~Fixed();
  Fixed(const Fixed&) = delete;
  Fixed& operator=(const Fixed&) = delete;
};

}  // namespace fixedday

#endif
