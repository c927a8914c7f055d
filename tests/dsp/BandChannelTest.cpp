/*
 * Checks that a BandChannel, run the way the engine runs it, gives exactly the same samples as
 * PlainBand, a scalar reference band. The engine's order is: takeValues, then processRamp for the
 * gliding start, then one SteadyBands::process call over the steady rest of every band. The
 * reference is compared across loop lengths, curve types, channel counts, instruction sets and
 * numbers of bands run side by side. Other tests pin down the ±4 output clamp, what the digital
 * curve feeds back, the 10 ms linear output ramp and reset. SteadyBandsTogether also feeds the
 * output stage during the steady pass and requires the same result as running the stage
 * afterwards.
 */
#include "dsp/BandChannel.h"
#include "dsp/LevelMath.h"
#include "dsp/OutputStage.h"
#include "dsp/SaturationCurves.h"
#include "dsp/SteadyBands.h"

#include "OutputBlocks.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace Tarnwhelm
{
namespace
{
    // At 48 kHz a 10 ms glide is 480 samples, the length the ramp test expects.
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
        // processRamp writes each band's peak into its slot, and SteadyBands raises the same slot
        // over the steady part. Only the last band's ramp count is kept, so every band passed in
        // must glide for the same number of samples.
        std::vector<float> peaks (bands.size());
        std::vector<float* const*> channels;
        int rampedSamples = 0;

        for (size_t k = 0; k < bands.size(); ++k)
        {
            // The write pointers are gathered so that SteadyBands can take every band's channels
            // in a single call.
            channels.push_back (buffers[k]->getArrayOfWritePointers());
            bands[k]->takeValues (parameters[k]);
            rampedSamples = bands[k]->processRamp (channels[k], numChannels, numSamples, peaks[k]);
        }

        // The steady pass covers samples rampedSamples up to numSamples of every band at once.
        SteadyBands::process (bands.data(), channels.data(), peaks.data(), (int) bands.size(), numChannels,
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
        // history has one two-channel slot per loop sample, so this reference band handles at most
        // two channels.
        PlainBand (double rate, int loopLength) : history ((size_t) loopLength)
        {
            // Each value glides over floor(0.01 × rate) samples, which is 10 ms; at 48 kHz that is
            // 480 steps.
            for (auto* smoother : { &drive, &feedback, &gain })
                smoother->reset ((int) std::floor (0.01 * rate));

            blocker.prepare (rate);
        }

        float process (const BandParameters& p, juce::AudioBuffer<float>& buffer, int numChannels)
        {
            // The first call jumps straight to the given values, so the first block does not glide
            // up from zero.
            if (! started)
            {
                drive.setCurrentAndTargetValue (p.drive);
                feedback.setCurrentAndTargetValue (p.feedback);
                gain.setCurrentAndTargetValue (decibelsToGain (p.outputDb));
                started = true;
            }

            // Later calls glide from wherever the previous block stopped, which BandChannel must
            // reproduce across block boundaries.
            drive.setTargetValue (p.drive);
            feedback.setTargetValue (p.feedback);
            gain.setTargetValue (decibelsToGain (p.outputDb));
            float peak = 0.0f;

            // sampleIndex keeps counting across calls, so the ring of memory slots rotates
            // continuously from block to block.
            for (int i = 0; i < buffer.getNumSamples(); ++i, ++sampleIndex)
            {
                const auto h = drive.getNextValue();
                // A feedback value of 1 gives a loop gain of 0.8.
                const auto m = 0.8f * feedback.getNextValue();
                const auto g = gain.getNextValue();
                // The slot is read and then overwritten within the same sample, so the value read
                // was written loopLength samples earlier. For example, with loopLength 3, sample 5
                // uses slot 2, last written by sample 2.
                auto& memory = history[sampleIndex % history.size()];

                for (int c = 0; c < numChannels; ++c)
                {
                    const auto w = buffer.getSample (c, i) + m * memory[(size_t) c];
                    const auto y = saturate (p.type, w, h);
                    // The digital curve feeds back its input w. Every other curve feeds back its
                    // output divided by curveGain at the current drive. Both are clamped to ±4.
                    memory[(size_t) c] = std::clamp (p.type == (int) SaturationType::digital ? w : y / curveGain (p.type, h), -4.0f, 4.0f);
                    // The DC blocker runs before the output gain, and the result is clamped to ±4.
                    // The peak is the largest absolute output over all channels.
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
    // The rate grows with the loop length (for example loop length 4 gives 19200 Hz), and the sine
    // frequency scales with it. This keeps the cycles per sample, 0.013 × (k + 1), the same at
    // every rate.
    const auto [loopLength, type, numChannels, instructionSet, numBands] = GetParam();

    if (! isSupported (instructionSet))
        GTEST_SKIP() << "this machine lacks the instruction set";

    // The 10 ms glide lasts 48 × loopLength samples. At loop length 1 that is 48 samples, which
    // end inside the 128-sample block 3.
    const auto rate = 4800.0 * loopLength;
    std::vector<BandChannel> bands ((size_t) numBands);
    std::vector<BandChannel*> bandPointers;
    std::vector<PlainBand> plainBands;

    for (auto& band : bands)
    {
        // Both bands get the same rate and loop length. bandPointers stay valid because the bands
        // vector is sized once and never grows.
        band.prepare (rate, loopLength);
        band.setInstructionSet (instructionSet);
        bandPointers.push_back (&band);
        plainBands.emplace_back (rate, loopLength);
    }

    // The lengths mix single samples and short blocks with long ones, so every loop length meets
    // partial steps.
    const int lengths[] { 37, 64, 5, 128, 1, 99, 70, 3, 400, 130 };
    juce::int64 position = 0;

    for (int b = 0; b < 10; ++b)
    {
        // Blocks 0–2 use drive 0.45, +3 dB and feedback 0.6. From block 3 on they use drive 0.9,
        // −6 dB and feedback 1, and from block 8 on the drive is 0.004.
        const auto later = b >= 3;
        const auto drive = b >= 8 ? 0.004f : (later ? 0.9f : 0.45f);
        std::vector<BandParameters> parameters;
        std::vector<juce::AudioBuffer<float>> blocks;

        for (int k = 0; k < numBands; ++k)
        {
            // The fields are drive, curve type, output dB and feedback. Each band gets the next
            // curve type, wrapping around the table.
            parameters.push_back ({ drive, (type + k) % SaturationCurveTable::size, later ? -6.0f : 3.0f, later ? 1.0f : 0.6f, false, false });
            // The start position keeps each sine continuous across blocks.
            blocks.push_back (Testing::makeSine (numChannels, lengths[b], 0.013 * (k + 1) * rate, rate, 1.2f, position));
        }

        // The plain band works in place, so it gets its own copy of the same input.
        auto expected = blocks;
        std::vector<juce::AudioBuffer<float>*> blockPointers;

        for (auto& block : blocks)
            blockPointers.push_back (&block);

        position += lengths[b];
        const auto peaks = processBands (bandPointers, parameters, blockPointers, numChannels, lengths[b]);

        for (size_t k = 0; k < (size_t) numBands; ++k)
        {
            // Peaks are compared with exact float equality, as are the samples below.
            EXPECT_EQ (peaks[k], plainBands[k].process (parameters[k], expected[k], numChannels)) << "block " << b << " band " << k;

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < lengths[b]; ++i)
                    ASSERT_EQ (blocks[k].getSample (c, i), expected[k].getSample (c, i))
                        << "block " << b << " band " << k << " channel " << c << " sample " << i;
        }
    }
}

// The combinations are 5 loop lengths, every curve, mono and stereo, two instruction sets, and 1,
// 3 or 4 bands side by side.
INSTANTIATE_TEST_SUITE_P (BandChannel, SteadyAndGlidingBlocks,
                          testing::Combine (testing::Values (1, 2, 3, 4, 8), testing::Range (0, SaturationCurveTable::size), testing::Values (1, 2),
                                           testing::Values (InstructionSet::fourLanes, InstructionSet::avx2), testing::Values (1, 3, 4)));

// Full drive with +24 dB of output drives the sine far past 4, so both the peak and the buffer's
// range must land exactly on the ±4 clamp.
TEST (BandChannel, FullDriveFuzzWithMaximumOutputIsLimitedToFour)
{
    auto band = makeBand();
    auto buffer = Testing::makeSine (2, 4800, 100.0, sampleRate, 1.0f);
    const BandParameters fuzz { 1.0f, (int) SaturationType::fuzz, 24.0f, 1.0f, false, false };

    const auto peak = processBand (band, fuzz, buffer, 2, 4800);

    EXPECT_EQ (peak, 4.0f);
    EXPECT_EQ (buffer.findMinMax (0, 0, 4800), juce::Range<float> (-4.0f, 4.0f));
}

// With feedback 1 the loop gain is 0.8, so after each one-sample block the channel 0 memory must
// equal clamp(x + 0.8 × memory, ±4). This must hold at both drives, because the curve's output
// never enters the memory here.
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

// Both bands are warmed up identically, so their states match when only one of them has its output
// cut to −24 dB. The ratio of the two outputs then isolates the gain, provided gain is the last
// step, as it is in PlainBand.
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

    // target = 10^(−24/20), about 0.063.
    const auto target = std::pow (10.0f, -24.0f / 20.0f);

    for (int i = 0; i < 600; ++i)
    {
        // Samples near a zero crossing of the reference are skipped, so the division does not blow
        // up.
        if (std::abs (reference.getSample (0, i)) < 0.05f)
            continue;

        // The first sample is already one step into the ramp. At i = 239 the expected gain is
        // halfway, 1 + (0.063 − 1) × 0.5 ≈ 0.53, and from sample 480 on it is the target.
        const auto expectedGain = i < 480 ? 1.0f + (target - 1.0f) * (float) (i + 1) / 480.0f : target;
        ASSERT_NEAR (input.getSample (0, i) / reference.getSample (0, i), expectedGain, 1.0e-4f) << "sample " << i;
    }
}

// The loud tube block leaves a nonzero memory, which reset must zero in both channels.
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

    // After reset, the very first sample already carries the full −24 dB gain of about 0.063,
    // rather than starting near 1 as a glide from 0 dB would.
    EXPECT_FLOAT_EQ (impulse.getSample (0, 0), std::pow (10.0f, -24.0f / 20.0f));
}
}

namespace Tarnwhelm
{
namespace
{
    // name labels the test, bands holds one parameter set per band, and numChannels applies to all
    // of them. Initialisers with four values leave the two flags at their defaults.
    struct BandsTogether
    {
        const char* name;
        std::vector<BandParameters> bands;
        int numChannels;
    };

    // The cases mix curves, repeat a curve with different drives or feedback, use only digital
    // bands, and include drives at or near 0 and a band with feedback 0.
    const BandsTogether bandsTogether[] {
        { "HeavyMix", { { 0.4f, (int) SaturationType::tape, 0.0f, 0.5f }, { 0.55f, (int) SaturationType::tube, 0.0f, 0.5f },
                        { 0.7f, (int) SaturationType::digital, 0.0f, 0.5f }, { 0.85f, (int) SaturationType::wavefolder, 0.0f, 0.5f } }, 2 },
        { "HeavyMixMono", { { 0.4f, (int) SaturationType::tape, 0.0f, 0.5f }, { 0.55f, (int) SaturationType::tube, 0.0f, 0.5f },
                            { 0.7f, (int) SaturationType::digital, 0.0f, 0.5f }, { 0.85f, (int) SaturationType::wavefolder, 0.0f, 0.5f } }, 1 },
        { "OneTypeTwoDrives", { { 0.3f, (int) SaturationType::tape, 2.0f, 0.9f }, { 0.8f, (int) SaturationType::tape, -3.0f, 0.6f } }, 2 },
        { "SharedCurveMono", { { 0.6f, (int) SaturationType::fuzz, 0.0f, 0.7f }, { 0.6f, (int) SaturationType::fuzz, 0.0f, 0.4f },
                               { 0.5f, (int) SaturationType::overdrive, 0.0f, 1.0f } }, 1 },
        { "SlowestCurveLast", { { 0.5f, (int) SaturationType::overdrive, 0.0f, 0.8f }, { 0.3f, (int) SaturationType::tube, 0.0f, 0.8f },
                                { 0.6f, (int) SaturationType::tape, 0.0f, 0.8f } }, 2 },
        { "OnlyInputFedBack", { { 0.7f, (int) SaturationType::digital, 0.0f, 0.9f }, { 0.2f, (int) SaturationType::digital, 0.0f, 0.5f } }, 2 },
        { "FadedInPassingAndWithoutLoop", { { 0.004f, (int) SaturationType::digital, 0.0f, 0.8f }, { 0.0f, (int) SaturationType::tube, 0.0f, 0.6f },
                                            { 0.006f, (int) SaturationType::tape, 0.0f, 1.0f }, { 0.9f, (int) SaturationType::tube, 0.0f, 0.0f } }, 2 },
    };

    // Lets googletest print a case by its name.
    void PrintTo (const BandsTogether& together, std::ostream* stream)  { *stream << together.name; }

    /** The stage after the loops, taking each group they finish, with only the bands that have a
        loop sounding: its output matches the same stage run over the finished bands afterwards
        only if every sample it took was final. */
    struct OutputAfterLoops
    {
        // The dry signal and any unused band slot are zeros. Mix and gain are constant per sample,
        // at 0.7 and 1.3.
        OutputAfterLoops (int numChannels, int numSamples)
            : silentBand (numChannels, numSamples), dry (numChannels, numSamples), output (numChannels, numSamples),
              mix ((size_t) numSamples, 0.7f), gain ((size_t) numSamples, 1.3f)
        {
            silentBand.clear();
            dry.clear();
        }

        // Slots beyond the bands given read silentBand and are marked not sounding. The stage is
        // returned so the caller can hand it to the loops and finish it afterwards.
        OutputStage& start (ToneSection& tone, const std::vector<juce::AudioBuffer<float>>& bands, const std::vector<bool>& sounding)
        {
            Testing::BandSamples bandSamples {};
            Testing::Sounding bandsSounding {};

            for (size_t k = 0; k < (size_t) OutputStage::numBands; ++k)
            {
                bandSamples[k] = (k < bands.size() ? bands[k] : silentBand).getArrayOfReadPointers();
                bandsSounding[k] = k < sounding.size() && sounding[k];
            }

            stage.start (Testing::makeOutputBlock (bandSamples, bandsSounding, dry, mix, gain, output), tone);
            return stage;
        }

        OutputStage stage;
        juce::AudioBuffer<float> silentBand, dry, output;
        std::vector<float> mix, gain;
    };

    // Both tone sections start with identical settings. Each keeps its own state across blocks, so
    // the two outputs stay comparable block after block.
    ToneSection makeTone()
    {
        ToneSection tone;
        tone.prepare (sampleRate);
        tone.setValues (0.4f, 0.7f, 0.3f);
        return tone;
    }

    // Bands together, instruction set.
    class SteadyBandsTogether : public testing::TestWithParam<std::tuple<BandsTogether, InstructionSet>> {};
}

// The bands run through their loops side by side as the engine runs them: each glides on its
// own, then the steady rest of all of them together when they glided alike, else one by one.
// Blocks of uneven lengths, with a glide to other drives in the middle that ends inside a
// block; the channels differ, so a mixed-up lane shows. Every band gives the plain band's
// samples exactly, and the stage after the loops, taking each group they finish, gives what it
// gives over the finished bands afterwards.
TEST_P (SteadyBandsTogether, MatchThePlainBandsExactly)
{
    const auto [together, instructionSet] = GetParam();

    if (! isSupported (instructionSet))
        GTEST_SKIP() << "this machine lacks the instruction set";

    const auto numBands = together.bands.size();
    std::vector<BandChannel> bands (numBands);
    // The plain bands use a one-sample loop at 48 kHz.
    std::vector<PlainBand> plainBands (numBands, PlainBand (sampleRate, 1));

    for (auto& band : bands)
    {
        band.prepare (sampleRate);
        band.setInstructionSet (instructionSet);
    }

    // From block 3 the drive halves. That starts a 480-sample glide, which covers the 443-sample
    // block 3 and ends 37 samples into block 4.
    const int lengths[] { 37, 64, 5, 443, 41, 99, 70, 3 };
    juce::int64 position = 0;
    auto toneBehind = makeTone(), toneAfter = makeTone();

    for (int b = 0; b < 8; ++b)
    {
        std::vector<juce::AudioBuffer<float>> blocks, expected;
        std::vector<BandChannel*> bandPointers;
        std::vector<float* const*> channels;
        std::vector<float> peaks (numBands), expectedPeaks (numBands);
        std::vector<int> rampedSamples;
        blocks.reserve (numBands); // a buffer's channel pointers must not move

        for (size_t k = 0; k < numBands; ++k)
        {
            auto parameters = together.bands[k];
            // Halving applies to every band, so all of them glide at the same time.
            parameters.drive *= b >= 3 ? 0.5f : 1.0f;
            blocks.push_back (Testing::makeSine (together.numChannels, lengths[b], 300.0 * (double) (k + 1), sampleRate, 1.1f, position));

            // The second channel is inverted and scaled, so a swapped lane produces different
            // samples.
            if (together.numChannels > 1)
                blocks.back().applyGain (1, 0, lengths[b], -0.7f);

            expected.push_back (blocks.back());
            expectedPeaks[k] = plainBands[k].process (parameters, expected.back(), together.numChannels);
            bands[k].takeValues (parameters);
            // Each band's gliding part is run here on its own, and the count of glided samples is
            // recorded.
            rampedSamples.push_back (bands[k].processRamp (blocks.back().getArrayOfWritePointers(), together.numChannels, lengths[b], peaks[k]));
            bandPointers.push_back (&bands[k]);
            channels.push_back (blocks.back().getArrayOfWritePointers());
        }

        // When all counts match, the bands take the shared steady pass together with the output
        // stage. Otherwise each is finished alone below.
        if (std::all_of (rampedSamples.begin(), rampedSamples.end(), [&] (int count) { return count == rampedSamples[0]; }))
        {
            std::vector<bool> withLoop;

            // Only bands with a nonzero steady feedback amount are passed to the stage as
            // sounding.
            for (auto* band : bandPointers)
                withLoop.push_back (band->steadyFeedbackAmount() != 0.0f);

            OutputAfterLoops behind (together.numChannels, lengths[b]), after (together.numChannels, lengths[b]);
            // The stage is started before the loops run and given to SteadyBands as its second
            // neighbour. The other stage runs over the plain bands' finished output afterwards,
            // and both must match exactly.
            auto& stageBehind = behind.start (toneBehind, blocks, withLoop);
            SteadyBands::process (bandPointers.data(), channels.data(), peaks.data(), (int) numBands, together.numChannels,
                                        rampedSamples[0], lengths[b], { nullptr, &stageBehind });
            stageBehind.finish();
            after.start (toneAfter, expected, withLoop).finish();

            for (int c = 0; c < together.numChannels; ++c)
                for (int i = 0; i < lengths[b]; ++i)
                    ASSERT_EQ (behind.output.getSample (c, i), after.output.getSample (c, i)) << "block " << b << " output sample " << i;
        }
        else
        {
            // In this path each band runs with its own ramp count, and the output stage is not
            // checked.
            for (size_t k = 0; k < numBands; ++k)
                SteadyBands::process (&bandPointers[k], &channels[k], &peaks[k], 1, together.numChannels, rampedSamples[k], lengths[b]);
        }
        position += lengths[b];

        for (size_t k = 0; k < numBands; ++k)
        {
            EXPECT_EQ (peaks[k], expectedPeaks[k]) << "block " << b << " band " << k;

            for (int c = 0; c < together.numChannels; ++c)
                for (int i = 0; i < lengths[b]; ++i)
                    ASSERT_EQ (blocks[k].getSample (c, i), expected[k].getSample (c, i))
                        << "block " << b << " band " << k << " channel " << c << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BandChannel, SteadyBandsTogether,
                          testing::Combine (testing::ValuesIn (bandsTogether), testing::Values (InstructionSet::fourLanes, InstructionSet::avx2)),
                          [] (const auto& info)
                          {
                              // The test name joins the case name with the instruction set.
                              return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) == InstructionSet::avx2 ? "Avx2" : "FourLanes");
                          });
}
