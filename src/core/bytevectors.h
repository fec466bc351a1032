#pragma once

#include <QtGlobal>

#include <atomic>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// Byte vectors of the widths the processor offers, with the few operations
// the byte scans use, so that one template serves every width. SSE2 is there
// on every x86-64 processor; AVX2 is asked for at run time (hasAvx2()), in
// functions built for it (QINDRAL_AVX2_FUNCTION) that inline the templates.
namespace ByteVectors {

// The vectors are passed only between functions inlined into one another,
// never across a call between code built for different processors: the
// warning about the calling convention of AVX vectors (given where templates
// are instantiated, at the end of the file that includes this) does not apply.
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#ifdef __SSE2__
struct Sse2
{
    using Vector = __m128i;
    static constexpr int width = 16;
    static Vector load(const unsigned char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static Vector splat(int v) { return _mm_set1_epi8(static_cast<char>(v)); }
    static Vector equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static Vector both(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static Vector minus(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
    static Vector atMost(Vector a, Vector b) { return _mm_cmpeq_epi8(_mm_min_epu8(a, b), a); }
    static quint32 bits(Vector v) { return static_cast<quint32>(_mm_movemask_epi8(v)); }
};
#endif

// Whether the scans may use AVX2 where the processor has it; the tests turn
// it off to run the SSE2 code, which processors without AVX2 take.
inline std::atomic_bool &avx2Allowed()
{
    static std::atomic_bool allowed{true};
    return allowed;
}

// GCC's target pragma builds the AVX2 operations below; clang (the fuzzing
// build) lacks it and uses SSE2 alone, which the fuzzers so exercise.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QINDRAL_HAVE_AVX2 1
#define QINDRAL_AVX2_FUNCTION __attribute__((target("avx2")))
#pragma GCC push_options
#pragma GCC target("avx2")
struct Avx2
{
    using Vector = __m256i;
    static constexpr int width = 32;
    static Vector load(const unsigned char *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
    static Vector splat(int v) { return _mm256_set1_epi8(static_cast<char>(v)); }
    static Vector equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    static Vector either(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static Vector both(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static Vector minus(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
    static Vector atMost(Vector a, Vector b) { return _mm256_cmpeq_epi8(_mm256_min_epu8(a, b), a); }
    static quint32 bits(Vector v) { return static_cast<quint32>(_mm256_movemask_epi8(v)); }
};
#pragma GCC pop_options

inline bool hasAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes && avx2Allowed().load(std::memory_order_relaxed);
}
#endif

// Bytes equal to value, and bytes in lo..hi (unsigned).
template <typename Ops> [[gnu::always_inline]] inline typename Ops::Vector equalTo(typename Ops::Vector x, int value)
{
    return Ops::equal(x, Ops::splat(value));
}

template <typename Ops>
[[gnu::always_inline]] inline typename Ops::Vector within(typename Ops::Vector x, int lo, int hi)
{
    return Ops::atMost(Ops::minus(x, Ops::splat(lo)), Ops::splat(hi - lo));
}

} // namespace ByteVectors
