// printowned.h - owners for the objects of the C libraries that the real
// backend calls (cairo, fontconfig, CUPS): each released by its library's
// own function when its owner goes, on every way out.
#ifndef ZOLMA_PLATFORM_PRINT_PRINTOWNED_H
#define ZOLMA_PLATFORM_PRINT_PRINTOWNED_H

#include <memory>

template <auto Free>
struct PrRelease {
  template <class T>
  void operator()(T* p) const noexcept {
    Free(p);
  }
};
template <class T, auto Free>
using PrOwned = std::unique_ptr<T, PrRelease<Free>>;

#endif  // ZOLMA_PLATFORM_PRINT_PRINTOWNED_H
