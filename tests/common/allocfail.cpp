// allocfail.cpp - the counting operator new and the fault hook behind
// allocfail.h.
#include "tests/common/allocfail.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#include "support/utfault.h"

#if ZOLMA_SANITIZE
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Shared by FailThisOne and the allocfail functions with no locking; counting happens only while
// g_armed is set.
bool g_armed = false;
bool g_failed = false;
long g_count = 0;
long g_failAt = 0;
allocfail::FailureNote g_note = nullptr;
void (*g_countHook)(long) = nullptr;

// One allocation is about to happen: true when it is the one to fail.
bool FailThisOne() {
  if (!g_armed) return false;
  // The hook sees the number this allocation would get; if it calls Arm(1), g_count is reset to 0,
  // so the increment below yields 1 and this same allocation fails.
  if (g_countHook) g_countHook(g_count + 1);  // may Arm() afresh
  // Only the exact n-th count fails; later counts pass g_failAt and succeed again.
  if (++g_count != g_failAt) return false;
  g_failed = true;
  // The note runs before nullptr is returned, so it records the site before the failing code
  // reacts.
  if (g_note) g_note(UtFaultAskingSite());
  return true;
}

void* Allocate(std::size_t size, std::size_t align) {
  if (FailThisOne()) return nullptr;
  // Asking malloc for one byte instead of zero keeps a null result meaning failure, which the
  // throwing forms turn into bad_alloc.
  if (size == 0) size = 1;
  // Plain forms pass align 0, which takes this branch; only extended alignments need
  // posix_memalign.
  if (align <= alignof(std::max_align_t)) return std::malloc(size);
  void* p = nullptr;
  return posix_memalign(&p, align, size) == 0 ? p : nullptr;
}

void* AllocateOrThrow(std::size_t size, std::size_t align) {
  void* p = Allocate(size, align);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace allocfail {

void Arm(long n) {
  g_count = 0;
  g_failAt = n;
  g_failed = false;
  // Counters are reset before g_armed is set, so no allocation counts against stale values.
  UtFaultSetAnyHook(&FailThisOne);
  g_armed = true;
}

void Disarm() {
  // g_count and g_failed are left alone, so Failed() and Count() still describe the finished run.
  g_armed = false;
  UtFaultSetAnyHook(nullptr);
}

bool Failed() { return g_failed; }
long Count() { return g_count; }

bool Leaked() {
#if ZOLMA_SANITIZE
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}
void SetCountHook(void (*hook)(long next)) { g_countHook = hook; }

void SetFailureNote(FailureNote note) { g_note = note; }

int Jobs() {
  // A value is used only if strtol consumed every character and it lies in 1..kMaxJobs: "" and
  // "3x" fail the end checks, "9" fails the range, and each falls back to the build's number.
  if (const char* e = std::getenv("ZOLMA_ALLOCFAIL_JOBS")) {
    char* end = nullptr;
    const long j = std::strtol(e, &end, 10);
    if (end != e && *end == '\0' && j >= 1 && j <= Pool::kMaxJobs) return static_cast<int>(j);
  }
  return ZOLMA_ALLOCFAIL_JOBS;
}

}  // namespace allocfail

// The replaced global allocation functions. Sized and aligned deletes all
// end in free, as every allocation above came from malloc or posix_memalign.
void* operator new(std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<std::size_t>(a));
}
// The nothrow forms return the null from an armed failure instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
// std::free ignores nullptr, so deleting a failed nothrow allocation does nothing.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
