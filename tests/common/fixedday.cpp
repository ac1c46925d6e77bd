// A fixed day for the tests (see fixedday.h).
#include "tests/common/fixedday.h"

#include "support/utday.h"

namespace fixedday {

Fixed::Fixed(std::time_t t, const char* zone) {
  UtTestSetTimeZone(zone);
  UtTestSetFixedTime(t);
}

Fixed::~Fixed() {
  UtTestSetClock(nullptr);
  UtTestSetTimeZone(nullptr);
}

}  // namespace fixedday
