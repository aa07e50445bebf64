// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thin layer over SSE4.1, AVX2, AVX-512 or NEON intrinsics, picked by the flags of the translation unit,
// so each kernel's vector row is written once. Everything lives in the instruction set's own
// namespace. Unpacking and packing work inside 128-bit lanes; an unpack followed by a pack
// restores the original order, which is all the pixel-wise kernels need. The NEON functions
// give the results of the SSE4.1 instructions they stand for, so every row means the same on
// each instruction set.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#include <cstdint>

#if !defined(TINTA_KERNELS_ISA)
#error "simd.h belongs to the vector translation units"
#endif

namespace tinta::kernels::TINTA_KERNELS_ISA::simd {

#if defined(__x86_64__) || defined(__i386__)
// A shift count held in a register, for shifts by a count known only at run time.
using Shift = __m128i;
inline Shift shiftBy(int n) { return _mm_cvtsi32_si128(n); }
inline void prefetch(const void* p) { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0); }
#endif

#if defined(__AVX512BW__)
using I = __m512i;
using F = __m512;
constexpr int kPixels = 16;

inline I load(const uint32_t* p) { return _mm512_loadu_si512(p); }
inline I load16(const uint16_t* p) { return _mm512_loadu_si512(p); }
inline void store(uint32_t* p, I v) { _mm512_storeu_si512(p, v); }
inline void store16(uint16_t* p, I v) { _mm512_storeu_si512(p, v); }
inline I zero() { return _mm512_setzero_si512(); }
inline I set16(int x) { return _mm512_set1_epi16(short(x)); }
inline I set32(int x) { return _mm512_set1_epi32(x); }
inline I lo8(I v) { return _mm512_unpacklo_epi8(v, zero()); }
inline I hi8(I v) { return _mm512_unpackhi_epi8(v, zero()); }
inline I pack16(I lo, I hi) { return _mm512_packus_epi16(lo, hi); }
// Lane k of the pack holds lane k of lo, then lane k of hi: the 64-bit halves back in order.
inline I pack16Ordered(I lo, I hi) {
    return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), _mm512_packus_epi16(lo, hi));
}
inline I add16(I a, I b) { return _mm512_add_epi16(a, b); }
inline I sub16(I a, I b) { return _mm512_sub_epi16(a, b); }
inline I mul16(I a, I b) { return _mm512_mullo_epi16(a, b); }
inline I mulhi16(I a, I b) { return _mm512_mulhi_epu16(a, b); }
inline I mulhrs16(I a, I b) { return _mm512_mulhrs_epi16(a, b); }
inline I unpacklo8(I a, I b) { return _mm512_unpacklo_epi8(a, b); }
inline I unpackhi8(I a, I b) { return _mm512_unpackhi_epi8(a, b); }
inline I maddubs16(I a, I b) { return _mm512_maddubs_epi16(a, b); }
inline I mins16(I a, I b) { return _mm512_min_epi16(a, b); }
inline I maxs16(I a, I b) { return _mm512_max_epi16(a, b); }
inline I packus32(I a, I b) { return _mm512_packus_epi32(a, b); }
inline I unpacklo16(I a, I b) { return _mm512_unpacklo_epi16(a, b); }
inline I unpackhi16(I a, I b) { return _mm512_unpackhi_epi16(a, b); }
inline I srl16(I a, int n) { return _mm512_srli_epi16(a, unsigned(n)); }
inline I srl16v(I a, Shift n) { return _mm512_srl_epi16(a, n); }
inline I sll16(I a, int n) { return _mm512_slli_epi16(a, unsigned(n)); }
inline I min16(I a, I b) { return _mm512_min_epu16(a, b); }
inline I max16(I a, I b) { return _mm512_max_epu16(a, b); }
inline I gt16(I a, I b) { return _mm512_movm_epi16(_mm512_cmpgt_epi16_mask(a, b)); }
// The mask's bytes are all ones or all zeros, as blendv reads them.
inline I select(I mask, I yes, I no) { return _mm512_mask_blend_epi8(_mm512_movepi8_mask(mask), no, yes); }
inline I bxor(I a, I b) { return _mm512_xor_si512(a, b); }
inline I band(I a, I b) { return _mm512_and_si512(a, b); }
inline I bor(I a, I b) { return _mm512_or_si512(a, b); }
inline I shuffle8(I v, I pattern) { return _mm512_shuffle_epi8(v, pattern); }
inline I pattern(const int8_t* p16) { return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p16))); }
inline I adds8(I a, I b) { return _mm512_adds_epu8(a, b); }
inline I srl32(I a, int n) { return _mm512_srli_epi32(a, unsigned(n)); }
inline I sll32(I a, int n) { return _mm512_slli_epi32(a, unsigned(n)); }
inline I min32(I a, I b) { return _mm512_min_epi32(a, b); }
inline I max32(I a, I b) { return _mm512_max_epi32(a, b); }
inline I sra32(I a, int n) { return _mm512_srai_epi32(a, unsigned(n)); }
inline I add32(I a, I b) { return _mm512_add_epi32(a, b); }
inline I sub32(I a, I b) { return _mm512_sub_epi32(a, b); }
inline I mul32(I a, I b) { return _mm512_mullo_epi32(a, b); }
inline I madd16(I a, I b) { return _mm512_madd_epi16(a, b); }
inline I packs32(I lo, I hi) { return _mm512_packs_epi32(lo, hi); }
template <int k>
inline I spread32(I v) { return _mm512_shuffle_epi32(v, _MM_PERM_ENUM(k * 0x55)); }
inline F toFloat(I v) { return _mm512_cvtepi32_ps(v); }
inline I toInt(F v) { return _mm512_cvtps_epi32(v); }  // rounds to nearest, ties to even
inline F setf(float x) { return _mm512_set1_ps(x); }
inline F zerof() { return _mm512_setzero_ps(); }
inline F addf(F a, F b) { return _mm512_add_ps(a, b); }
inline F mulf(F a, F b) { return _mm512_mul_ps(a, b); }
inline F divf(F a, F b) { return _mm512_div_ps(a, b); }
inline F minf(F a, F b) { return _mm512_min_ps(a, b); }
inline F maxf(F a, F b) { return _mm512_max_ps(a, b); }
inline F selectPositive(F test, F yes) { return _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(test, zerof(), _CMP_GT_OQ), yes); }
inline I repeat64(__m128i v) { return _mm512_broadcastq_epi64(v); }
inline I unpacklo64(I a, I b) { return _mm512_unpacklo_epi64(a, b); }
inline I unpackhi64(I a, I b) { return _mm512_unpackhi_epi64(a, b); }
inline void storeHalf(uint32_t* p, I packed) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                        _mm512_castsi512_si256(_mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 0, 2, 4, 6), packed)));
}
constexpr int kLanes = 4;
inline I loadLanes(const uint32_t* const* p) {
    auto q = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[i])); };
    __m256i lo = _mm256_inserti128_si256(_mm256_castsi128_si256(q(0)), q(1), 1);
    __m256i hi = _mm256_inserti128_si256(_mm256_castsi128_si256(q(2)), q(3), 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
}
inline void storeLanes(uint32_t* const* p, I v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[0]), _mm512_castsi512_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[1]), _mm512_extracti32x4_epi32(v, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[2]), _mm512_extracti32x4_epi32(v, 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[3]), _mm512_extracti32x4_epi32(v, 3));
}
inline I unpacklo32(I a, I b) { return _mm512_unpacklo_epi32(a, b); }
inline I unpackhi32(I a, I b) { return _mm512_unpackhi_epi32(a, b); }
#elif defined(__AVX2__)
using I = __m256i;
using F = __m256;
constexpr int kPixels = 8;

