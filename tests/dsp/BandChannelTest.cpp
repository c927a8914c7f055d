#include "dsp/BandChannel.h"
#include "dsp/SaturationCurves.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    constexpr double sampleRate = 48000.0;

    BandChannel makeBand()
    {
        BandChannel band;
        band.prepare (sampleRate);
        return band;
    }
}

TEST (BandChannel, FullDriveFuzzWithMaximumOutputIsLimitedToFour)
{
    auto band = makeBand();
    auto buffer = Testing::makeSine (2, 4800, 100.0, sampleRate, 1.0f);
    const BandParameters fuzz { 1.0f, (int) SaturationType::fuzz, 24.0f, 1.0f, false, false };

    const auto peak = band.process (fuzz, buffer, 2, 4800);

    EXPECT_EQ (peak, 4.0f);
    EXPECT_EQ (buffer.findMinMax (0, 0, 4800), juce::Range<float> (-4.0f, 4.0f));
}

TEST (BandChannel, DigitalFeedsBackTheQuantisersInput)
{
    for (auto drive : { 0.0f, 0.7f })
    {
        auto band = makeBand();
        const BandParameters digital { drive, (int) SaturationType::digital, 0.0f, 1.0f, false, false };
        float expectedMemory = 0.0f;

        for (int i = 0; i < 40; ++i)
        {
            const auto x = 0.9f * (float) std::sin (0.3 * i);
            juce::AudioBuffer<float> sample (1, 1);
            sample.setSample (0, 0, x);
            band.process (digital, sample, 1, 1);

            const auto w = x + 0.8f * expectedMemory;
            expectedMemory = std::clamp (w, -4.0f, 4.0f);
            ASSERT_EQ (band.feedbackMemory[0], expectedMemory) << "sample " << i;
        }
    }
}

TEST (BandChannel, OutputChangeRampsLinearlyOverTenMilliseconds)
{
    auto steady = makeBand();
    auto changed = makeBand();
    BandParameters parameters;
    auto warmUp = Testing::makeSine (1, 256, 440.0, sampleRate);
    auto warmUpCopy = warmUp;
    steady.process (parameters, warmUp, 1, 256);
    changed.process (parameters, warmUpCopy, 1, 256);

    auto input = Testing::makeSine (1, 600, 440.0, sampleRate, 0.5f, 256);
    auto reference = input;
    steady.process (parameters, reference, 1, 600);
    parameters.outputDb = -24.0f;
    changed.process (parameters, input, 1, 600);

    const auto target = std::pow (10.0f, -24.0f / 20.0f);

    for (int i = 0; i < 600; ++i)
    {
        if (std::abs (reference.getSample (0, i)) < 0.05f)
            continue;

        const auto expectedGain = i < 480 ? 1.0f + (target - 1.0f) * (float) (i + 1) / 480.0f : target;
        ASSERT_NEAR (input.getSample (0, i) / reference.getSample (0, i), expectedGain, 1.0e-4f) << "sample " << i;
    }
}

TEST (BandChannel, ResetEmptiesTheMemoryAndStartsAtTheCurrentValuesWithoutARamp)
{
    auto band = makeBand();
    auto loud = Testing::makeSine (2, 512, 200.0, sampleRate, 1.0f);
    band.process ({ 0.8f, (int) SaturationType::tube, 0.0f, 1.0f, false, false }, loud, 2, 512);
    ASSERT_NE (band.feedbackMemory[0], 0.0f);

    band.reset();
    EXPECT_EQ (band.feedbackMemory, (std::array<float, 2> {}));

    const BandParameters quiet { 0.0f, 0, -24.0f, 0.0f, false, false };
    juce::AudioBuffer<float> impulse (1, 4);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    band.process (quiet, impulse, 1, 4);

    EXPECT_FLOAT_EQ (impulse.getSample (0, 0), std::pow (10.0f, -24.0f / 20.0f));
}
}
