// SPDX-License-Identifier: GPL-3.0-or-later
// The instruction sets that the other kernel tests compare with the scalar rows. A build for a
// processor with vector rows where none ran would pass every comparison without making one, so
// the targets are printed and such a run fails here.
#include <algorithm>
#include <cstdio>

#include "kernels_test_support.h"

namespace tinta::kernels::testing {
namespace {

const Isa kAllVector[] = {Isa::Sse41, Isa::Avx2, Isa::Avx512, Isa::Neon};

TEST(KernelTargets, EveryVectorTargetOfThisProcessorIsCompared) {
    const std::vector<Isa> isas = vectorIsas();
    std::string names;
    for (Isa isa : isas) names += (names.empty() ? "" : " ") + std::string(isaName(isa));
    std::printf("[ targets  ] vector rows compared with the scalar rows: %s\n", names.empty() ? "none" : names.c_str());
    RecordProperty("vector_targets", names.empty() ? "none" : names);
#if defined(__aarch64__)
    EXPECT_NE(std::find(isas.begin(), isas.end(), Isa::Neon), isas.end()) << "only the scalar rows ran";
#elif defined(__x86_64__)
    EXPECT_NE(std::find(isas.begin(), isas.end(), Isa::Sse41), isas.end()) << "only the scalar rows ran";
#endif
}

TEST(KernelTargets, TheWidestSupportedTargetIsChosen) {
    const std::vector<Isa> isas = vectorIsas();
    UseIsa restore(activeIsa());
    // The choice made at the first call: setActiveIsa only switches among supported ones.
    Isa widest = isas.empty() ? Isa::Scalar : isas.back();
    EXPECT_EQ(activeIsa(), widest) << isaName(activeIsa());
}

TEST(KernelTargets, ATargetThisProcessorLacksIsRefused) {
    UseIsa restore(activeIsa());
    const std::vector<Isa> isas = vectorIsas();
    ASSERT_TRUE(setActiveIsa(Isa::Scalar));
    for (Isa isa : kAllVector) {
        SCOPED_TRACE(std::string(isaName(isa)));
        bool listed = std::find(isas.begin(), isas.end(), isa) != isas.end();
        EXPECT_EQ(setActiveIsa(isa), listed);
        EXPECT_EQ(activeIsa(), listed ? isa : Isa::Scalar) << "a refused target must leave the active one";
        setActiveIsa(Isa::Scalar);
    }
#if defined(__aarch64__)
    EXPECT_FALSE(isaSupported(Isa::Sse41) || isaSupported(Isa::Avx2) || isaSupported(Isa::Avx512));
#elif defined(__x86_64__)
    EXPECT_FALSE(isaSupported(Isa::Neon));
#endif
}

}  // namespace
}  // namespace tinta::kernels::testing
