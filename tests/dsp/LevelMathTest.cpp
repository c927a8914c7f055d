/*
 * Checks the level helpers. computeRmsDb is first tried on silence, a quiet sine and full-scale
 * DC. Then, over a table of awkward signals, measureStereo's per-channel dB and shared peak,
 * computePeak and isSilent must agree exactly with plain loops. Each table entry is rendered at
 * two scales into left and right channels, and plainPeak is the reference maximum. A last test
 * fixes the readings of empty and all-zero blocks.
 */
#include "dsp/LevelMath.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace Tarnwhelm
{
TEST (LevelMath, SilenceQuietSineAndFullScaleDc)
{
    std::vector<float> silence (512, 0.0f), dc (512, 1.0f);
    // A peak of 1e-4 × √2 gives an RMS of 1e-4, that is -80 dB; 4800 samples hold exactly 100
    // cycles of 1 kHz at 48 kHz.
    const auto amplitude = (float) (std::pow (10.0, -80.0 / 20.0) * std::sqrt (2.0));
    const auto sine = Testing::makeSine (1, 4800, 1000.0, 48000.0, amplitude);

    // A zero block reads -60 while the sine reads -80, so -60 is a fixed reading for zero energy,
    // not a lower clamp.
    EXPECT_EQ (computeRmsDb (silence.data(), 512), -60.0f);
    EXPECT_NEAR (computeRmsDb (sine.getReadPointer (0), 4800), -80.0f, 0.01f);
    // DC at 1.0 has an RMS of 1, that is 0 dB.
    EXPECT_EQ (computeRmsDb (dc.data(), 512), 0.0f);
}
}

namespace Tarnwhelm
{
namespace
{
    struct LevelSignal
    {
        const char* name;
        std::function<float (int)> sample;
        int numSamples;
    };

    // Gives the parameterised cases readable names in test output.
    void PrintTo (const LevelSignal& signal, std::ostream* os)  { *os << signal.name << " x " << signal.numSamples; }

    std::vector<float> render (const LevelSignal& signal, float scale)
    {
        std::vector<float> samples ((size_t) signal.numSamples);

        for (int i = 0; i < signal.numSamples; ++i)
            samples[(size_t) i] = scale * signal.sample (i);

        return samples;
    }

    // Seeds a fresh generator from the index, so each sample is repeatable without shared state
    // and lies in [-1, 1).
    float noise (int i)  { return juce::Random ((juce::int64) i * 7919 + 13).nextFloat() * 2.0f - 1.0f; }

    // Lengths such as 517, 9, 3 and 1 leave partial groups of four, and the other entries put
    // extremes in awkward places: a click on the very last sample, a NaN, a negative infinity,
    // negative zeros and a level far below -60 dB.
    const LevelSignal levelSignals[] {
        { "music", [] (int i) { return 0.3f * std::sin (0.0144f * (float) i) + 0.2f * std::sin (0.163f * (float) i) + 0.02f * noise (i); }, 512 },
        { "noise", noise, 517 },
        { "quiet sine", [] (int i) { return 1.4e-4f * std::sin (0.05f * (float) i); }, 1000 },
        { "dc", [] (int) { return 1.0f; }, 3 },
        { "negative zeros", [] (int) { return -0.0f; }, 64 },
        { "one late click", [] (int i) { return i == 700 ? -0.75f : 0.0f; }, 701 },
        { "a not-a-number", [] (int i) { return i == 5 ? std::numeric_limits<float>::quiet_NaN() : 0.5f * noise (i); }, 9 },
        { "an infinity", [] (int i) { return i == 2 ? -std::numeric_limits<float>::infinity() : noise (i); }, 4 },
        { "one sample", [] (int) { return -0.25f; }, 1 },
    };

    float plainPeak (const std::vector<float>& samples)
    {
        float peak = 0.0f;

        // std::max keeps peak when the sample is NaN, because the comparison with NaN is false;
        // this is the maximum the fast forms must match.
        for (auto sample : samples)
            peak = std::max (peak, std::abs (sample));

        return peak;
    }
}

class LevelsOfSignals : public testing::TestWithParam<LevelSignal> {};

// The fast forms must publish exactly what one channel's plain loop gives.
TEST_P (LevelsOfSignals, MatchThePlainSumsAndMaximumExactly)
{
    const auto left = render (GetParam(), 1.0f);
    // The right channel is the left scaled by -0.5, so the two channels differ in sign and in
    // level.
    const auto right = render (GetParam(), -0.5f);
    const auto n = GetParam().numSamples;

    const auto levels = measureStereo (left.data(), right.data(), n);
    EXPECT_EQ (levels.rmsDb[0], computeRmsDb (left.data(), n));
    EXPECT_EQ (levels.rmsDb[1], computeRmsDb (right.data(), n));
    // EXPECT_EQ compares floats exactly, so any difference in how the sums or the maximum are
    // formed would show.
    EXPECT_EQ (levels.peak, std::max (plainPeak (left), plainPeak (right)));

    const float* channels[] { left.data(), right.data() };
    EXPECT_EQ (computePeak (channels, 2, n), levels.peak);

    // Negative zeros compare equal to 0.0, so that entry counts as silent; a NaN does not.
    const auto silent = std::all_of (left.begin(), left.end(), [] (float x) { return x == 0.0f; });
    EXPECT_EQ (isSilent (left.data(), n), silent);
}

INSTANTIATE_TEST_SUITE_P (LevelMath, LevelsOfSignals, testing::ValuesIn (levelSignals));

TEST (LevelMath, EmptyAndSilentBlocksReadTheirFixedLevels)
{
    const std::vector<float> zeros (100, 0.0f);
    const float* channels[] { zeros.data() };

    for (const auto numSamples : { 0, 100 })
    {
        const auto levels = measureStereo (zeros.data(), zeros.data(), numSamples);
        // An empty block must read the same as an all-zero one: -60 on each channel and a peak of
        // 0.
        EXPECT_EQ (levels.rmsDb, (std::array<float, 2> { -60.0f, -60.0f }));
        EXPECT_EQ (levels.peak, 0.0f);
    }

    EXPECT_EQ (computePeak (channels, 1, 100), 0.0f);
    EXPECT_TRUE (isSilent (zeros.data(), 0));
}
}
