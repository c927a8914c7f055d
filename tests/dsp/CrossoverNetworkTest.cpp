#include "dsp/CrossoverNetwork.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int length = 16384;
    constexpr int settled = 8192;

    using Bands = std::array<juce::AudioBuffer<float>, CrossoverNetwork::numBands>;

    Bands makeBands (int numChannels, int numSamples)
    {
        Bands bands;

        for (auto& band : bands)
            band.setSize (numChannels, numSamples);

        return bands;
    }

    Bands splitSine (CrossoverNetwork& crossover, double frequency, int numChannels = 1)
    {
        auto input = Testing::makeSine (numChannels, length, frequency, sampleRate);
        auto bands = makeBands (numChannels, length);
        crossover.split (input, bands, numChannels, length);
        return bands;
    }

    CrossoverNetwork makeCrossover (std::array<float, 3> frequencies, double rate = sampleRate)
    {
        CrossoverNetwork crossover;
        crossover.prepare (rate);
        crossover.setFrequencies (frequencies);
        return crossover;
    }

    double sumRms (const Bands& bands, int channel)
    {
        juce::AudioBuffer<float> sum (1, length);
        sum.clear();

        for (const auto& band : bands)
            sum.addFrom (0, 0, band, channel, 0, length);

        return Testing::rmsOf (sum, 0, settled);
    }

    const double sineRms = 0.5 / std::sqrt (2.0);
}

TEST (Crossover, SumOfTheBandsIsFlatAtEveryFrequency)
{
    for (auto frequencies : { std::array<float, 3> { 200.0f, 1000.0f, 5000.0f }, std::array<float, 3> { 2000.0f, 1000.0f, 5000.0f } })
    {
        // Whole periods in the measured stretch: 30 Hz to 20 kHz.
        for (auto periods : { 5, 17, 34, 111, 171, 512, 853, 2048, 3413 })
        {
            const auto frequency = periods * sampleRate / (double) (length - settled);
            auto crossover = makeCrossover (frequencies);
            const auto bands = splitSine (crossover, frequency);
            EXPECT_NEAR (sumRms (bands, 0) / sineRms, 1.0, 2.0e-3) << frequency << " Hz, crossover 1 at " << frequencies[0];
        }
    }
}

TEST (Crossover, EachSineLandsInItsOwnBand)
{
    const std::array<double, 4> frequencies { 100.0, 450.0, 2200.0, 12000.0 };

    for (size_t expected = 0; expected < 4; ++expected)
    {
        auto crossover = makeCrossover ({ 200.0f, 1000.0f, 5000.0f });
        const auto bands = splitSine (crossover, frequencies[expected]);

        for (size_t band = 0; band < 4; ++band)
        {
            const auto share = Testing::rmsOf (bands[band], 0, settled) / sineRms;

            if (band == expected)
                EXPECT_GT (share, 0.9) << frequencies[expected] << " Hz";
            else
                EXPECT_LT (share, 0.15) << frequencies[expected] << " Hz in band " << band;
        }
    }
}

TEST (Crossover, CutoffsAreLimitedToTheUsableRange)
{
    const auto at44 = makeCrossover ({ 200.0f, 1000.0f, 5000.0f }, 44100.0);
    EXPECT_EQ (at44.limitCutoff (20000.0f), 20000.0);
    EXPECT_DOUBLE_EQ (at44.limitCutoff (30000.0f), 21609.0);
    EXPECT_EQ (at44.limitCutoff (0.2f), 1.0);

    const auto at32 = makeCrossover ({ 200.0f, 1000.0f, 20000.0f }, 32000.0);
    EXPECT_DOUBLE_EQ (at32.limitCutoff (20000.0f), 15680.0);
}

TEST (Crossover, MovingACrossoverKeepsTheFilterState)
{
    auto moved = makeCrossover ({ 200.0f, 1000.0f, 5000.0f });
    auto reference = makeCrossover ({ 200.0f, 1000.0f, 5000.0f });
    auto input = Testing::makeSine (2, 512, 300.0, sampleRate);
    auto bandsMoved = makeBands (2, 512);
    auto bandsReference = makeBands (2, 512);

    moved.split (input, bandsMoved, 2, 512);
    reference.split (input, bandsReference, 2, 512);

    // Same cutoffs again: a filter that kept its state continues the sine exactly.
    moved.setFrequencies ({ 200.0f, 1000.0f, 5000.0f });
    auto next = Testing::makeSine (2, 512, 300.0, sampleRate, 0.5f, 512);
    moved.split (next, bandsMoved, 2, 512);
    reference.split (next, bandsReference, 2, 512);

    for (int band = 0; band < 4; ++band)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (bandsMoved[(size_t) band].getSample (1, i), bandsReference[(size_t) band].getSample (1, i));

    // A real move glides: the first sample after it stays close to the last one before.
    moved.setFrequencies ({ 200.0f, 1400.0f, 5000.0f });
    auto after = Testing::makeSine (2, 512, 300.0, sampleRate, 0.5f, 1024);
    const auto lastBefore = bandsMoved[1].getSample (0, 511);
    moved.split (after, bandsMoved, 2, 512);
    EXPECT_NEAR (bandsMoved[1].getSample (0, 0), lastBefore, 0.05f);
}

TEST (Crossover, AMonoBlockLeavesTheSecondChannelsStateAlone)
{
    auto crossover = makeCrossover ({ 200.0f, 1000.0f, 5000.0f });
    auto reference = makeCrossover ({ 200.0f, 1000.0f, 5000.0f });
    auto stereo = Testing::makeSine (2, 256, 700.0, sampleRate);
    auto bands = makeBands (2, 256);
    auto referenceBands = makeBands (2, 256);
    crossover.split (stereo, bands, 2, 256);
    reference.split (stereo, referenceBands, 2, 256);

    auto mono = Testing::makeSine (1, 256, 3000.0, sampleRate);
    crossover.split (mono, bands, 1, 256);

    auto next = Testing::makeSine (2, 256, 700.0, sampleRate, 0.5f, 256);
    crossover.split (next, bands, 2, 256);
    reference.split (next, referenceBands, 2, 256);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (bands[2].getSample (1, i), referenceBands[2].getSample (1, i));
}
}
