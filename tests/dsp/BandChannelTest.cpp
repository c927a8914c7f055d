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

    /** One block through a band as the engine runs it: the gliding part, then the steady rest.
        Returns the block's peak. */
    float processBand (BandChannel& band, const BandParameters& parameters, juce::AudioBuffer<float>& buffer, int numChannels,
                       int numSamples)
    {
        float peak = 0.0f;
        auto* const* channels = buffer.getArrayOfWritePointers();
        const auto rampedSamples = band.processRamp (parameters, channels, numChannels, numSamples, peak);
        auto* bands = &band;
        BandChannel::processSteady (&bands, &parameters.type, &channels, &peak, 1, numChannels, rampedSamples, numSamples);
        return peak;
    }
}

TEST (BandChannel, FullDriveFuzzWithMaximumOutputIsLimitedToFour)
{
    auto band = makeBand();
    auto buffer = Testing::makeSine (2, 4800, 100.0, sampleRate, 1.0f);
    const BandParameters fuzz { 1.0f, (int) SaturationType::fuzz, 24.0f, 1.0f, false, false };

    const auto peak = processBand (band, fuzz, buffer, 2, 4800);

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
            processBand (band, digital, sample, 1, 1);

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
    processBand (steady, parameters, warmUp, 1, 256);
    processBand (changed, parameters, warmUpCopy, 1, 256);

    auto input = Testing::makeSine (1, 600, 440.0, sampleRate, 0.5f, 256);
    auto reference = input;
    processBand (steady, parameters, reference, 1, 600);
    parameters.outputDb = -24.0f;
    processBand (changed, parameters, input, 1, 600);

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
    processBand (band, { 0.8f, (int) SaturationType::tube, 0.0f, 1.0f, false, false }, loud, 2, 512);
    ASSERT_NE (band.feedbackMemory[0], 0.0f);

    band.reset();
    EXPECT_EQ (band.feedbackMemory, (std::array<float, 2> {}));

    const BandParameters quiet { 0.0f, 0, -24.0f, 0.0f, false, false };
    juce::AudioBuffer<float> impulse (1, 4);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    processBand (band, quiet, impulse, 1, 4);

    EXPECT_FLOAT_EQ (impulse.getSample (0, 0), std::pow (10.0f, -24.0f / 20.0f));
}
}
