#pragma once

#include <algorithm>
#include <cstring>

namespace Tarnwhelm
{
/** Four floats in one register. Lanes are built from registers, so no lane takes a round trip
    through memory, and every lane does the same IEEE arithmetic a plain float would. */
using Float4 = float __attribute__ ((vector_size (16)));

/** Four ints: the masks that comparisons of Float4 values give. */
using Int4 = int __attribute__ ((vector_size (16)));

/** The first count (up to four) floats at samples, at any alignment; the other lanes are zero. */
inline Float4 loadFloat4 (const float* samples, int count = 4) noexcept
{
    Float4 v {};
    std::memcpy (&v, samples, sizeof (float) * (size_t) count);
    return v;
}

/** Writes the first count (up to four) lanes to samples, at any alignment. */
inline void storeFloat4 (Float4 v, float* samples, int count = 4) noexcept
{
    std::memcpy (samples, &v, sizeof (float) * (size_t) count);
}

/** The helpers below take Float4 or any wider float vector (a wider one only in the files built
    for wider registers) and do the same operations in every lane. The longer ones are always
    inlined: a call inside a feedback loop keeps the loops interleaved with it from overlapping. */
template <typename Lanes>
using LaneMask = decltype (Lanes {} < Lanes {});

/** Value in every lane. Subtracting +0 changes no value, -0 included, and compiles to one
    broadcast. */
template <typename Lanes>
Lanes broadcastTo (float value) noexcept  { return value - Lanes {}; }

inline Float4 broadcast (float value) noexcept  { return broadcastTo<Float4> (value); }

/** Clears the sign bit: one instruction, where a comparison and a select take four. A negative
    zero comes out positive, which no sum, product or comparison can tell apart. */
template <typename Lanes>
Lanes abs4 (Lanes v) noexcept
{
    using Mask = LaneMask<Lanes>;
    return (Lanes) ((Mask) v & ~(Mask) broadcastTo<Lanes> (-0.0f));
}

/** a < b ? b : a: a is kept when either is not a number, and when the two are equal zeros. x86
    compilers make this one max instruction, whose operands behave exactly so. */
template <typename Lanes>
Lanes max4 (Lanes a, Lanes b) noexcept  { return a < b ? b : a; }

/** b < a ? b : a, one min instruction on x86. */
template <typename Lanes>
Lanes min4 (Lanes a, Lanes b) noexcept  { return b < a ? b : a; }

/** Within ±limit; a value that is not a number stays as it is. The magnitude is limited and
    the sign put back: the same values as a minimum and a maximum in a row, each zero keeping
    its sign, two steps sooner where a loop waits for the result. */
template <typename Lanes>
Lanes clamp4 (Lanes v, float limit) noexcept
{
    using Mask = LaneMask<Lanes>;
    const auto sign = (Mask) v & (Mask) broadcastTo<Lanes> (-0.0f);
    return (Lanes) ((Mask) min4 (abs4 (v), broadcastTo<Lanes> (limit)) | sign);
}

/** clamp4 for one float: std::clamp gives the same value in every case, the zeros' signs and
    not-a-number included. */
inline float clamp4 (float v, float limit) noexcept  { return std::clamp (v, -limit, limit); }

/** Rows become columns: lane k of the result's row r is lane r of the argument's row k. */
inline void transpose4 (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
{
    const auto lowOfAB = __builtin_shufflevector (a, b, 0, 4, 1, 5);
    const auto highOfAB = __builtin_shufflevector (a, b, 2, 6, 3, 7);
    const auto lowOfCD = __builtin_shufflevector (c, d, 0, 4, 1, 5);
    const auto highOfCD = __builtin_shufflevector (c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector (lowOfAB, lowOfCD, 0, 1, 4, 5);
    b = __builtin_shufflevector (lowOfAB, lowOfCD, 2, 3, 6, 7);
    c = __builtin_shufflevector (highOfAB, highOfCD, 0, 1, 4, 5);
    d = __builtin_shufflevector (highOfAB, highOfCD, 2, 3, 6, 7);
}

template <typename Lanes>
Lanes toFloat4 (LaneMask<Lanes> v) noexcept  { return __builtin_convertvector (v, Lanes); }

/** Towards zero; only for values below 2^31 in magnitude. */
template <typename Lanes>
LaneMask<Lanes> truncateToInt4 (Lanes v) noexcept  { return __builtin_convertvector (v, LaneMask<Lanes>); }

/** Halves away from zero, exactly as std::round. */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes round4 (Lanes v) noexcept
{
    using Mask = LaneMask<Lanes>;
    const auto whole = broadcastTo<Lanes> (8388608.0f); // 2^23: from here on every float is a whole number
    const auto magnitude = abs4 (v);
    const auto truncated = toFloat4<Lanes> (truncateToInt4 (min4 (magnitude, whole)));
    const auto rounded = magnitude - truncated >= 0.5f ? truncated + 1.0f : truncated;
    const auto withSign = (Lanes) ((Mask) rounded | ((Mask) v & (Mask) broadcastTo<Lanes> (-0.0f)));
    return magnitude < whole ? withSign : v;
}

/** e^x - 1 for x within ±30, within a few units in the last place, near zero as well. Beyond,
    the value means nothing: the caller bounds x or leaves such values unused.
    x = n ln 2 + r with |r| <= ln 2 / 2, and e^x - 1 = 2^n (e^r - 1) + (2^n - 1). */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes expMinusOne4 (Lanes x) noexcept
{
    const auto roundingShift = broadcastTo<Lanes> (12582912.0f); // 1.5 * 2^23: adding it rounds to a whole number
    const auto n = (x * 1.44269504f + roundingShift) - roundingShift;
    const auto r = (x - n * 0.693145751953125f) - n * 1.42860677e-6f;
    const auto series = 0.5f + r * (1.0f / 6.0f + r * (1.0f / 24.0f + r * (1.0f / 120.0f + r * (1.0f / 720.0f + r * (1.0f / 5040.0f)))));
    const auto expRMinusOne = r + r * r * series;
    const auto twoToN = (Lanes) ((truncateToInt4 (n) + 127) << 23);
    return twoToN * expRMinusOne + (twoToN - 1.0f);
}

/** tanh (u / 2) = (e^u - 1) / (e^u + 1), with the sign of u: a caller with the doubled
    argument at hand saves its chain a multiplication. From |u| = 30 on the ratio is one in
    float; the exponential's value is then left unused, so it needs no bound, and the sign goes
    on the numerator beside the denominator's addition: the chain of dependent steps is the
    exponential, the addition and the division. */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes tanhOfHalf4 (Lanes u) noexcept
{
    const auto magnitude = abs4 (u);
    const auto e = expMinusOne4 (magnitude);
    const auto negative = u < 0.0f;
    const auto one = broadcastTo<Lanes> (1.0f);
    const auto ratio = (negative ? -e : e) / (e + 2.0f);
    return magnitude >= 30.0f ? (negative ? -one : one) : ratio;
}

/** How a kernel body sees its lane type: a register is one or more halves of four lanes, each
    half four samples of one stream (a band's channel) or four of anything else side by side. A
    body written over LaneLayout<Lanes> runs at every width; each width's specialisation lives
    with its type. */
template <typename Lanes>
struct LaneLayout;

template <>
struct LaneLayout<Float4>
{
    static constexpr int halves = 1;
    static constexpr int samplesPerFrame = 2;

    /** Four samples from at of each half's stream. */
    [[gnu::always_inline]] static Float4 load (const float* const* streams, int at) noexcept  { return loadFloat4 (streams[0] + at); }
    [[gnu::always_inline]] static void store (Float4 v, float* const* streams, int at) noexcept  { storeFloat4 (v, streams[0] + at); }

    /** count (up to four) samples from at of each half's stream; a null stream reads zeros. */
    [[gnu::always_inline]] static Float4 loadOrZero (const float* const* streams, int at, int count) noexcept
    {
        return streams[0] != nullptr ? loadFloat4 (streams[0] + at, count) : Float4 {};
    }

    /** The first count lanes of each half to its stream from at; a null stream is skipped. */
    [[gnu::always_inline]] static void storeIfAny (Float4 v, float* const* streams, int at, int count) noexcept
    {
        if (streams[0] != nullptr)
            storeFloat4 (v, streams[0] + at, count);
    }

    /** A frame: the first two samples from at of two channels (right null for mono: zeros),
        lane 2s + c for sample s of channel c. Built from single floats: a vector half filled in
        memory would be read back before its store could be forwarded. */
    [[gnu::always_inline]] static Float4 loadFrame (const float* left, const float* right, int at) noexcept
    {
        return right != nullptr ? Float4 { left[at], right[at], left[at + 1], right[at + 1] } : Float4 { left[at], 0.0f, left[at + 1], 0.0f };
    }

    [[gnu::always_inline]] static void storeFrame (Float4 frame, float* left, float* right, int at) noexcept
    {
        left[at] = frame[0];
        left[at + 1] = frame[2];

        if (right != nullptr)
        {
            right[at] = frame[1];
            right[at + 1] = frame[3];
        }
    }

    /** Four rows of four samples become four samples of four streams, within each half. */
    [[gnu::always_inline]] static void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept  { transpose4 (a, b, c, d); }

    /** Lane k of each half in all that half's lanes. */
    template <int k>
    [[gnu::always_inline]] static Float4 spread (Float4 v) noexcept  { return __builtin_shufflevector (v, v, k, k, k, k); }

    /** In each half, lane 0 from input and lane j from lane j - 1 of previous. */
    [[gnu::always_inline]] static Float4 shiftIn (Float4 previous, Float4 input) noexcept  { return __builtin_shufflevector (previous, input, 4, 0, 1, 2); }

    /** In each half, lane k from the last lane of value k. */
    [[gnu::always_inline]] static Float4 lastLanes (Float4 first, Float4 second, Float4 third, Float4 fourth) noexcept
    {
        return __builtin_shufflevector (__builtin_shufflevector (first, second, 3, 7, 3, 7), __builtin_shufflevector (third, fourth, 3, 7, 3, 7),
                                        0, 1, 4, 5);
    }

    [[gnu::always_inline]] static Float4 half (Float4 v, int) noexcept  { return v; }
    [[gnu::always_inline]] static Float4 ofHalves (const Float4* halves) noexcept  { return halves[0]; }
};
}
