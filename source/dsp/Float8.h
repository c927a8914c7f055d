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

/** count (up to four) floats from samples, zeros where it is null. */
static inline Float4 loadHalf (const float* samples, int count) noexcept
{
    Float4 half {};

    if (samples != nullptr)
        std::memcpy (&half, samples, sizeof (float) * (size_t) count);

    return half;
}

static inline void storeHalf (Float4 half, float* samples, int count) noexcept
{
    if (samples != nullptr)
        std::memcpy (samples, &half, sizeof (float) * (size_t) count);
}

/** Two halves of four lanes: the low half first. Its functions are only called from the AVX2
    kernel file, and call nothing built for four lanes. */
template <>
struct LaneLayout<Float8>
{
    static constexpr int halves = 2;
    static constexpr int samplesPerFrame = 4;

    static Float8 load (const float* const* streams, int at) noexcept  { return loadHalves (streams[0] + at, streams[1] + at); }
    static void store (Float8 v, float* const* streams, int at) noexcept  { storeHalves (v, streams[0] + at, streams[1] + at); }

    static Float8 loadOrZero (const float* const* streams, int at, int count) noexcept
    {
        const auto from = [at] (const float* samples) { return samples != nullptr ? samples + at : nullptr; };
        return joinHalves (loadHalf (from (streams[0]), count), loadHalf (from (streams[1]), count));
    }

    static void storeIfAny (Float8 v, float* const* streams, int at, int count) noexcept
    {
        const auto to = [at] (float* samples) { return samples != nullptr ? samples + at : nullptr; };
        storeHalf (lowHalf (v), to (streams[0]), count);
        storeHalf (highHalf (v), to (streams[1]), count);
    }

    static Float8 loadFrame (const float* left, const float* right, int at) noexcept
    {
        Float4 leftSamples, rightSamples {};
        std::memcpy (&leftSamples, left + at, sizeof (leftSamples));

        if (right != nullptr)
            std::memcpy (&rightSamples, right + at, sizeof (rightSamples));

        return __builtin_shufflevector (leftSamples, rightSamples, 0, 4, 1, 5, 2, 6, 3, 7);
    }

    static void storeFrame (Float8 frame, float* left, float* right, int at) noexcept
    {
        const Float4 leftSamples = __builtin_shufflevector (frame, frame, 0, 2, 4, 6);
        std::memcpy (left + at, &leftSamples, sizeof (leftSamples));

        if (right != nullptr)
        {
            const Float4 rightSamples = __builtin_shufflevector (frame, frame, 1, 3, 5, 7);
            std::memcpy (right + at, &rightSamples, sizeof (rightSamples));
        }
    }

    static void transpose (Float8& a, Float8& b, Float8& c, Float8& d) noexcept  { transposeHalves (a, b, c, d); }

    template <int k>
    static Float8 spread (Float8 v) noexcept  { return __builtin_shufflevector (v, v, k, k, k, k, k + 4, k + 4, k + 4, k + 4); }

    static Float8 shiftIn (Float8 previous, Float8 input) noexcept
    {
        return __builtin_shufflevector (previous, input, 8, 0, 1, 2, 12, 4, 5, 6);
    }

    static Float8 lastLanes (Float8 first, Float8 second, Float8 third, Float8 fourth) noexcept
    {
        const auto firstPair = __builtin_shufflevector (first, second, 3, 11, 3, 11, 7, 15, 7, 15);
        const auto secondPair = __builtin_shufflevector (third, fourth, 3, 11, 3, 11, 7, 15, 7, 15);
        return __builtin_shufflevector (firstPair, secondPair, 0, 1, 8, 9, 4, 5, 12, 13);
    }

    static Float4 half (Float8 v, int h) noexcept  { return h == 0 ? lowHalf (v) : highHalf (v); }
    static Float8 ofHalves (const Float4* halves) noexcept  { return joinHalves (halves[0], halves[1]); }
};
}
