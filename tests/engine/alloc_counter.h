// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>

namespace tinta::testing_support {

// Counts calls of the global operator new while counting is on (the replacement lives in
// alloc_counter.cpp, linked only into the tests that use it).
extern std::atomic<bool> countAllocations;
extern std::atomic<long> allocations;

}  // namespace tinta::testing_support
