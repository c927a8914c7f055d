#pragma once

#include "dsp/Float4.h"

namespace Tarnwhelm
{
/** Eight floats in one register: only the AVX2 kernel files include this. Everything here
    takes eight-lane values or has internal linkage, so no function in it can stand in for one
    built without AVX2. */
using Float8 = float __attribute__ ((vector_size (32)));

/** Two four-lane values side by side, the first in the low half. */
static inline Float8 joinHalves (Float4 low, Float4 high) noexcept
{
    return __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

static inline Float4 lowHalf (Float8 v) noexcept   { return __builtin_shufflevector (v, v, 0, 1, 2, 3); }
static inline Float4 highHalf (Float8 v) noexcept  { return __builtin_shufflevector (v, v, 4, 5, 6, 7); }

/** Four floats from each place, at any alignment, the first place's in the low half. */
static inline Float8 loadHalves (const float* low, const float* high) noexcept
{
    Float4 first, second;
    std::memcpy (&first, low, sizeof (Float4));
    std::memcpy (&second, high, sizeof (Float4));
    return joinHalves (first, second);
}

/** The halves are copied as bytes: a half taken by a shuffle would be stored through one more
    instruction. */
static inline void storeHalves (Float8 v, float* low, float* high) noexcept
{
    std::memcpy (low, &v, sizeof (Float4));
    std::memcpy (high, reinterpret_cast<const char*> (&v) + sizeof (Float4), sizeof (Float4));
}

/** A 4 × 4 transpose in each half: rows become columns within a half, using only the shuffles
    that stay within a half, which are the cheap ones. */
inline void transposeHalves (Float8& a, Float8& b, Float8& c, Float8& d) noexcept
{
    const auto lowOfAB = __builtin_shufflevector (a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    const auto highOfAB = __builtin_shufflevector (a, b, 2, 10, 3, 11, 6, 14, 7, 15);
    const auto lowOfCD = __builtin_shufflevector (c, d, 0, 8, 1, 9, 4, 12, 5, 13);
    const auto highOfCD = __builtin_shufflevector (c, d, 2, 10, 3, 11, 6, 14, 7, 15);
    a = __builtin_shufflevector (lowOfAB, lowOfCD, 0, 1, 8, 9, 4, 5, 12, 13);
    b = __builtin_shufflevector (lowOfAB, lowOfCD, 2, 3, 10, 11, 6, 7, 14, 15);
    c = __builtin_shufflevector (highOfAB, highOfCD, 0, 1, 8, 9, 4, 5, 12, 13);
    d = __builtin_shufflevector (highOfAB, highOfCD, 2, 3, 10, 11, 6, 7, 14, 15);
}
}
