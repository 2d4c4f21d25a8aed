#pragma once
// Counts every heap allocation of the process (global operator new is replaced in
// AllocationCounter.cpp), so a benchmark can show that a running scene allocates nothing per frame.

namespace gw::bench {

long AllocationCount();

}  // namespace gw::bench
