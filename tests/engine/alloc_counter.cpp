// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/engine/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace tinta::testing_support {
// Replaces the global operator new and delete with malloc and free, adding one to a shared counter
// for allocations made while a flag is on.
std::atomic<bool> countAllocations{false};
std::atomic<long> allocations{0};
}  // namespace tinta::testing_support

void* operator new(std::size_t n) {
    if (tinta::testing_support::countAllocations) ++tinta::testing_support::allocations;
    // malloc(0) may return null, which would look like failure.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
