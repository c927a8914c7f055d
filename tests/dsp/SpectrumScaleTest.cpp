/*
 * Tests SpectrumScale: a logarithmic frequency axis from 20 Hz to 20 kHz across the plot width, a
 * level axis from -84 to +6 dB clamped at both ends, 256 plot points along that axis, conversion
 * of analyser bins to those points, and per-frame smoothing that rises faster than it falls and
 * snaps when close. flatSpectrum and filled build constant inputs, so a single point shows the
 * behaviour for the whole curve.
 */
#include "BinSignals.h"
#include "dsp/SpectrumScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    // Each smoothing call advances 16 ms.
    constexpr float frameStep = 0.016f;

    SpectrumScale::Points filled (float db)
    {
        SpectrumScale::Points points {};
        points.fill (db);
        return points;
    }

    SpectrumAnalyser::SpectrumDb flatSpectrum (float db)
    {
        SpectrumAnalyser::SpectrumDb bins {};
        bins.fill (db);
        return bins;
    }
}

TEST (SpectrumScaleAxes, MapFrequencyAndLevelOntoThePlot)
{
    constexpr float left = 20.0f, width = 1000.0f, bottom = 156.0f, height = 114.0f;

    EXPECT_FLOAT_EQ (SpectrumScale::frequencyToX (20.0f, left, width), 20.0f);
    // 632.456 Hz is the geometric mean of 20 Hz and 20 kHz, so it lands mid-width at 20 + 500.
    EXPECT_NEAR (SpectrumScale::frequencyToX (632.456f, left, width), 520.0f, 0.01f);
    EXPECT_FLOAT_EQ (SpectrumScale::frequencyToX (20000.0f, left, width), 1020.0f);
    EXPECT_NEAR (SpectrumScale::xToFrequency (SpectrumScale::frequencyToX (1234.0f, left, width), left, width), 1234.0f, 0.01f);

    // The axis spans 90 dB over 114 px, so -84 dB maps to the bottom, +6 dB to 156 - 114 = 42, and
    // -120 dB clamps to the bottom.
    EXPECT_FLOAT_EQ (SpectrumScale::levelToY (-84.0f, bottom, height), 156.0f);
    EXPECT_FLOAT_EQ (SpectrumScale::levelToY (6.0f, bottom, height), 42.0f);
    EXPECT_FLOAT_EQ (SpectrumScale::levelToY (-120.0f, bottom, height), 156.0f);
    EXPECT_NEAR (SpectrumScale::levelToY (0.0f, bottom, height), 156.0f - 114.0f * 84.0f / 90.0f, 1.0e-4f);

    // Point 0 maps to 20 Hz and point 255 to 20 kHz, so the 256 points span the whole axis.
    EXPECT_FLOAT_EQ (SpectrumScale::pointFrequency (0), 20.0f);
    EXPECT_NEAR (SpectrumScale::pointFrequency (255), 20000.0f, 0.1f);
    EXPECT_FLOAT_EQ (SpectrumScale::pointX (255, left, width), 1020.0f);
}

TEST (SpectrumScalePoints, ABinCentredFullScaleToneReadsSomewhatLowerThanItsBin)
{
    SpectrumAnalyser analyser;
    const auto binWidth = 48000.0 / 2048.0;
    const auto point = 200;
    // This picks the bin nearest point 200's frequency.
    const auto bin = juce::roundToInt (SpectrumScale::pointFrequency (point) / binWidth);
    const auto tone = Testing::binCosine (bin, 1.0f);
    const auto spectrum = analyser.computeSpectrumDb (tone, tone);

    ASSERT_NEAR (spectrum[(size_t) bin], 0.0f, 0.01f);
    const auto points = SpectrumScale::binsToPoints (spectrum, binWidth);
    // Even though the bin reads 0 dB, the point must fall between -12 and -1 dB.
    EXPECT_LT (points[point], -1.0f);
    EXPECT_GT (points[point], -12.0f);
}

TEST (SpectrumScalePoints, FlatSpectraAreClampedAndBinsBeyondNyquistReadTheFloor)
{
    struct Case
    {
        float binDb;
        double sampleRate;
        float expectedLow, expectedHigh;
    };

    // 20 dB clamps to +6 and -100 dB to -84. At 16 kHz the bin width is 7.8125 Hz, so 20 kHz would
    // be bin 2560, past bin 1024.
    const Case cases[] {
        { -30.0f, 48000.0, -30.0f, -30.0f },
        { 20.0f, 48000.0, 6.0f, 6.0f },
        { -100.0f, 48000.0, -84.0f, -84.0f },
        { -30.0f, 16000.0, -30.0f, -84.0f },   // 20 kHz lies above bin 1024
    };

    for (const auto& c : cases)
    {
        const auto points = SpectrumScale::binsToPoints (flatSpectrum (c.binDb), c.sampleRate / 2048.0);
        EXPECT_NEAR (points.front(), c.expectedLow, 1.0e-3f) << c.binDb << " at " << c.sampleRate;
        EXPECT_NEAR (points.back(), c.expectedHigh, 1.0e-3f) << c.binDb << " at " << c.sampleRate;
    }
}

TEST (SpectrumScalePoints, BinZeroIsNeverUsed)
{
    auto bins = flatSpectrum (-100.0f);
    // Only bin 0 is raised, yet every point must stay at the floor.
    bins[0] = 50.0f;

    for (auto db : SpectrumScale::binsToPoints (bins, 48000.0 / 2048.0))
        ASSERT_FLOAT_EQ (db, -84.0f);
}

TEST (SpectrumScaleSmoothing, RisesFastFallsSlowlyAndSnapsWhenClose)
{
    struct Case
    {
        float from, to, expected;
    };

    // Rising uses a 28 ms time constant and falling 180 ms; a 0.04 dB gap jumps straight to the
    // target.
    const Case cases[] {
        { -60.0f, -40.0f, -60.0f + 20.0f * (1.0f - std::exp (-frameStep / 0.028f)) },
        { -40.0f, -60.0f, -40.0f - 20.0f * (1.0f - std::exp (-frameStep / 0.18f)) },
        { -40.0f, -40.04f, -40.04f },
    };

    for (const auto& c : cases)
    {
        auto curve = filled (c.from);
        // The return value is true when the curve moved.
        EXPECT_TRUE (SpectrumScale::smoothTowards (curve, filled (c.to), frameStep));
        EXPECT_NEAR (curve[17], c.expected, 1.0e-4f) << c.from << " to " << c.to;
    }

    auto settled = filled (-50.0f);
    EXPECT_FALSE (SpectrumScale::smoothTowards (settled, filled (-50.0f), frameStep));
}
}
