/*
 * Checks OutputStage sample by sample against a plain loop: sum the sounding bands, run each
 * channel through Testing::ToneFilterChain when tone is on, crossfade with the dry path, apply the
 * gain, and total every band's squares. The checks run for the four-lane instruction set and,
 * where the machine supports it, for AVX2. A second test feeds the bands in groups of four through
 * `takeFinished`, with NaN standing in for samples not yet finished. It requires output and sums
 * identical to a single four-lane pass. BlockSamples generates deterministic inputs per block
 * index, and each Stage keeps its tone filter state across the eight block sizes.
 */
#include "dsp/OutputStage.h"
#include "OutputBlocks.h"
#include "ToneFilterChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Tarnwhelm
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int numBands = OutputStage::numBands;
    using Testing::Sounding;

    // Seeding a fresh Random from i makes the value depend only on i, giving repeatable noise in
    // [−1, 1).
    float noise (int i)  { return juce::Random ((juce::int64) i * 7919 + 13).nextFloat() * 2.0f - 1.0f; }

    /** One block's samples: music in bands 0 and 2, noise in 1 and 3, at very different levels;
        a dry path, and mix and gain values that change from sample to sample. */
    struct BlockSamples
    {
        BlockSamples (int numChannels, int numSamples, int blockIndex)
        {
            for (int k = 0; k < numBands; ++k)
            {
                bands[(size_t) k].setSize (numChannels, numSamples);
                // Band levels fall by 30 dB per band: 1, about 0.0316, 0.001 and about 3.16e-5, so
                // small errors in quiet bands are not hidden by loud ones.
                const auto level = std::pow (10.0f, -1.5f * (float) k);

                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < numSamples; ++i)
                    {
                        // Offsetting by 1000 samples per block index gives each block different
                        // content.
                        const auto t = (float) (i + blockIndex * 1000);
                        const auto music = std::sin (0.01f * (float) (k + 1) * t) + 0.3f * std::sin (0.17f * t + (float) c);
                        // The index mixes sample, channel, band and block, so the noise bands do
                        // not repeat across channels, bands or blocks.
                        bands[(size_t) k].setSample (c, i, level * (k % 2 == 0 ? music : noise (i + 1000 * c + 10000 * k + 100000 * blockIndex)));
                    }
            }

            dry.setSize (numChannels, numSamples);
            output.setSize (numChannels, numSamples);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    dry.setSample (c, i, 0.5f * noise (7 * i + c));

            for (int i = 0; i < numSamples; ++i)
            {
                // Mix sweeps between 0.1 and 0.9 and gain between 0.5 and 1.5, changing at every
                // sample.
                mix.push_back (0.5f + 0.4f * std::sin (0.03f * (float) i));
                gain.push_back (1.0f + 0.5f * std::cos (0.02f * (float) i));
            }
        }

        // The returned block points into this object's buffers and is valid only while the object
        // is alive.
        OutputStage::Block block (const Sounding& sounding)
        {
            Testing::BandSamples bandSamples {};

            for (size_t k = 0; k < (size_t) numBands; ++k)
                bandSamples[k] = bands[k].getArrayOfReadPointers();

            return Testing::makeOutputBlock (bandSamples, sounding, dry, mix, gain, output);
        }

        std::array<juce::AudioBuffer<float>, numBands> bands;
        juce::AudioBuffer<float> dry, output;
        std::vector<float> mix, gain;
    };

    struct Case
    {
        int numChannels;
        bool tone;
        Sounding sounding;
    };

    void PrintTo (const Case& c, std::ostream* os)
    {
        *os << c.numChannels << " channels, tone " << (c.tone ? "on" : "neutral") << ", sounding";

        for (auto sounding : c.sounding)
            *os << ' ' << sounding;
    }

    const Case cases[] {
        { 2, true, { true, true, true, true } },
        { 2, false, { true, true, true, true } },
        { 1, true, { true, true, true, true } },
        { 1, false, { true, true, true, true } },
        { 2, true, { false, true, false, true } },
        { 2, true, { false, false, false, false } },
        { 1, false, { true, false, false, false } },
    };

    // Most sizes are not multiples of 4 or 8, so the lane code's leftover samples are exercised,
    // including a 1-sample block and one of 515.
    constexpr int blockSizes[] { 1, 3, 4, 7, 64, 515, 2, 9 };

    struct Stage
    {
        Stage (bool toneOn, InstructionSet set)
        {
            tone.prepare (sampleRate);

            // Tone values are set only when tone is on; otherwise the section stays as prepared.
            // The values match the reference chains below.
            if (toneOn)
                tone.setValues (0.3f, 0.6f, 0.7f);

            stage.setInstructionSet (set);
        }

        ToneSection tone;
        OutputStage stage;
    };

    /** Every instruction set this machine runs. */
    std::vector<InstructionSet> instructionSets()
    {
        // Four lanes is always tested; AVX2 is added only where isSupported reports it.
        std::vector<InstructionSet> sets { InstructionSet::fourLanes };

        if (isSupported (InstructionSet::avx2))
            sets.push_back (InstructionSet::avx2);

        return sets;
    }

    class OutputStageCases : public testing::TestWithParam<Case> {};
}