inline I load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline I load16(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void store(uint32_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline void store16(uint16_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline I zero() { return _mm256_setzero_si256(); }
inline I set16(int x) { return _mm256_set1_epi16(short(x)); }
inline I set32(int x) { return _mm256_set1_epi32(x); }
inline I lo8(I v) { return _mm256_unpacklo_epi8(v, zero()); }
inline I hi8(I v) { return _mm256_unpackhi_epi8(v, zero()); }
inline I pack16(I lo, I hi) { return _mm256_packus_epi16(lo, hi); }
// Packs 16-bit lanes that hold pixels in memory order (lo: pixels 0-3, hi: 4-7).
inline I pack16Ordered(I lo, I hi) { return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8); }
inline I add16(I a, I b) { return _mm256_add_epi16(a, b); }
inline I sub16(I a, I b) { return _mm256_sub_epi16(a, b); }
inline I mul16(I a, I b) { return _mm256_mullo_epi16(a, b); }
inline I mulhi16(I a, I b) { return _mm256_mulhi_epu16(a, b); }
// Signed (a * b + 2^14) >> 15: a fixed-point multiply that rounds.
inline I mulhrs16(I a, I b) { return _mm256_mulhrs_epi16(a, b); }
// Bytes of a and b interleaved, within each 128-bit lane (lo8 and hi8 with b in place of zero).
inline I unpacklo8(I a, I b) { return _mm256_unpacklo_epi8(a, b); }
inline I unpackhi8(I a, I b) { return _mm256_unpackhi_epi8(a, b); }
// Unsigned bytes of a times signed bytes of b, adjacent products summed into 16-bit lanes.
inline I maddubs16(I a, I b) { return _mm256_maddubs_epi16(a, b); }
inline I mins16(I a, I b) { return _mm256_min_epi16(a, b); }
inline I maxs16(I a, I b) { return _mm256_max_epi16(a, b); }
// Within each 128-bit lane: a's four 32-bit values then b's, narrowed to 16 bits unsigned.
inline I packus32(I a, I b) { return _mm256_packus_epi32(a, b); }
inline I unpacklo16(I a, I b) { return _mm256_unpacklo_epi16(a, b); }
inline I unpackhi16(I a, I b) { return _mm256_unpackhi_epi16(a, b); }
inline I srl16(I a, int n) { return _mm256_srli_epi16(a, n); }
inline I srl16v(I a, Shift n) { return _mm256_srl_epi16(a, n); }
inline I sll16(I a, int n) { return _mm256_slli_epi16(a, n); }
inline I min16(I a, I b) { return _mm256_min_epu16(a, b); }
inline I max16(I a, I b) { return _mm256_max_epu16(a, b); }
inline I gt16(I a, I b) { return _mm256_cmpgt_epi16(a, b); }
inline I select(I mask, I yes, I no) { return _mm256_blendv_epi8(no, yes, mask); }
inline I bxor(I a, I b) { return _mm256_xor_si256(a, b); }
inline I band(I a, I b) { return _mm256_and_si256(a, b); }
inline I bor(I a, I b) { return _mm256_or_si256(a, b); }
inline I shuffle8(I v, I pattern) { return _mm256_shuffle_epi8(v, pattern); }
inline I pattern(const int8_t* p16) { return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p16))); }
inline I adds8(I a, I b) { return _mm256_adds_epu8(a, b); }
inline I srl32(I a, int n) { return _mm256_srli_epi32(a, n); }
inline I sll32(I a, int n) { return _mm256_slli_epi32(a, n); }
inline I min32(I a, I b) { return _mm256_min_epi32(a, b); }
inline I max32(I a, I b) { return _mm256_max_epi32(a, b); }
inline I sra32(I a, int n) { return _mm256_srai_epi32(a, n); }
inline I add32(I a, I b) { return _mm256_add_epi32(a, b); }
inline I sub32(I a, I b) { return _mm256_sub_epi32(a, b); }
inline I mul32(I a, I b) { return _mm256_mullo_epi32(a, b); }
// Sums of adjacent signed 16-bit products into 32-bit lanes.
inline I madd16(I a, I b) { return _mm256_madd_epi16(a, b); }
inline I packs32(I lo, I hi) { return _mm256_packs_epi32(lo, hi); }
// Each 128-bit lane's 32-bit element `k` in all four of that lane's elements.
template <int k>
inline I spread32(I v) { return _mm256_shuffle_epi32(v, k * 0x55); }
inline F toFloat(I v) { return _mm256_cvtepi32_ps(v); }
inline I toInt(F v) { return _mm256_cvtps_epi32(v); }  // rounds to nearest, ties to even
inline F setf(float x) { return _mm256_set1_ps(x); }
inline F zerof() { return _mm256_setzero_ps(); }
inline F addf(F a, F b) { return _mm256_add_ps(a, b); }
inline F mulf(F a, F b) { return _mm256_mul_ps(a, b); }
inline F divf(F a, F b) { return _mm256_div_ps(a, b); }
inline F minf(F a, F b) { return _mm256_min_ps(a, b); }
inline F maxf(F a, F b) { return _mm256_max_ps(a, b); }
inline F selectPositive(F test, F yes) { return _mm256_and_ps(_mm256_cmp_ps(test, zerof(), _CMP_GT_OQ), yes); }
inline I repeat64(__m128i v) { return _mm256_broadcastq_epi64(v); }
inline I unpacklo64(I a, I b) { return _mm256_unpacklo_epi64(a, b); }
inline I unpackhi64(I a, I b) { return _mm256_unpackhi_epi64(a, b); }
// Stores the pixels a pack16 of a vector with itself holds once: half a vector's worth.
inline void storeHalf(uint32_t* p, I packed) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
}
// Four pixels from each of kLanes rows, one row per 128-bit lane.
constexpr int kLanes = 2;
inline I loadLanes(const uint32_t* const* p) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p[0]))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[1])), 1);
}
inline void storeLanes(uint32_t* const* p, I v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[0]), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[1]), _mm256_extracti128_si256(v, 1));
}
inline I unpacklo32(I a, I b) { return _mm256_unpacklo_epi32(a, b); }
inline I unpackhi32(I a, I b) { return _mm256_unpackhi_epi32(a, b); }
#elif defined(__ARM_NEON)
using I = uint32x4_t;
using F = float32x4_t;
using Shift = int16x8_t;  // minus the count: NEON shifts right by a negative left shift
constexpr int kPixels = 4;

