// Picks the row table for this processor once, at the first kernel call.
#include <atomic>

#include "engine/renderer/kernels.h"
#include "engine/renderer/kernels/rows.h"

namespace tinta::kernels {
namespace {

#define TINTA_ROW_TABLE(ns)                                                                          \
    detail::RowTable {                                                                              \
        ns::colorMatrixRow, ns::multiplyAlphaRow, ns::compositeRow, ns::downsampleRow, ns::blurRowsH, \
            ns::blurRowV, ns::blurRowsV, ns::drawImageRow, ns::maskRow, ns::upsampleRowV, ns::upsampleRowH          \
    }

const detail::RowTable kScalar = TINTA_ROW_TABLE(scalar);
const detail::RowTable kSse41 = TINTA_ROW_TABLE(sse41);
const detail::RowTable kAvx2 = TINTA_ROW_TABLE(avx2);

const detail::RowTable& table(Isa isa) {
    switch (isa) {
        case Isa::Avx2: return kAvx2;
        case Isa::Sse41: return kSse41;
        case Isa::Scalar: break;
    }
    return kScalar;
}

Isa best() {
    __builtin_cpu_init();
    // The AVX2 units are also built with FMA available, so both must be present.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Isa::Avx2;
    if (__builtin_cpu_supports("sse4.1")) return Isa::Sse41;
    return Isa::Scalar;
}

std::atomic<int> active{-1};

Isa current() {
    int a = active.load(std::memory_order_relaxed);
    if (a < 0) {
        a = int(best());
        active.store(a, std::memory_order_relaxed);
    }
    return Isa(a);
}

}  // namespace

const detail::RowTable& detail::scalarRows() { return kScalar; }
const detail::RowTable& detail::activeRows() { return table(current()); }

Isa activeIsa() { return current(); }

bool isaSupported(Isa isa) {
    if (isa == Isa::Scalar) return true;
    __builtin_cpu_init();
    if (isa == Isa::Sse41) return __builtin_cpu_supports("sse4.1");
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool setActiveIsa(Isa isa) {
    if (!isaSupported(isa)) return false;
    active.store(int(isa), std::memory_order_relaxed);
    return true;
}

std::string_view isaName(Isa isa) {
    switch (isa) {
        case Isa::Avx2: return "avx2";
        case Isa::Sse41: return "sse4.1";
        case Isa::Scalar: break;
    }
    return "scalar";
}

}  // namespace tinta::kernels