// The stage must give, sample for sample, the plain sum of the sounding bands in their order,
// the tone filters one by one, and the mix with the dry path and gain; the squares must give the
// plain loop's RMS exactly, silenced bands included.
TEST_P (OutputStageCases, MatchesThePlainStagesOneAfterAnother)
{
    const auto [numChannels, toneOn, sounding] = GetParam();

    for (const auto set : instructionSets())
    {
        SCOPED_TRACE (set == InstructionSet::avx2 ? "AVX2" : "four lanes");
        Stage stage (toneOn, set);
        // One filter chain per channel, kept across blocks so its state carries over just as the
        // stage's tone section does.
        std::array<Testing::ToneFilterChain, 2> chains { Testing::ToneFilterChain (sampleRate, 0.3f, 0.6f, 0.7f),
                                                         Testing::ToneFilterChain (sampleRate, 0.3f, 0.6f, 0.7f) };

        for (int blockIndex = 0; blockIndex < (int) std::size (blockSizes); ++blockIndex)
        {
            const auto numSamples = blockSizes[blockIndex];
            BlockSamples samples (numChannels, numSamples, blockIndex);
            stage.stage.start (samples.block (sounding), stage.tone);
            // `finish` returns each band's sum of squares for the block.
            const auto sums = stage.stage.finish();
            std::array<double, numBands> plainSums {};

            for (int c = 0; c < numChannels; ++c)
            {
                std::vector<float> wet ((size_t) numSamples);

                for (int i = 0; i < numSamples; ++i)
                {
                    wet[(size_t) i] = 0.0f;

                    for (size_t k = 0; k < (size_t) numBands; ++k)
                    {
                        const auto x = samples.bands[k].getSample (c, i);
                        // Squares are accumulated for every band, sounding or not, because the
                        // stage must report sums for silenced bands too.
                        plainSums[k] += (double) x * (double) x;

                        if (sounding[k])
                            wet[(size_t) i] += x;
                    }
                }

                if (toneOn)
                    chains[(size_t) c].process (wet.data(), numSamples);

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto m = samples.mix[(size_t) i];
                    const auto expected = ((1.0f - m) * samples.dry.getSample (c, i) + m * wet[(size_t) i]) * samples.gain[(size_t) i];
                    // Exact equality: the stage must compute the same formula in the same order as
                    // this loop, with no reordering or fused rounding differences.
                    ASSERT_EQ (samples.output.getSample (c, i), expected) << "block " << blockIndex << ", channel " << c << ", sample " << i;
                }
            }

            const auto count = (double) (numChannels * numSamples);

            for (size_t k = 0; k < (size_t) numBands; ++k)
            {
                ASSERT_NEAR (sums[k], plainSums[k], 1.0e-12 * plainSums[k]) << "band " << k;
                // RMS over channels × samples, taken from both sums, must agree exactly after
                // rounding to float.
                ASSERT_EQ ((float) std::sqrt (sums[k] / count), (float) std::sqrt (plainSums[k] / count)) << "band " << k;
            }
        }
    }
}

// Behind a loop that finishes the bands four samples at a time, the stage takes each group as it
// comes, with the same samples and sums as in one pass in four lanes: samples not yet finished are
// not-a-number here, so reading one too early shows.
TEST_P (OutputStageCases, TakesFinishedGroupsAsTheyComeWithTheSameResult)
{
    const auto [numChannels, toneOn, sounding] = GetParam();

    for (const auto set : instructionSets())
    {
        SCOPED_TRACE (set == InstructionSet::avx2 ? "AVX2" : "four lanes");
        Stage plainStage (toneOn, InstructionSet::fourLanes), stage (toneOn, set);

        for (int blockIndex = 0; blockIndex < (int) std::size (blockSizes); ++blockIndex)
        {
            const auto numSamples = blockSizes[blockIndex];
            BlockSamples plain (numChannels, numSamples, blockIndex);
            plainStage.stage.start (plain.block (sounding), plainStage.tone);
            const auto plainSums = plainStage.stage.finish();

            BlockSamples followed (numChannels, numSamples, blockIndex);
            // Copies the real band samples before NaN overwrites them, so they can be released
            // group by group.
            const auto finished = followed.bands;

            for (auto& band : followed.bands)
                for (int c = 0; c < numChannels; ++c)
                    juce::FloatVectorOperations::fill (band.getWritePointer (c), std::numeric_limits<float>::quiet_NaN(), numSamples);

            stage.stage.start (followed.block (sounding), stage.tone);

            for (int start = 0; start < numSamples; start += 4)
            {
                // For 7 samples the groups end at 4 and 7, so `takeFinished` sees 4 and then 7.
                const auto end = std::min (start + 4, numSamples);

                for (size_t k = 0; k < (size_t) numBands; ++k)
                    for (int c = 0; c < numChannels; ++c)
                        followed.bands[k].copyFrom (c, start, finished[k], c, start, end - start);

                // Tells the stage that samples before `end` are final. Reading past that point
                // would pick up NaN and break the comparisons below.
                stage.stage.takeFinished (end);
            }

            // The sums must match the single four-lane pass bit for bit, for AVX2 as well.
            EXPECT_EQ (stage.stage.finish(), plainSums) << "block " << blockIndex;

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_EQ (followed.output.getSample (c, i), plain.output.getSample (c, i)) << "block " << blockIndex << ", sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (OutputStage, OutputStageCases, testing::ValuesIn (cases));
}