// The same 128 bits seen as other lanes.
inline uint8x16_t u8(I v) { return vreinterpretq_u8_u32(v); }
inline int8x16_t s8(I v) { return vreinterpretq_s8_u32(v); }
inline uint16x8_t u16(I v) { return vreinterpretq_u16_u32(v); }
inline int16x8_t s16(I v) { return vreinterpretq_s16_u32(v); }
inline int32x4_t s32(I v) { return vreinterpretq_s32_u32(v); }
inline uint64x2_t u64(I v) { return vreinterpretq_u64_u32(v); }
inline I of(uint8x16_t v) { return vreinterpretq_u32_u8(v); }
inline I of(int8x16_t v) { return vreinterpretq_u32_s8(v); }
inline I of(uint16x8_t v) { return vreinterpretq_u32_u16(v); }
inline I of(int16x8_t v) { return vreinterpretq_u32_s16(v); }
inline I of(int32x4_t v) { return vreinterpretq_u32_s32(v); }
inline I of(uint32x4_t v) { return v; }
inline I of(uint64x2_t v) { return vreinterpretq_u32_u64(v); }

inline Shift shiftBy(int n) { return vdupq_n_s16(int16_t(-n)); }
inline void prefetch(const void* p) { __builtin_prefetch(p, 0, 3); }

