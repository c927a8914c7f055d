#include "dsp/BandChannel.h"
#include "dsp/LevelMath.h"
#include "dsp/SaturationCurves.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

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

    /** One block through bands steady side by side, as the engine runs them: the gliding part
        of each, then the steady rest of all together (their values glide alike). Returns the
        block's peak of each. */
    std::vector<float> processBands (const std::vector<BandChannel*>& bands, const std::vector<BandParameters>& parameters,
                                     const std::vector<juce::AudioBuffer<float>*>& buffers, int numChannels, int numSamples)
    {
        std::vector<float> peaks (bands.size());
        std::vector<float* const*> channels;
        std::vector<int> types;
        int rampedSamples = 0;

        for (size_t k = 0; k < bands.size(); ++k)
        {
            channels.push_back (buffers[k]->getArrayOfWritePointers());
            types.push_back (parameters[k].type);
            rampedSamples = bands[k]->processRamp (parameters[k], channels[k], numChannels, numSamples, peaks[k]);
        }

        BandChannel::processSteady (bands.data(), types.data(), channels.data(), peaks.data(), (int) bands.size(), numChannels,
                                    rampedSamples, numSamples);
        return peaks;
    }

    float processBand (BandChannel& band, const BandParameters& parameters, juce::AudioBuffer<float>& buffer, int numChannels,
                       int numSamples)
    {
        return processBands ({ &band }, { parameters }, { &buffer }, numChannels, numSamples)[0];
    }
}

namespace
{
    /** The band worked out one sample and one channel at a time, with a feedback loop of
        loopLength samples: the memory a sample feeds back is the one written loopLength samples
        before it. */
    class PlainBand
    {
    public:
        PlainBand (double rate, int loopLength) : history ((size_t) loopLength)
        {
            for (auto* smoother : { &drive, &feedback, &gain })
                smoother->reset ((int) std::floor (0.01 * rate));

            blocker.prepare (rate);
        }

        float process (const BandParameters& p, juce::AudioBuffer<float>& buffer, int numChannels)
        {
            if (! started)
            {
                drive.setCurrentAndTargetValue (p.drive);
                feedback.setCurrentAndTargetValue (p.feedback);
                gain.setCurrentAndTargetValue (decibelsToGain (p.outputDb));
                started = true;
            }

            drive.setTargetValue (p.drive);
            feedback.setTargetValue (p.feedback);
            gain.setTargetValue (decibelsToGain (p.outputDb));
            float peak = 0.0f;

            for (int i = 0; i < buffer.getNumSamples(); ++i, ++sampleIndex)
            {
                const auto h = drive.getNextValue();
                const auto m = 0.8f * feedback.getNextValue();
                const auto g = gain.getNextValue();
                auto& memory = history[sampleIndex % history.size()];

                for (int c = 0; c < numChannels; ++c)
                {
                    const auto w = buffer.getSample (c, i) + m * memory[(size_t) c];
                    const auto y = saturate (p.type, w, h);
                    memory[(size_t) c] = std::clamp (p.type == (int) SaturationType::digital ? w : y / curveGain (p.type, h), -4.0f, 4.0f);
                    const auto out = std::clamp (blocker.process (c, y) * g, -4.0f, 4.0f);
                    buffer.setSample (c, i, out);
                    peak = std::max (peak, std::abs (out));
                }
            }

            return peak;
        }

    private:
        juce::SmoothedValue<float> drive, feedback, gain;
        DcBlocker blocker;
        std::vector<std::array<float, 2>> history;
        size_t sampleIndex = 0;
        bool started = false;
    };

    // Loop length, curve type of the first band, channels, instruction set, bands side by side.
    class SteadyAndGlidingBlocks : public testing::TestWithParam<std::tuple<int, int, int, InstructionSet, int>> {};
}

// Blocks of uneven lengths, with values that glide in the middle, so that every loop length
// runs whole steps, leftovers and the hand-over between gliding and steady samples. The last
// blocks glide to a drive where the curve is only partly faded in. The bands run side by side
// with curves and inputs of their own; with every instruction set each gives its plain band's
// samples.
TEST_P (SteadyAndGlidingBlocks, MatchThePlainBandExactly)
{
    const auto [loopLength, type, numChannels, instructionSet, numBands] = GetParam();

    if (! isSupported (instructionSet))
        GTEST_SKIP() << "this machine lacks the instruction set";

    const auto rate = 4800.0 * loopLength;
    std::vector<BandChannel> bands ((size_t) numBands);
    std::vector<BandChannel*> bandPointers;
    std::vector<PlainBand> plainBands;

    for (auto& band : bands)
    {
        band.prepare (rate, loopLength);
        band.setInstructionSet (instructionSet);
        bandPointers.push_back (&band);
        plainBands.emplace_back (rate, loopLength);
    }

    const int lengths[] { 37, 64, 5, 128, 1, 99, 70, 3, 400, 130 };
    juce::int64 position = 0;

    for (int b = 0; b < 10; ++b)
    {
        const auto later = b >= 3;
        const auto drive = b >= 8 ? 0.004f : (later ? 0.9f : 0.45f);
        std::vector<BandParameters> parameters;
        std::vector<juce::AudioBuffer<float>> blocks;

        for (int k = 0; k < numBands; ++k)
        {
            parameters.push_back ({ drive, (type + k) % SaturationCurveTable::size, later ? -6.0f : 3.0f, later ? 1.0f : 0.6f, false, false });
            blocks.push_back (Testing::makeSine (numChannels, lengths[b], 0.013 * (k + 1) * rate, rate, 1.2f, position));
        }

        auto expected = blocks;
        std::vector<juce::AudioBuffer<float>*> blockPointers;

        for (auto& block : blocks)
            blockPointers.push_back (&block);

        position += lengths[b];
        const auto peaks = processBands (bandPointers, parameters, blockPointers, numChannels, lengths[b]);

        for (size_t k = 0; k < (size_t) numBands; ++k)
        {
            EXPECT_EQ (peaks[k], plainBands[k].process (parameters[k], expected[k], numChannels)) << "block " << b << " band " << k;

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < lengths[b]; ++i)
                    ASSERT_EQ (blocks[k].getSample (c, i), expected[k].getSample (c, i))
                        << "block " << b << " band " << k << " channel " << c << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BandChannel, SteadyAndGlidingBlocks,
                          testing::Combine (testing::Values (1, 2, 3, 4, 8), testing::Range (0, SaturationCurveTable::size), testing::Values (1, 2),
                                           testing::Values (InstructionSet::sse2, InstructionSet::avx2), testing::Values (1, 3, 4)));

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
