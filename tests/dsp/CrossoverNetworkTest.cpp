/*
 * Checks CrossoverNetwork's four-band split: the bands sum flat, each sine lands in its own band,
 * cutoffs are limited, filter state survives new cutoffs and mono blocks, and the output matches a
 * scalar reference bit for bit. The reference, PlainSplit, is built from PlainLinkwitzRiley
 * filters, which are first checked against JUCE's Linkwitz-Riley filter step for step. The last
 * test also runs the split alongside a one-sample feedback loop on band 0. It requires the loop's
 * output, the DC-blocked dry sum and every filter memory to equal the plain split followed by the
 * loop.
 */
#include "dsp/CrossoverNetwork.h"
#include "dsp/DcBlocker.h"
#include "dsp/PackedFeedbackLoops.h"
#include "dsp/SaturationCurves.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

namespace Tarnwhelm
{
namespace
{
    constexpr double sampleRate = 48000.0;
    // Only samples from settled onward are measured, so the filters have had 8192 samples to
    // settle.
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

    // Splits one sine of the full length into four fresh bands.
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

    // Adds every band of one channel and measures the RMS of the settled part.
    double sumRms (const Bands& bands, int channel)
    {
        juce::AudioBuffer<float> sum (1, length);
        sum.clear();

        for (const auto& band : bands)
            sum.addFrom (0, 0, band, channel, 0, length);

        return Testing::rmsOf (sum, 0, settled);
    }