inline I load(const uint32_t* p) { return vld1q_u32(p); }
inline I load16(const uint16_t* p) { return of(vld1q_u16(p)); }
inline void store(uint32_t* p, I v) { vst1q_u32(p, v); }
inline void store16(uint16_t* p, I v) { vst1q_u16(p, u16(v)); }
inline I zero() { return vdupq_n_u32(0); }
inline I set16(int x) { return of(vdupq_n_s16(int16_t(x))); }
inline I set32(int x) { return of(vdupq_n_s32(x)); }
inline I lo8(I v) { return of(vmovl_u8(vget_low_u8(u8(v)))); }
inline I hi8(I v) { return of(vmovl_high_u8(u8(v))); }
// Clamped, then the low bytes: what a saturating narrow gives, in instructions that emulators
// too run as whole vectors.
inline I pack16(I lo, I hi) {
    const int16x8_t none = vdupq_n_s16(0), full = vdupq_n_s16(255);
    return of(vuzp1q_u8(vreinterpretq_u8_s16(vminq_s16(vmaxq_s16(s16(lo), none), full)),
                        vreinterpretq_u8_s16(vminq_s16(vmaxq_s16(s16(hi), none), full))));
}
inline I pack16Ordered(I lo, I hi) { return pack16(lo, hi); }
inline I add16(I a, I b) { return of(vaddq_u16(u16(a), u16(b))); }
inline I sub16(I a, I b) { return of(vsubq_u16(u16(a), u16(b))); }
inline I mul16(I a, I b) { return of(vmulq_u16(u16(a), u16(b))); }
inline I mulhi16(I a, I b) {
    uint32x4_t lo = vmull_u16(vget_low_u16(u16(a)), vget_low_u16(u16(b))), hi = vmull_high_u16(u16(a), u16(b));
    return of(vuzp2q_u16(vreinterpretq_u16_u32(lo), vreinterpretq_u16_u32(hi)));
}
// (2ab + 2^15) >> 16 is (ab + 2^14) >> 15; NEON saturates the one product SSE wraps
// (-32768 squared), which no row forms.
inline I mulhrs16(I a, I b) { return of(vqrdmulhq_s16(s16(a), s16(b))); }
inline I unpacklo8(I a, I b) { return of(vzip1q_u8(u8(a), u8(b))); }
inline I unpackhi8(I a, I b) { return of(vzip2q_u8(u8(a), u8(b))); }
inline I maddubs16(I a, I b) {
    int16x8_t lo = vmulq_s16(vreinterpretq_s16_u16(vmovl_u8(vget_low_u8(u8(a)))), vmovl_s8(vget_low_s8(s8(b))));
    int16x8_t hi = vmulq_s16(vreinterpretq_s16_u16(vmovl_high_u8(u8(a))), vmovl_high_s8(s8(b)));
    return of(vqaddq_s16(vuzp1q_s16(lo, hi), vuzp2q_s16(lo, hi)));
}
inline I mins16(I a, I b) { return of(vminq_s16(s16(a), s16(b))); }
inline I maxs16(I a, I b) { return of(vmaxq_s16(s16(a), s16(b))); }
inline I packus32(I a, I b) { return of(vqmovun_high_s32(vqmovun_s32(s32(a)), s32(b))); }
inline I unpacklo16(I a, I b) { return of(vzip1q_u16(u16(a), u16(b))); }
inline I unpackhi16(I a, I b) { return of(vzip2q_u16(u16(a), u16(b))); }
// Shifts by a register count, so that the count need not be an immediate after inlining.
inline I srl16(I a, int n) { return of(vshlq_u16(u16(a), vdupq_n_s16(int16_t(-n)))); }
inline I srl16v(I a, Shift n) { return of(vshlq_u16(u16(a), n)); }
inline I sll16(I a, int n) { return of(vshlq_u16(u16(a), vdupq_n_s16(int16_t(n)))); }
inline I min16(I a, I b) { return of(vminq_u16(u16(a), u16(b))); }
inline I max16(I a, I b) { return of(vmaxq_u16(u16(a), u16(b))); }
inline I gt16(I a, I b) { return of(vcgtq_s16(s16(a), s16(b))); }
// The mask's lanes are all ones or all zeros (a comparison's result), as blendv reads them.
inline I select(I mask, I yes, I no) { return vbslq_u32(mask, yes, no); }
inline I bxor(I a, I b) { return veorq_u32(a, b); }
inline I band(I a, I b) { return vandq_u32(a, b); }
inline I bor(I a, I b) { return vorrq_u32(a, b); }
// A table look-up gives zero for indices of 16 and more, as pshufb does for those of 128 and
// more; the rows' patterns hold only 0 to 15 and negative indices.
inline I shuffle8(I v, I pattern) { return of(vqtbl1q_u8(u8(v), u8(pattern))); }
inline I pattern(const int8_t* p16) { return of(vld1q_s8(p16)); }
inline I adds8(I a, I b) { return of(vqaddq_u8(u8(a), u8(b))); }
inline I srl32(I a, int n) { return vshlq_u32(a, vdupq_n_s32(-n)); }
inline I sll32(I a, int n) { return vshlq_u32(a, vdupq_n_s32(n)); }
inline I min32(I a, I b) { return of(vminq_s32(s32(a), s32(b))); }
inline I max32(I a, I b) { return of(vmaxq_s32(s32(a), s32(b))); }
inline I sra32(I a, int n) { return of(vshlq_s32(s32(a), vdupq_n_s32(-n))); }
inline I add32(I a, I b) { return vaddq_u32(a, b); }
inline I sub32(I a, I b) { return vsubq_u32(a, b); }
inline I mul32(I a, I b) { return vmulq_u32(a, b); }
inline I madd16(I a, I b) {
    int32x4_t lo = vmull_s16(vget_low_s16(s16(a)), vget_low_s16(s16(b))), hi = vmull_high_s16(s16(a), s16(b));
    return of(vpaddq_s32(lo, hi));
}
inline I packs32(I lo, I hi) { return of(vqmovn_high_s32(vqmovn_s32(s32(lo)), s32(hi))); }
template <int k>
inline I spread32(I v) { return vdupq_laneq_u32(v, k); }
inline F toFloat(I v) { return vcvtq_f32_s32(s32(v)); }
// Rounds to nearest, ties to even, as cvtps2dq does: adding 1.5 * 2^23 leaves the rounded value
// in the low mantissa bits. Exact below 2^22 in magnitude, which every row keeps to (channels
// and alphas in 0..255, or beyond 255 only to be clamped to it: larger values still give
// larger results). A float-to-integer conversion costs several times more under emulators.
inline I toInt(F v) {
    const F magic = vdupq_n_f32(12582912.0f);
    return vsubq_u32(vreinterpretq_u32_f32(vaddq_f32(v, magic)), vreinterpretq_u32_f32(magic));
}
inline F setf(float x) { return vdupq_n_f32(x); }
inline F zerof() { return vdupq_n_f32(0.0f); }
inline F addf(F a, F b) { return vaddq_f32(a, b); }
inline F mulf(F a, F b) { return vmulq_f32(a, b); }
inline F divf(F a, F b) { return vdivq_f32(a, b); }
// As minps and maxps: the second operand unless the first is strictly beyond it.
inline F minf(F a, F b) { return vbslq_f32(vcltq_f32(a, b), a, b); }
inline F maxf(F a, F b) { return vbslq_f32(vcgtq_f32(a, b), a, b); }
inline F selectPositive(F test, F yes) {
    return vreinterpretq_f32_u32(vandq_u32(vcgtq_f32(test, zerof()), vreinterpretq_u32_f32(yes)));
}
inline I unpacklo64(I a, I b) { return of(vzip1q_u64(u64(a), u64(b))); }
inline I unpackhi64(I a, I b) { return of(vzip2q_u64(u64(a), u64(b))); }
inline void storeHalf(uint32_t* p, I packed) { vst1_u32(p, vget_low_u32(packed)); }
constexpr int kLanes = 1;
inline I loadLanes(const uint32_t* const* p) { return load(p[0]); }
inline void storeLanes(uint32_t* const* p, I v) { store(p[0], v); }
inline I unpacklo32(I a, I b) { return vzip1q_u32(a, b); }
inline I unpackhi32(I a, I b) { return vzip2q_u32(a, b); }
#elif defined(__SSE4_1__)
using I = __m128i;
using F = __m128;
constexpr int kPixels = 4;

