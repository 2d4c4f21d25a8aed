#pragma once
// Counts every heap allocation of the process (global operator new is replaced in
// AllocationCounter.cpp), so a benchmark can show that a running scene allocates nothing per frame.

namespace gw::bench {

long AllocationCount();
// While on, every allocation prints a backtrace to stderr (link with -rdynamic to see names).
void TraceAllocations(bool on);

}  // namespace gw::bench