    // This is the RMS of a sine of amplitude 0.5, about 0.354, against which band and sum levels
    // are measured.
    const double sineRms = 0.5 / std::sqrt (2.0);
}

TEST (Crossover, SumOfTheBandsIsFlatAtEveryFrequency)
{
    // The second set puts crossover 1 above crossover 2, and the sum must still be flat within
    // 0.2%.
    for (auto frequencies : { std::array<float, 3> { 200.0f, 1000.0f, 5000.0f }, std::array<float, 3> { 2000.0f, 1000.0f, 5000.0f } })
    {
        // Whole periods in the measured stretch: 30 Hz to 20 kHz.
        for (auto periods : { 5, 17, 34, 111, 171, 512, 853, 2048, 3413 })
        {
            // There are 8192 measured samples, so 5 periods give 5 × 48000 / 8192 ≈ 29 Hz and 3413
            // give about 19998 Hz.
            const auto frequency = periods * sampleRate / (double) (length - settled);
            auto crossover = makeCrossover (frequencies);
            const auto bands = splitSine (crossover, frequency);
            EXPECT_NEAR (sumRms (bands, 0) / sineRms, 1.0, 2.0e-3) << frequency << " Hz, crossover 1 at " << frequencies[0];
        }
    }
}

TEST (Crossover, EachSineLandsInItsOwnBand)
{
    // Each frequency sits inside one band of the 200/1000/5000 Hz split: 100 Hz in band 0, 450 Hz
    // in band 1, 2200 Hz in band 2 and 12000 Hz in band 3.
    const std::array<double, 4> frequencies { 100.0, 450.0, 2200.0, 12000.0 };

    for (size_t expected = 0; expected < 4; ++expected)
    {
        auto crossover = makeCrossover ({ 200.0f, 1000.0f, 5000.0f });
        const auto bands = splitSine (crossover, frequencies[expected]);

        for (size_t band = 0; band < 4; ++band)
        {
            // The own band must keep more than 90% of the sine's RMS, and every other band less
            // than 15%.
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
    // The expected ceilings are 0.49 of the rate: 0.49 × 44100 = 21609 and 0.49 × 32000 = 15680.
    // The floor is 1 Hz.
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

    // The reference never receives setFrequencies again, so it shows how the split continues
    // untouched.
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
    // Moving crossover 2 from 1000 to 1400 Hz must not make band 1 jump by more than 0.05 at the
    // block boundary.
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

    // A mono block touches only channel 0. Channel 1 must then continue exactly like the reference
    // that never saw that block.
    auto mono = Testing::makeSine (1, 256, 3000.0, sampleRate);
    crossover.split (mono, bands, 1, 256);

    auto next = Testing::makeSine (2, 256, 700.0, sampleRate, 0.5f, 256);
    crossover.split (next, bands, 2, 256);
    reference.split (next, referenceBands, 2, 256);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (bands[2].getSample (1, i), referenceBands[2].getSample (1, i));
}

namespace
{
    /** A fourth-order Linkwitz-Riley filter on one channel, written as plainly as its formulas
        read, with its memories in sight. */
    struct PlainLinkwitzRiley
    {
        void setCutoff (double cutoff)
        {
            // g is tan(π·fc/fs), and h normalises the high-pass output for damping √2.
            g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
            h = 1.0 / (1.0 + R2 * g + g * g);
        }

        double firstSection (double x, double& yB, double& yL)
        {
            // One state-variable section gives high, band and low outputs at once. s1 and s2 are
            // its two integrator memories.
            const auto yH = (x - (R2 + g) * s1 - s2) * h;
            yB = g * yH + s1;
            s1 = g * yH + yB;
            yL = g * yB + s2;
            s2 = g * yB + yL;
            return yH;
        }

        double allpass (double x)
        {
            double yB, yL;
            const auto yH = firstSection (x, yB, yL);
            // Adding the three outputs, with the band output weighted −√2, passes every frequency
            // at unit level and changes only the phase.
            return yL - R2 * yB + yH;
        }

        void lowHigh (double x, double& low, double& high)
        {
            double yB, yL;
            const auto yH = firstSection (x, yB, yL);
            // A second section with memories s3 and s4 filters the first low output again, giving
            // the fourth-order low. The high output is the allpass minus that low, so low + high
            // always equals the allpass.
            const auto yH2 = (yL - (R2 + g) * s3 - s4) * h;
            const auto yB2 = g * yH2 + s3;
            s3 = g * yH2 + yB2;
            low = g * yB2 + s4;
            s4 = g * yB2 + low;
            high = yL - R2 * yB + yH - low;
        }

        // R2 is √2, the damping used by both sections.
        const double R2 = std::sqrt (2.0);
        double g = 0.0, h = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
    };

    /** The split written out sample by sample and channel by channel. */
    class PlainSplit
    {
    public:
        // Maps each filter to its crossover as F0→1, F1→2, F2→3, F3→3 and F4→1. Cutoffs go through
        // the crossover's own limitCutoff, so both sides use the same clamped values.
        void setCutoffs (const CrossoverNetwork& crossover, const std::array<float, 3>& frequencies)
        {
            // Crossover 2 splits first; the allpasses at crossovers 3 and 1 and the outer splits follow.
            constexpr std::array<size_t, 5> crossoverOfFilter { 0, 1, 2, 2, 0 };

            for (auto& channel : filters)
                for (size_t i = 0; i < channel.size(); ++i)
                    channel[i].setCutoff (crossover.limitCutoff (frequencies[crossoverOfFilter[i]]));
        }

        // Channels are independent, so running each channel's samples through in turn matches the
        // interleaved order. Work is done in doubles and rounded to float per band.
        void split (const juce::AudioBuffer<float>& input, Bands& bands, int numChannels, int numSamples)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                {
                    auto& f = filters[(size_t) channel];
                    double lower, upper;
                    std::array<double, 4> band {};
                    // F1 makes the middle split. The lower half is then passed through an allpass
                    // at crossover 3 before F0 splits it, and the upper half through an allpass at
                    // crossover 1 before F2 splits it. Matching the phase of each half this way
                    // keeps the four bands summing flat.
                    f[1].lowHigh ((double) input.getSample (channel, i), lower, upper);
                    f[0].lowHigh (f[3].allpass (lower), band[0], band[1]);
                    f[2].lowHigh (f[4].allpass (upper), band[2], band[3]);

                    for (size_t b = 0; b < band.size(); ++b)
                        bands[b].setSample (channel, i, (float) band[b]);
                }
        }

        /** Every memory equals the crossover's lane for the same filter and channel. */
        void expectSameMemories (const CrossoverFilters& lanes, size_t block) const
        {
            // Both channels are always checked, so after a mono block the untouched channel's
            // memories must still match the reference's untouched memories.
            for (size_t channel = 0; channel < 2; ++channel)
            {
                const auto& f = filters[channel];
                // In the crossover's lanes, outer holds crossover 1 in lanes 0–1 and crossover 3
                // in lanes 2–3. middle holds crossover 2, and allpasses holds the one at crossover
                // 3 in lanes 0–1 and the one at crossover 1 in lanes 2–3.
                const std::array<std::pair<const LinkwitzRileyLanes*, size_t>, 5> laneOfFilter {
                    { { &lanes.outer, channel }, { &lanes.middle, channel }, { &lanes.outer, channel + 2 },
                      { &lanes.allpasses, channel }, { &lanes.allpasses, channel + 2 } }
                };

                for (size_t i = 0; i < f.size(); ++i)
                {
                    const auto& [filter, lane] = laneOfFilter[i];
                    EXPECT_TRUE (filter->s1[lane] == f[i].s1 && filter->s2[lane] == f[i].s2 && filter->s3[lane] == f[i].s3
                                 && filter->s4[lane] == f[i].s4)
                        << "block " << block << ", filter " << i << ", channel " << channel;
                }
            }
        }

    private:
        // Per channel, F0 crossover 1, F1 crossover 2, F2 crossover 3, F3 allpass at crossover 3, F4 allpass at crossover 1.
        std::array<std::array<PlainLinkwitzRiley, 5>, 2> filters;
    };

    struct SplitBlock
    {
        int numChannels, numSamples;
        std::array<float, 3> frequencies;
    };

    // Stereo and mono blocks, lengths shorter than the kernel's pipeline, an empty block, and
    // cutoffs that move every block, one of them beyond the usable range.
    const std::vector<SplitBlock> splitBlocks {
        { 2, 512, { 200.0f, 1000.0f, 5000.0f } },   { 2, 3, { 190.0f, 1050.0f, 5100.0f } },
        { 1, 100, { 170.0f, 1200.0f, 5600.0f } },   { 2, 1, { 150.0f, 1500.0f, 6000.0f } },
        { 1, 2, { 130.0f, 1900.0f, 7000.0f } },     { 2, 0, { 120.0f, 2000.0f, 8000.0f } },
        { 2, 257, { 60.0f, 2500.0f, 30000.0f } },   { 1, 5, { 2000.0f, 900.0f, 12000.0f } },
        { 2, 1000, { 2500.0f, 800.0f, 15000.0f } }, { 1, 4, { 300.0f, 800.0f, 4000.0f } },
        { 2, 700, { 320.0f, 820.0f, 3900.0f } }
    };

    // Loud noise with a low sine, different on each channel: every band carries signal.
    juce::AudioBuffer<float> makeSplitInput (juce::Random& random, int numSamples, juce::int64 firstSample)
    {
        // Two channels are always drawn, so each block consumes the same random draws whether it
        // is mono or stereo. firstSample keeps the sine continuous across blocks.
        juce::AudioBuffer<float> input (2, numSamples);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                input.setSample (channel, i, 0.9f * random.nextFloat() - 0.45f
                                                 + 0.5f * (float) std::sin (0.01 * (channel + 1) * (double) (firstSample + i)));
        return input;
    }
}

TEST (Crossover, ThePlainFilterIsTheFrameworksFilterStepForStep)
{
    // The same filters keep their state across cutoff changes, as the plain ones do. Outputs must
    // match exactly.
    juce::dsp::LinkwitzRileyFilter<double> frameworkSplit, frameworkAllpass;
    frameworkAllpass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    frameworkSplit.prepare ({ sampleRate, 512, 1 });
    frameworkAllpass.prepare ({ sampleRate, 512, 1 });
    PlainLinkwitzRiley plainSplit, plainAllpass;
    juce::Random random (5);

    // 23520 Hz is 0.49 × 48000, the highest cutoff the split allows at this rate.
    for (auto cutoff : { 100.0, 1000.0, 9000.0, 23520.0 })
    {
        frameworkSplit.setCutoffFrequency (cutoff);
        frameworkAllpass.setCutoffFrequency (cutoff);
        plainSplit.setCutoff (cutoff);
        plainAllpass.setCutoff (cutoff);

        for (int i = 0; i < 300; ++i)
        {
            const auto x = random.nextDouble() - 0.5;
            double low, high, expectedLow, expectedHigh;
            plainSplit.lowHigh (x, low, high);
            frameworkSplit.processSample (0, x, expectedLow, expectedHigh);
            ASSERT_EQ (low, expectedLow) << cutoff << " Hz, sample " << i;
            ASSERT_EQ (high, expectedHigh) << cutoff << " Hz, sample " << i;
            ASSERT_EQ (plainAllpass.allpass (x), frameworkAllpass.processSample (0, x)) << cutoff << " Hz, sample " << i;
        }
    }
}

namespace
{
    /** A one-sample feedback loop over band 0, and its state between blocks. */
    struct BandZeroLoop
    {
        // Builds a one-band loop over the given channels, starting from the memory and blocker
        // state kept from the previous block.
        PackedFeedbackLoops over (float* const* channels) const
        {
            PackedFeedbackLoops loops;
            loops.addBand (SteadyCurve ((int) SaturationType::tube, 0.6f), 0.6f, 0.4f, channels, memory, blocker, 0.9f);
            return loops;
        }

        void keep (const PackedFeedbackLoops& loops)
        {
            // Copies band 0's memory and blocker state back out of the loops, so the next block
            // continues where this one ended.
            memory = PackedFeedbackLoops::ofBand (loops.memory, 0);
            blocker.x1 = PackedFeedbackLoops::ofBand (loops.blockerX1, 0);
            blocker.y1 = PackedFeedbackLoops::ofBand (loops.blockerY1, 0);
        }

        std::array<float, 2> memory {};
        DcBlocker blocker;
    };
}

class CrossoverInstructionSets : public testing::TestWithParam<InstructionSet>
{
};

// On its own, and inside a loop over band 0 that runs it a group ahead: the split of the plain
// filters and the plain dry path, and the loop's samples as if it ran after the split.
TEST_P (CrossoverInstructionSets, GiveThePlainSplitBitForBit)
{
    if (! isSupported (GetParam()))
        GTEST_SKIP() << "this CPU lacks the instruction set";

    // The kernel table for the chosen instruction set must be the very one the crossover uses.
    const auto& kernels = SignalKernels::forInstructionSet (GetParam());
    auto crossover = makeCrossover ({ 200.0f, 1000.0f, 5000.0f });
    crossover.setInstructionSet (GetParam());
    ASSERT_EQ (&crossover.getKernels(), &kernels);
    // The copy starts with the same cutoffs and state and runs the split alongside the loop. The
    // original runs the plain split.
    auto alongside = crossover;
    PlainSplit reference;
    // One blocker is for the dry output of the alongside run, and one is for the expected sum.
    DcBlocker blocker, expectedBlocker;
    blocker.prepare (sampleRate);
    expectedBlocker.prepare (sampleRate);
    BandZeroLoop loopAlongside, loopAfter;
    juce::Random random (17);
    juce::int64 position = 0;

    for (size_t block = 0; block < splitBlocks.size(); ++block)
    {
        const auto [numChannels, numSamples, frequencies] = splitBlocks[block];
        const auto input = makeSplitInput (random, numSamples, position);
        auto bands = makeBands (2, numSamples), expected = makeBands (2, numSamples), bandsAlongside = makeBands (2, numSamples);
        juce::AudioBuffer<float> dry (2, numSamples);

        crossover.setFrequencies (frequencies);
        alongside.setFrequencies (frequencies);
        reference.setCutoffs (crossover, frequencies);
        crossover.split (input, bands, numChannels, numSamples);
        reference.split (input, expected, numChannels, numSamples);

        // The split is begun, the loop over band 0 is run with the split attached as its
        // neighbour, and the split is then ended. Only then are the alongside bands and the dry
        // signal complete.
        auto split = alongside.startSplitAlongside (input, bandsAlongside, dry, blocker, numChannels, numSamples);
        auto withSplit = loopAlongside.over (bandsAlongside[0].getArrayOfWritePointers());
        withSplit.neighbours.split = &split;
        kernels.packedFeedbackLoops (withSplit, numChannels, 4.0f, 0, numSamples);
        alongside.endSplitAlongside (numChannels);
        loopAlongside.keep (withSplit);

        // The reference applies the same loop to a copy of the plain band 0, after the split has
        // fully finished.
        auto expectedLooped = expected[0];
        auto afterSplit = loopAfter.over (expectedLooped.getArrayOfWritePointers());
        kernels.packedFeedbackLoops (afterSplit, numChannels, 4.0f, 0, numSamples);
        loopAfter.keep (afterSplit);
        position += numSamples;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                ASSERT_EQ (bandsAlongside[0].getSample (channel, i), expectedLooped.getSample (channel, i))
                    << "looped alongside: block " << block << ", channel " << channel << ", sample " << i;

                for (size_t band = 0; band < 4; ++band)
                {
                    ASSERT_EQ (bands[band].getSample (channel, i), expected[band].getSample (channel, i))
                        << "block " << block << ", band " << band << ", channel " << channel << ", sample " << i;

                    // Band 0 of the alongside run has already been looped, so it is checked
                    // against expectedLooped above instead.
                    if (band > 0)
                        ASSERT_EQ (bandsAlongside[band].getSample (channel, i), expected[band].getSample (channel, i))
                            << "alongside: block " << block << ", band " << band << ", channel " << channel << ", sample " << i;
                }

                // Float addition is not associative, so adding bands 0 to 3 in this order fixes
                // the rounding for the exact comparison. Starting from −0.0f leaves every value,
                // including a zero's sign, unchanged.
                const auto sum = (((-0.0f + expected[0].getSample (channel, i)) + expected[1].getSample (channel, i))
                                  + expected[2].getSample (channel, i)) + expected[3].getSample (channel, i);
                ASSERT_EQ (dry.getSample (channel, i), expectedBlocker.process (channel, sum))
                    << "block " << block << ", channel " << channel << ", sample " << i;
            }
        }

        // After every block, including the empty one, both crossovers' memories must equal the
        // plain filters' memories.
        reference.expectSameMemories (crossover.getFilters(), block);
        reference.expectSameMemories (alongside.getFilters(), block);
    }
}

INSTANTIATE_TEST_SUITE_P (Crossover, CrossoverInstructionSets, testing::Values (InstructionSet::fourLanes, InstructionSet::avx2),
                          [] (const auto& info) { return info.param == InstructionSet::avx2 ? "Avx2" : "FourLanes"; });
}