inline I load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline I load16(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint32_t* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void store16(uint16_t* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline I zero() { return _mm_setzero_si128(); }
inline I set16(int x) { return _mm_set1_epi16(short(x)); }
inline I set32(int x) { return _mm_set1_epi32(x); }
inline I lo8(I v) { return _mm_unpacklo_epi8(v, zero()); }
inline I hi8(I v) { return _mm_unpackhi_epi8(v, zero()); }
inline I pack16(I lo, I hi) { return _mm_packus_epi16(lo, hi); }
inline I pack16Ordered(I lo, I hi) { return _mm_packus_epi16(lo, hi); }
inline I add16(I a, I b) { return _mm_add_epi16(a, b); }
inline I sub16(I a, I b) { return _mm_sub_epi16(a, b); }
inline I mul16(I a, I b) { return _mm_mullo_epi16(a, b); }
inline I mulhi16(I a, I b) { return _mm_mulhi_epu16(a, b); }
inline I mulhrs16(I a, I b) { return _mm_mulhrs_epi16(a, b); }
inline I unpacklo8(I a, I b) { return _mm_unpacklo_epi8(a, b); }
inline I unpackhi8(I a, I b) { return _mm_unpackhi_epi8(a, b); }
inline I maddubs16(I a, I b) { return _mm_maddubs_epi16(a, b); }
inline I mins16(I a, I b) { return _mm_min_epi16(a, b); }
inline I maxs16(I a, I b) { return _mm_max_epi16(a, b); }
inline I packus32(I a, I b) { return _mm_packus_epi32(a, b); }
inline I unpacklo16(I a, I b) { return _mm_unpacklo_epi16(a, b); }
inline I unpackhi16(I a, I b) { return _mm_unpackhi_epi16(a, b); }
inline I srl16(I a, int n) { return _mm_srli_epi16(a, n); }
inline I srl16v(I a, Shift n) { return _mm_srl_epi16(a, n); }
inline I sll16(I a, int n) { return _mm_slli_epi16(a, n); }
inline I min16(I a, I b) { return _mm_min_epu16(a, b); }
inline I max16(I a, I b) { return _mm_max_epu16(a, b); }
inline I gt16(I a, I b) { return _mm_cmpgt_epi16(a, b); }
inline I select(I mask, I yes, I no) { return _mm_blendv_epi8(no, yes, mask); }
inline I bxor(I a, I b) { return _mm_xor_si128(a, b); }
inline I band(I a, I b) { return _mm_and_si128(a, b); }
inline I bor(I a, I b) { return _mm_or_si128(a, b); }
inline I shuffle8(I v, I pattern) { return _mm_shuffle_epi8(v, pattern); }
inline I pattern(const int8_t* p16) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p16)); }
inline I adds8(I a, I b) { return _mm_adds_epu8(a, b); }
inline I srl32(I a, int n) { return _mm_srli_epi32(a, n); }
inline I sll32(I a, int n) { return _mm_slli_epi32(a, n); }
inline I min32(I a, I b) { return _mm_min_epi32(a, b); }
inline I max32(I a, I b) { return _mm_max_epi32(a, b); }
inline I sra32(I a, int n) { return _mm_srai_epi32(a, n); }
inline I add32(I a, I b) { return _mm_add_epi32(a, b); }
inline I sub32(I a, I b) { return _mm_sub_epi32(a, b); }
inline I mul32(I a, I b) { return _mm_mullo_epi32(a, b); }
inline I madd16(I a, I b) { return _mm_madd_epi16(a, b); }
inline I packs32(I lo, I hi) { return _mm_packs_epi32(lo, hi); }
template <int k>
inline I spread32(I v) { return _mm_shuffle_epi32(v, k * 0x55); }
inline F toFloat(I v) { return _mm_cvtepi32_ps(v); }
inline I toInt(F v) { return _mm_cvtps_epi32(v); }
inline F setf(float x) { return _mm_set1_ps(x); }
inline F zerof() { return _mm_setzero_ps(); }
inline F addf(F a, F b) { return _mm_add_ps(a, b); }
inline F mulf(F a, F b) { return _mm_mul_ps(a, b); }
inline F divf(F a, F b) { return _mm_div_ps(a, b); }
inline F minf(F a, F b) { return _mm_min_ps(a, b); }
inline F maxf(F a, F b) { return _mm_max_ps(a, b); }
inline F selectPositive(F test, F yes) { return _mm_and_ps(_mm_cmpgt_ps(test, zerof()), yes); }
inline I repeat64(__m128i v) { return _mm_unpacklo_epi64(v, v); }
inline I unpacklo64(I a, I b) { return _mm_unpacklo_epi64(a, b); }
inline I unpackhi64(I a, I b) { return _mm_unpackhi_epi64(a, b); }
inline void storeHalf(uint32_t* p, I packed) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed); }
constexpr int kLanes = 1;
inline I loadLanes(const uint32_t* const* p) { return load(p[0]); }
inline void storeLanes(uint32_t* const* p, I v) { store(p[0], v); }
inline I unpacklo32(I a, I b) { return _mm_unpacklo_epi32(a, b); }
inline I unpackhi32(I a, I b) { return _mm_unpackhi_epi32(a, b); }
#else
#error "simd.h needs SSE4.1, AVX2 or NEON"
#endif

