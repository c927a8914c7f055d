/*
 * Checks computeSpectrumDb, which turns a left and a right 2048-sample block into per-bin dB. A
 * full-scale bin-centred cosine reads 0 dB in its bin, and one channel alone reads 3.01 dB lower,
 * half the power. Silence and overflowing power read -100, and non-finite samples count as zero.
 */
#include "BinSignals.h"

#include <gtest/gtest.h>

#include <limits>

namespace Tarnwhelm
{
using Testing::binCosine;

TEST (SpectrumDb, ABinCentredToneReadsItsLevelInItsBin)
{
    struct Case
    {
        int bin;
        float amplitude;
        bool bothChannels;
        float expectedDb;
    };

    // An amplitude of 0.1 reads -20 dB.
    const Case cases[] {
        { 100, 1.0f, true, 0.0f },
        { 300, 0.1f, true, -20.0f },
        { 100, 1.0f, false, -3.0103f },
        { 0, 1.0f, true, 0.0f },      // DC has no mirror image
        { 1024, 1.0f, true, 0.0f },   // nor has Nyquist
    };

    SpectrumAnalyser analyser;
    const Testing::AnalyserBlock silence {};

    for (const auto& c : cases)
    {
        const auto tone = binCosine (c.bin, c.amplitude);
        const auto spectrum = analyser.computeSpectrumDb (tone, c.bothChannels ? tone : silence);
        EXPECT_NEAR (spectrum[(size_t) c.bin], c.expectedDb, 0.01f) << c.bin;
        // The bin 512 away, wrapped at 1025, must lie 60 dB down; for bin 1024 that is bin 511.
        EXPECT_LT (spectrum[(size_t) (c.bin + 512) % 1025], c.expectedDb - 60.0f) << c.bin;
    }
}

TEST (SpectrumDb, SilenceReadsTheFloorOfMinus100)
{
    SpectrumAnalyser analyser;
    const Testing::AnalyserBlock silence {};

    for (auto db : analyser.computeSpectrumDb (silence, silence))
        ASSERT_FLOAT_EQ (db, -100.0f);
}

TEST (SpectrumDb, NonFiniteSamplesCountAsSilence)
{
    SpectrumAnalyser analyser;
    auto tone = binCosine (200, 0.5f);
    const auto clean = analyser.computeSpectrumDb (tone, tone);

    auto broken = tone;
    auto clearedTone = tone;

    for (size_t i : { 0, 7, 1000, 2047 })
    {
        // Even indices get NaN and odd ones infinity, so both kinds are exercised.
        broken[i] = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        clearedTone[i] = 0.0f;
    }

    const auto fromBroken = analyser.computeSpectrumDb (broken, broken);
    const auto fromCleared = analyser.computeSpectrumDb (clearedTone, clearedTone);

    for (size_t k = 0; k < fromBroken.size(); ++k)
    {
        ASSERT_TRUE (std::isfinite (fromBroken[k])) << k;
        ASSERT_FLOAT_EQ (fromBroken[k], fromCleared[k]) << k;
    }

    // Amplitude 0.5 reads -6.02 dB.
    EXPECT_NEAR (clean[200], -6.02f, 0.01f);
}

TEST (SpectrumDb, AnOverflowingPowerReadsMinus100)
{
    SpectrumAnalyser analyser;
    // 1e30 squared overflows float.
    const auto huge = binCosine (50, 1.0e30f);
    EXPECT_FLOAT_EQ (analyser.computeSpectrumDb (huge, huge)[50], -100.0f);
}
}
