/*
 * Checks the four-lane float helpers against the standard library and against plain scalar
 * references. round4 must match std::round bit for bit, including the sign of zero. expMinusOne4
 * and tanhOfHalf4 must stay within a relative error of 3e-7 of the same function worked out in
 * double. clamp4 must give the exact bits of a minimum followed by a maximum, and transpose4 must
 * swap rows and columns. sweep builds vectors from evenly spaced values and hands each one to a
 * check, and closeTo turns a vector function and its exact double counterpart into such a check.
 */
#include "dsp/Float4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Tarnwhelm
{
namespace
{
    /** Runs check on evenly spaced values from low to high, four at a time. */
    template <typename Check>
    void sweep (float low, float high, int count, Check&& check)
    {
        // Steps by four because each vector takes four consecutive indices; with the counts used
        // here, all multiples of four, index i + lane runs from 0 to count - 1, so the sweep stops
        // one step short of high.
        for (int i = 0; i < count; i += 4)
        {
            Float4 v;

            // For sweep (-70000, 70000, 400000) the step is 0.35, so index 10 gives -69996.5 and
            // many values land exactly on halves.
            for (int lane = 0; lane < 4; ++lane)
                v[lane] = low + (high - low) * (float) (i + lane) / (float) count;

            check (v);
        }
    }

    double relativeError (float value, double exact)
    {
        // Falls back to the absolute error when the exact result is 0, where a relative error
        // would divide by zero; a result of 1e-8 against an exact 0 counts as 1e-8.
        return exact == 0.0 ? std::abs ((double) value) : std::abs ((double) value - exact) / std::abs (exact);
    }

    /** A check that function agrees with exact, worked out in double, to within 3e-7 in every lane. */
    template <typename Function, typename Exact>
    auto closeTo (Function function, Exact exact)
    {
        return [function, exact] (Float4 v)
        {
            const auto result = function (v);

            // ASSERT_LT returns from the lambda on the first failing lane, so the remaining lanes
            // of that vector go unchecked.
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_LT (relativeError (result[lane], exact ((double) v[lane])), 3.0e-7) << "value " << v[lane];
        };
    }
}

TEST (Float4, RoundsHalvesAwayFromZeroExactlyAsStdRound)
{
    const auto expectSame = [] (Float4 v)
    {
        const auto rounded = round4 (v);

        for (int lane = 0; lane < 4; ++lane)
        {
            const auto expected = std::round (v[lane]);
            ASSERT_EQ (rounded[lane], expected) << "value " << v[lane];
            // ASSERT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared separately; an
            // input such as -0.3 must come back as -0.0.
            ASSERT_EQ (std::signbit (rounded[lane]), std::signbit (expected)) << "value " << v[lane];
        }
    };

    sweep (-70000.0f, 70000.0f, 400000, expectSame);
    expectSame (Float4 { 0.5f, -0.5f, 2.5f, -2.5f });
    // 0.49999997 is the float just below 0.5 and must round to 0; ±8388607.5 are the largest
    // floats that still carry a half.
    expectSame (Float4 { 0.49999997f, -0.49999997f, 8388607.5f, -8388607.5f });
    // Huge values are already whole and must pass unchanged.
    expectSame (Float4 { 0.0f, -0.0f, 1.0e10f, -3.0e38f });
    // 16777217.0f is not representable and becomes 16777216; tiny values such as 1e-30 must round
    // to a zero that keeps their sign.
    expectSame (Float4 { 16777217.0f, -4194303.5f, 1.0e-30f, -1.0e-30f });
}

TEST (Float4, ExpMinusOneIsAccurateNearZeroAndAcrossItsRange)
{
    const auto expectClose = closeTo (expMinusOne4<Float4>, [] (double x) { return std::expm1 (x); });

    sweep (-30.0f, 30.0f, 200000, expectClose);
    // A finer sweep around zero, where the result is small and relative error is most sensitive.
    sweep (-1.0e-3f, 1.0e-3f, 20000, expectClose);
    expectClose (Float4 { 1.0e-20f, -1.0e-20f, 0.34657359f, -0.34657359f });
}

TEST (Float4, TanhIsAccurateNearZeroAndSaturatesToOne)
{
    const auto expectClose = closeTo (tanhOfHalf4<Float4>, [] (double u) { return std::tanh (u / 2.0); });

    sweep (-24.0f, 24.0f, 200000, expectClose);
    sweep (-1.0e-3f, 1.0e-3f, 20000, expectClose);

    // Large inputs, up to infinity, must saturate to exactly ±1 rather than only approach it.
    const auto far = tanhOfHalf4 (Float4 { 30.0f, -40.0f, 1.0e30f, -std::numeric_limits<float>::infinity() });
    EXPECT_EQ (far[0], 1.0f);
    EXPECT_EQ (far[1], -1.0f);
    EXPECT_EQ (far[2], 1.0f);
    EXPECT_EQ (far[3], -1.0f);

    // -0.0 must come out without a sign bit, NaN must propagate, and 29.999998, just below 30,
    // must already read exactly 1.
    const auto zeros = tanhOfHalf4 (Float4 { 0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 29.999998f });
    EXPECT_FALSE (std::signbit (zeros[0]));
    EXPECT_FALSE (std::signbit (zeros[1]));
    EXPECT_TRUE (std::isnan (zeros[2]));
    EXPECT_EQ (zeros[3], 1.0f);
}

// The same bits as a minimum and then a maximum, signed zeros and not-a-number included.
TEST (Float4, ClampGivesTheBitsOfAMinimumAndAMaximum)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();
    // Sixteen values make four vectors: edges at ±4, values just inside and outside them, signed
    // zeros, both NaN signs, infinities and the subnormal 1e-40.
    const float values[] { -5.0f, 5.0f, 3.5f, -3.999999f, 4.0f, -4.0f, 0.0f, -0.0f, nan, -nan, infinity, -infinity, 1.0e-40f, -1.0e30f, 4.0000005f, -2.5f };

    for (size_t i = 0; i < std::size (values); i += 4)
    {
        const auto v = loadFloat4 (values + i);
        const auto clamped = clamp4 (v, 4.0f);

        for (int lane = 0; lane < 4; ++lane)
        {
            const auto x = v[lane];
            // Reference clamp: NaN passes through unchanged, and ±0.0 and values inside ±4 fail
            // both comparisons and keep their own bits.
            const auto expected = x != x ? x : (x > 4.0f ? 4.0f : (x < -4.0f ? -4.0f : x));
            const auto actual = clamped[lane];
            // memcmp compares bits, so -0.0 against 0.0 and the sign of a NaN both count.
            EXPECT_EQ (std::memcmp (&actual, &expected, sizeof (float)), 0) << "value " << x;
        }
    }
}

TEST (Float4, TransposeTurnsRowsIntoColumns)
{
    Float4 a { 0.0f, 1.0f, 2.0f, 3.0f }, b { 10.0f, 11.0f, 12.0f, 13.0f }, c { 20.0f, 21.0f, 22.0f, 23.0f }, d { 30.0f, 31.0f, 32.0f, 33.0f };
    transpose4 (a, b, c, d);
    const Float4 rows[] { a, b, c, d };

    // After the transpose, row r lane l holds what was row l lane r; row 1 lane 2, for example,
    // holds c's lane 1, which is 21.
    for (int row = 0; row < 4; ++row)
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ (rows[row][lane], (float) (10 * lane + row)) << "row " << row << " lane " << lane;
}
}