// Within each 128-bit lane, four rows of four 32-bit values become four columns: v[j] gets
// value j of each of v[0] to v[3]. Its own inverse.
inline void transpose4(I (&v)[4]) {
    I t0 = unpacklo32(v[0], v[1]), t1 = unpackhi32(v[0], v[1]);
    I t2 = unpacklo32(v[2], v[3]), t3 = unpackhi32(v[2], v[3]);
    v[0] = unpacklo64(t0, t2);
    v[1] = unpackhi64(t0, t2);
    v[2] = unpacklo64(t1, t3);
    v[3] = unpackhi64(t1, t3);
}

// x / 255 rounded, for x up to 65025 in 16-bit lanes.
inline I div255(I x) {
    I t = add16(x, set16(128));
    return srl16(add16(t, srl16(t, 8)), 8);
}

// Each pixel's alpha copied into its four 16-bit lanes (after lo8 / hi8).
#if defined(__ARM_NEON)
// By shifts within each pixel's 64 bits: a table look-up costs several times more.
inline I alphas16(I v) {
    uint64x2_t a = vshrq_n_u64(u64(v), 48);
    a = vsliq_n_u64(a, a, 16);
    return of(vsliq_n_u64(a, a, 32));
}
#else
inline I alphas16(I v) {
    static constexpr int8_t kPattern[16] = {6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15};
    return shuffle8(v, pattern(kPattern));
}
#endif

