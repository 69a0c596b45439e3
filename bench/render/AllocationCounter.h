#pragma once
// Counts every operator new of the process (a bench executable that links
// AllocationCounter.cpp replaces the global operator new and delete).

namespace bench {

// Allocations since the start of the process.
long long AllocationCount();

}  // namespace bench
