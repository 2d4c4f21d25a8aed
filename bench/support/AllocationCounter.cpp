/*
 * Replaces global operator new and delete with malloc and free, counting each request before it is
 * served; array new gets here through the library's default.
 */
#include "AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
std::atomic<bool> gTrace{false};
thread_local bool tInTrace = false;  // backtrace() may allocate itself on its first call

__attribute__((noinline)) void Trace() {
  if (tInTrace) return;
  tInTrace = true;
  void* frames[24];
  int n = backtrace(frames, 24);
  static const char kHeader[] = "---- allocation\n";
  (void)!write(2, kHeader, sizeof kHeader - 1);
  // Skips the frames of Trace, kept separate by noinline, and operator new; unlike
  // backtrace_symbols, this call takes no heap.
  backtrace_symbols_fd(frames + 2, n - 2, 2);
  tInTrace = false;
}
}  // namespace

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gTrace.load(std::memory_order_relaxed)) Trace();
  // malloc(0) may return null, which would read as out of memory.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

long gw::bench::AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
void gw::bench::TraceAllocations(bool on) { gTrace.store(on, std::memory_order_relaxed); }