// a - b per channel in 16-bit lanes: the halves lo8 and hi8 would give.
#if !defined(__ARM_NEON)
inline I differenceLo(I a, I b) { return maddubs16(unpacklo8(a, b), set16(int16_t(0xff01))); }
inline I differenceHi(I a, I b) { return maddubs16(unpackhi8(a, b), set16(int16_t(0xff01))); }
#endif

// Within each 64-bit half of a 128-bit lane, 16-bit lanes 0-3 of the low half beside those of
// the high half: [0 4 1 5 2 6 3 7].
#if defined(__ARM_NEON)
inline I interleaveHalves16(I v) { return of(vzip1q_u16(u16(v), vextq_u16(u16(v), u16(v), 4))); }
#else
inline I interleaveHalves16(I v) {
    static constexpr int8_t kPairs[16] = {0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15};
    return shuffle8(v, pattern(kPairs));
}
#endif

// A block's channels in 16-bit lanes, in two vectors. On x86 they are unpacked (lo8, hi8: the
// first and second half of each 128-bit lane's pixels); on NEON they are the even bytes of every
// pixel (blue, red) and the odd ones (green, alpha), split by ands and shifts: NEON widens and
// narrows at half width (emulators of it lane by lane), and the split runs at full width
// everywhere. Lane-wise arithmetic means the same in either layout; what is one value per pixel
// goes through alphas or perPixel, which lay it out as the halves are.
struct Halves {
    I lo, hi;
};
#if defined(__ARM_NEON)
inline Halves unpack(I v) { return {band(v, set16(0xff)), srl16(v, 8)}; }
// Lanes clamped to 0..255 as signed values, as pack16 does, then back to bytes.
inline I pack(Halves h) {
    const I none = zero(), full = set16(255);
    return bor(mins16(maxs16(h.lo, none), full), sll16(mins16(maxs16(h.hi, none), full), 8));
}
// The same for lanes known to be within 0..255.
inline I packInRange(Halves h) { return bor(h.lo, sll16(h.hi, 8)); }
// Each lane's pixel alpha.
inline Halves alphas(Halves h) {
    I a = mul32(srl32(h.hi, 16), set32(0x10001));
    return {a, a};
}
// The alphas of a block's pixels, laid out as unpack lays out their channels.
inline Halves alphasOf(I v) {
    I a = mul32(srl32(v, 24), set32(0x10001));
    return {a, a};
}
// Whether every pixel's alpha is 255.
inline bool opaque(Halves h) { return vminvq_u32(vcgeq_u32(h.hi, vdupq_n_u32(255u << 16))) != 0; }
// A value per pixel, held in both 16-bit lanes of each pixel's 32 bits, for every lane of it.
inline Halves perPixel(I v) { return {v, v}; }
// Sums of adjacent 32-bit lanes: a's pairs, then b's.
inline I addPairs32(I a, I b) { return vpaddq_u32(a, b); }
#else
inline Halves unpack(I v) { return {lo8(v), hi8(v)}; }
inline I pack(Halves h) { return pack16(h.lo, h.hi); }
inline I packInRange(Halves h) { return pack16(h.lo, h.hi); }
inline Halves alphas(Halves h) { return {alphas16(h.lo), alphas16(h.hi)}; }
inline Halves alphasOf(I v) { return alphas(unpack(v)); }
inline Halves perPixel(I v) { return {unpacklo32(v, v), unpackhi32(v, v)}; }
#endif
// a - b per channel, in 16-bit lanes that wrap.
inline Halves difference(I a, I b) {
#if defined(__ARM_NEON)
    Halves x = unpack(a), y = unpack(b);
    return {sub16(x.lo, y.lo), sub16(x.hi, y.hi)};
#else
    return {differenceLo(a, b), differenceHi(a, b)};
#endif
}

