/*
 * Checks saturate and curveGain for every curve type. The tests cover exact output values at
 * chosen drives and inputs, identity at zero drive, zero staying zero, the half fade at drive
 * 0.005, and curve slopes at zero. Indices outside the table (its size, and -1) must pass input
 * through unchanged.
 */
#include "dsp/SaturationCurves.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    // saturate and curveGain take a plain int, so each enum value is cast once here.
    constexpr int tape = (int) SaturationType::tape, tube = (int) SaturationType::tube,
                  overdrive = (int) SaturationType::overdrive, fuzz = (int) SaturationType::fuzz,
                  digital = (int) SaturationType::digital, wavefolder = (int) SaturationType::wavefolder;

    // The first index past the table: no curve, so no shaping.
    constexpr int noCurve = SaturationCurveTable::size;

    struct CurveCase
    {
        int type;
        float drive, input, expected;
    };

    class CurveValue : public testing::TestWithParam<CurveCase> {};
}

TEST_P (CurveValue, MatchesTheCurveExactly)
{
    const auto& c = GetParam();
    // The cross-fade x + (s - x) costs at most a rounding step at the input's magnitude.
    const auto tolerance = 1.0e-6f * std::max (1.0f, std::abs (c.input));
    // With input 10, for example, the tolerance widens to 1e-5.
    EXPECT_NEAR (saturate (c.type, c.input, c.drive), c.expected, tolerance)
        << "type " << c.type << " drive " << c.drive << " input " << c.input;
}

INSTANTIATE_TEST_SUITE_P (Saturation, CurveValue, testing::Values (
    CurveCase { tape, 1.0f, 1.0f, 1.0f },
    CurveCase { tape, 1.0f, 10.0f, 1.0f / std::tanh (6.0f) },
    CurveCase { tube, 0.5f, 100.0f, 1.0f },
    CurveCase { tube, 0.01f, -20.0f, -0.7f },
    CurveCase { overdrive, 1.0f, 1.0f, 0.9f },
    CurveCase { fuzz, 1.0f, 1.0f / 11.0f, 1.0f },
    CurveCase { fuzz, 1.0f, -0.5f, -1.0f },
    CurveCase { fuzz, 1.0f, 1.0f / 22.0f, 0.75f },
    CurveCase { digital, 1.0f, 0.3f, 0.25f },
    CurveCase { digital, 1.0f, 0.375f, 0.5f },
    CurveCase { digital, 0.5f, 1.0f / 1024.0f, 1.0f / 512.0f },
    CurveCase { wavefolder, 0.25f, 0.25f, 0.5f },
    CurveCase { wavefolder, 0.25f, 0.5f, 1.0f },
    CurveCase { wavefolder, 0.25f, 1.0f, 0.0f },
    CurveCase { wavefolder, 0.25f, 1.5f, -1.0f },
    CurveCase { noCurve, 1.0f, 0.8f, 0.8f },
    CurveCase { -1, 1.0f, -0.3f, -0.3f }));

TEST (Saturation, DriveZeroIsTheIdentityAndZeroStaysZeroForEveryType)
{
    // The <= bound includes noCurve as well as every real curve.
    for (int type = 0; type <= noCurve; ++type)
    {
        for (auto x : { -3.0f, -0.37f, 0.001f, 0.5f, 2.5f })
            EXPECT_EQ (saturate (type, x, 0.0f), x) << "type " << type;

        for (auto drive : { 0.0f, 0.005f, 0.3f, 1.0f })
            EXPECT_EQ (saturate (type, 0.0f, drive), 0.0f) << "type " << type;
    }
}

TEST (Saturation, DriveBelowOnePercentFadesTheCurveIn)
{
    for (int type = 0; type < SaturationCurveTable::size; ++type)
    {
        const auto x = 0.6f;
        // This takes lane 0 of the curve's vector shape at drive 0.005. The expected result is the
        // midpoint of dry and shaped; a shaped value of 0.5, for example, would require 0.55.
        const auto shaped = withCurve (type, 0.005f, [x] (const auto& curve) { return curve.shape (broadcast (x))[0]; });
        EXPECT_NEAR (saturate (type, x, 0.005f), 0.5f * (x + shaped), 1.0e-6f) << "type " << type;
    }
}

TEST (Saturation, CurveGainIsTheFadedSlopeAtZero)
{
    EXPECT_FLOAT_EQ (curveGain (fuzz, 1.0f), 22.0f);
    EXPECT_FLOAT_EQ (curveGain (tape, 1.0f), 6.0f / std::tanh (6.0f));
    EXPECT_FLOAT_EQ (curveGain (overdrive, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ (curveGain (tube, 0.005f), 1.01f);

    for (auto drive : { 0.0f, 0.3f, 1.0f })
    {
        // Digital and noCurve report unit slope at every drive; at drive 0 every table type does.
        EXPECT_EQ (curveGain (digital, drive), 1.0f);
        EXPECT_EQ (curveGain (noCurve, drive), 1.0f);
    }

    for (int type = 0; type < SaturationCurveTable::size; ++type)
        EXPECT_EQ (curveGain (type, 0.0f), 1.0f);
}
}
