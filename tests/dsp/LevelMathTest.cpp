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
    const auto amplitude = (float) (std::pow (10.0, -80.0 / 20.0) * std::sqrt (2.0));
    const auto sine = Testing::makeSine (1, 4800, 1000.0, 48000.0, amplitude);

    EXPECT_EQ (computeRmsDb (silence.data(), 512), -60.0f);
    EXPECT_NEAR (computeRmsDb (sine.getReadPointer (0), 4800), -80.0f, 0.01f);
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

    void PrintTo (const LevelSignal& signal, std::ostream* os)  { *os << signal.name << " x " << signal.numSamples; }

    std::vector<float> render (const LevelSignal& signal, float scale)
    {
        std::vector<float> samples ((size_t) signal.numSamples);

        for (int i = 0; i < signal.numSamples; ++i)
            samples[(size_t) i] = scale * signal.sample (i);

        return samples;
    }

    float noise (int i)  { return juce::Random ((juce::int64) i * 7919 + 13).nextFloat() * 2.0f - 1.0f; }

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
    const auto right = render (GetParam(), -0.5f);
    const auto n = GetParam().numSamples;

    const auto levels = measureStereo (left.data(), right.data(), n);
    EXPECT_EQ (levels.rmsDb[0], computeRmsDb (left.data(), n));
    EXPECT_EQ (levels.rmsDb[1], computeRmsDb (right.data(), n));
    EXPECT_EQ (levels.peak, std::max (plainPeak (left), plainPeak (right)));

    const float* channels[] { left.data(), right.data() };
    EXPECT_EQ (computePeak (channels, 2, n), levels.peak);

    const auto silent = std::all_of (left.begin(), left.end(), [] (float x) { return x == 0.0f; });
    EXPECT_EQ (isSilent (left.data(), n), silent);
}

INSTANTIATE_TEST_SUITE_P (LevelMath, LevelsOfSignals, testing::ValuesIn (levelSignals));

// A band's activity is the float RMS taken from the sum: over blocks of music and noise at every
// level it must come out exactly as from the plain loop's sum.
TEST (LevelMath, FourBandSumsGiveThePlainLoopsRmsExactly)
{
    int block = 0;

    for (const auto numSamples : { 1, 7, 64, 511, 512, 2048 })
        for (const auto level : { 1.0f, 0.3f, 0.01f, 1.0e-4f })
            for (int repeat = 0; repeat < 40; ++repeat, ++block)
            {
                std::array<juce::AudioBuffer<float>, 4> bands;
                std::array<const float* const*, 4> channelsOfBand {};
                std::array<double, 4> plain {};

                for (size_t k = 0; k < bands.size(); ++k)
                {
                    bands[k].setSize (2, numSamples);

                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < numSamples; ++i)
                        {
                            const auto t = (float) (i + block * numSamples);
                            const auto music = std::sin (0.01f * (float) (k + 1) * t) + 0.3f * std::sin (0.17f * t + (float) channel);
                            const auto x = level * (k % 2 == 0 ? music : noise (i + 1000 * channel + 10000 * (int) k + 100000 * block));
                            bands[k].setSample (channel, i, x);
                            plain[k] += (double) x * (double) x;
                        }

                    channelsOfBand[k] = bands[k].getArrayOfReadPointers();
                }

                const auto sums = sumSquaresOfFourBands (channelsOfBand, 2, numSamples);
                const auto count = (double) (2 * numSamples);

                for (size_t k = 0; k < bands.size(); ++k)
                {
                    ASSERT_NEAR (sums[k], plain[k], 1.0e-12 * plain[k]);
                    ASSERT_EQ ((float) std::sqrt (sums[k] / count), (float) std::sqrt (plain[k] / count))
                        << "band " << k << ", " << numSamples << " samples at " << level;
                }
            }
}

TEST (LevelMath, EmptyAndSilentBlocksReadTheirFixedLevels)
{
    const std::vector<float> zeros (100, 0.0f);
    const float* channels[] { zeros.data() };

    for (const auto numSamples : { 0, 100 })
    {
        const auto levels = measureStereo (zeros.data(), zeros.data(), numSamples);
        EXPECT_EQ (levels.rmsDb, (std::array<float, 2> { -60.0f, -60.0f }));
        EXPECT_EQ (levels.peak, 0.0f);
    }

    EXPECT_EQ (computePeak (channels, 1, 100), 0.0f);
    EXPECT_TRUE (isSilent (zeros.data(), 0));
}
}