// The four channels of each pixel as floats: B, G, R, A.
struct Channels {
    F b, g, r, a;
};
inline Channels split(I px) {
    I m = set32(255);
    return {toFloat(band(px, m)), toFloat(band(srl32(px, 8), m)), toFloat(band(srl32(px, 16), m)),
            toFloat(srl32(px, 24))};
}
// Rounds and joins channels already within 0..255.
inline I join(F b, F g, F r, F a) {
    return bor(bor(toInt(b), sll32(toInt(g), 8)), bor(sll32(toInt(r), 16), sll32(toInt(a), 24)));
}

// Blocks that the rows work on side by side: NEON's arithmetic takes several cycles before its
// result can be used (and an emulator's far more, each result going through memory), so
// independent blocks in flight keep the units busy.
#if defined(__ARM_NEON)
constexpr int kBlocksInFlight = 4;
#else
constexpr int kBlocksInFlight = 1;
#endif

// Runs `block` over a row of `n` pixels in place, kPixels at a time; the last few go through a
// zero-padded copy so that nothing is read or written past the row's end.
template <class Block>
inline void mapRow(uint32_t* px, int n, Block&& block) {
    int i = 0;
    if constexpr (kBlocksInFlight > 1)
        for (; i + kBlocksInFlight * kPixels <= n; i += kBlocksInFlight * kPixels) {
            I r[kBlocksInFlight];
            for (int k = 0; k < kBlocksInFlight; ++k) r[k] = block(load(px + i + k * kPixels));
            for (int k = 0; k < kBlocksInFlight; ++k) store(px + i + k * kPixels, r[k]);
        }
    for (; i + kPixels <= n; i += kPixels) store(px + i, block(load(px + i)));
    if (i < n) {
        uint32_t tmp[kPixels] = {};
        for (int j = 0; j < n - i; ++j) tmp[j] = px[i + j];
        store(tmp, block(load(tmp)));
        for (int j = 0; j < n - i; ++j) px[i + j] = tmp[j];
    }
}

// The same with a second row read beside the first: block(own pixels, other pixels).
template <class Block>
inline void mapRow(uint32_t* px, const uint32_t* other, int n, Block&& block) {
    int i = 0;
    if constexpr (kBlocksInFlight > 1)
        for (; i + kBlocksInFlight * kPixels <= n; i += kBlocksInFlight * kPixels) {
            I r[kBlocksInFlight];
            for (int k = 0; k < kBlocksInFlight; ++k) r[k] = block(load(px + i + k * kPixels), load(other + i + k * kPixels));
            for (int k = 0; k < kBlocksInFlight; ++k) store(px + i + k * kPixels, r[k]);
        }
    for (; i + kPixels <= n; i += kPixels) store(px + i, block(load(px + i), load(other + i)));
    if (i < n) {
        uint32_t p[kPixels] = {}, o[kPixels] = {};
        for (int j = 0; j < n - i; ++j) p[j] = px[i + j], o[j] = other[i + j];
        store(p, block(load(p), load(o)));
        for (int j = 0; j < n - i; ++j) px[i + j] = p[j];
    }
}

}  // namespace tinta::kernels::TINTA_KERNELS_ISA::simd
