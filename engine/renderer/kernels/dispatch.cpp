// SPDX-License-Identifier: GPL-3.0-or-later
// Picks the row table for this processor once, at the first kernel call.
#include <atomic>

#if defined(__aarch64__)
#include <sys/auxv.h>
#endif

#include "engine/renderer/kernels.h"
#include "engine/renderer/kernels/rows.h"

namespace tinta::kernels {
namespace {

// Maps an instruction set to a table of row functions and keeps the process-wide choice of which
// table the kernels use. Callers such as downsample2x and drawImage fetch activeRows() at the
// start of a run and call through it for each row. The choice sits in one atomic, filled on first
// use from what the processor reports, or set beforehand or changed later through setActiveIsa.
#define TINTA_ROW_TABLE(ns)                                                                          \
    detail::RowTable {                                                                              \
        ns::colorMatrixRow, ns::multiplyAlphaRow, ns::compositeRow, ns::downsampleRow, ns::blurRowsH, \
            ns::blurRowV, ns::blurRowsV, ns::drawImageRow, ns::maskRow, ns::upsampleRowV, ns::upsampleRowH          \
    }

// The macro fills the table by position, so its list must keep the order of RowTable's fields.
const detail::RowTable kScalar = TINTA_ROW_TABLE(scalar);
#if defined(__x86_64__)
const detail::RowTable kSse41 = TINTA_ROW_TABLE(sse41);
const detail::RowTable kAvx2 = TINTA_ROW_TABLE(avx2);
// Only the blur and the colour matrix have 512-bit rows.
const detail::RowTable kAvx512 = [] {
    detail::RowTable t = kAvx2;
    t.colorMatrix = avx512::colorMatrixRow;
    t.blurH = avx512::blurRowsH;
    t.blurV = avx512::blurRowV;
    t.blurRowsV = avx512::blurRowsV;
    return t;
}();
#elif defined(__aarch64__)
const detail::RowTable kNeon = TINTA_ROW_TABLE(neon);
#endif

const detail::RowTable& table(Isa isa) {
    switch (isa) {
#if defined(__x86_64__)
        case Isa::Avx512: return kAvx512;
        case Isa::Avx2: return kAvx2;
        case Isa::Sse41: return kSse41;
#elif defined(__aarch64__)
        case Isa::Neon: return kNeon;
#endif
        // A set that this platform's build has no table for ends up with the scalar rows.
        default: break;
    }
    return kScalar;
}

bool supported(Isa isa) {
    switch (isa) {
        case Isa::Scalar: return true;
#if defined(__x86_64__)
        case Isa::Sse41: __builtin_cpu_init(); return __builtin_cpu_supports("sse4.1");
        // The AVX2 units are also built with FMA available, so both must be present.
        case Isa::Avx2: __builtin_cpu_init(); return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case Isa::Avx512:
            __builtin_cpu_init();
            // AVX2 and FMA are required too, because kAvx512 keeps the AVX2 rows wherever it has
            // none of its own.
            return supported(Isa::Avx2) && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl");
#elif defined(__aarch64__)
        // Advanced SIMD is part of every aarch64 processor that Linux runs on, but the kernel
        // still says so.
        case Isa::Neon: return (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0;
#endif
        default: return false;
    }
}

Isa best() {
    // Widest first, as the first supported one wins. Sets of another architecture can stay listed:
    // supported() answers false for them.
    for (Isa isa : {Isa::Avx512, Isa::Avx2, Isa::Sse41, Isa::Neon})
        if (supported(isa)) return isa;
    return Isa::Scalar;
}

// Negative means not chosen yet; otherwise an Isa value.
std::atomic<int> active{-1};

Isa current() {
    // Relaxed order is enough: the number publishes no other data, and threads that race here on
    // first use detect the same set.
    int a = active.load(std::memory_order_relaxed);
    if (a < 0) {
        a = int(best());
        active.store(a, std::memory_order_relaxed);
    }
    return Isa(a);
}

}  // namespace

// Unaffected by setActiveIsa, so the scalar:: entry points always run the plain rows.
const detail::RowTable& detail::scalarRows() { return kScalar; }
const detail::RowTable& detail::activeRows() { return table(current()); }

Isa activeIsa() { return current(); }

bool isaSupported(Isa isa) { return supported(isa); }

bool setActiveIsa(Isa isa) {
    // A refused set leaves the current choice in place.
    if (!isaSupported(isa)) return false;
    active.store(int(isa), std::memory_order_relaxed);
    return true;
}

std::string_view isaName(Isa isa) {
    switch (isa) {
        case Isa::Avx2: return "avx2";
        case Isa::Avx512: return "avx512";
        case Isa::Sse41: return "sse4.1";
        case Isa::Neon: return "neon";
        case Isa::Scalar: break;
    }
    return "scalar";
}

}  // namespace tinta::kernels
