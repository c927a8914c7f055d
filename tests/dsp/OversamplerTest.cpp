/*
 * Tests the oversampler's round trip from host rate to top rate and back. The first test sends one
 * impulse per lane up and straight back down for factors 1, 2, 4 and 8, then checks where the peak
 * lands and that the samples sum to one. The second runs two oversamplers, one per instruction
 * set, on identical noise over a mixed run of block lengths and requires bit-equal samples after
 * each stage. Both tests give each of four lanes a two-channel buffer, gather its write pointers
 * into LaneChannels, and call prepare and then setFactor before any upsample or downsample.
 */
#include "dsp/Oversampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace Tarnwhelm
{
// An impulse up and straight back down peaks exactly the stated latency later, at unity DC gain.
TEST (Oversampler, WayUpAndDownDelaysByTheStatedWholeHostSamples)
{
    struct Case { int factor, latency; };

    // These are the values latencyFor must return. With factor 2, for example, the impulse at
    // sample 10 must peak at 57. Factor 1 passes through undelayed.
    for (const auto& [factor, latency] : { Case { 1, 0 }, Case { 2, 47 }, Case { 4, 54 }, Case { 8, 56 } })
    {
        constexpr int numSamples = 256;
        Oversampler oversampler;
        oversampler.prepare (numSamples);
        oversampler.setFactor (factor);
        ASSERT_EQ (Oversampler::latencyFor (factor), latency);

        std::array<juce::AudioBuffer<float>, 4> host, high;
        Oversampler::LaneChannels hostLanes {}, highLanes {};

        for (size_t lane = 0; lane < 4; ++lane)
        {
            host[lane].setSize (2, numSamples);
            host[lane].clear();
            // The impulse sits on channel lane % 2, so lanes 0 and 2 exercise the left channel and
            // lanes 1 and 3 the right, while the other channel stays silent.
            host[lane].setSample ((int) lane % 2, 10, 1.0f);
            // The top-rate buffers are sized for factor 8 (2048 samples) whatever factor is under
            // test.
            high[lane].setSize (2, 8 * numSamples);
            hostLanes[lane] = host[lane].getArrayOfWritePointers();
            highLanes[lane] = high[lane].getArrayOfWritePointers();
        }

        oversampler.upsample (hostLanes, 0, highLanes, 2, numSamples);
        // The down stage writes back over the host buffers, so after this call they hold the
        // round-trip result that is checked below.
        oversampler.downsample (highLanes, hostLanes, 0, 2, numSamples);

        for (size_t lane = 0; lane < 4; ++lane)
        {
            const auto* out = host[lane].getReadPointer ((int) lane % 2);
            // Samples are compared by magnitude, so a larger negative lobe would also count as the
            // peak; max_element returns the first of several equal maxima.
            const auto peak = std::max_element (out, out + numSamples, [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_EQ (peak - out, 10 + latency) << factor << "x lane " << lane;
            // The sum of all 256 outputs is the DC gain of the round trip; accumulate starts from
            // 0.0, so it sums in double.
            EXPECT_NEAR (std::accumulate (out, out + numSamples, 0.0), 1.0, 1.0e-4) << "DC gain, " << factor << "x lane " << lane;
        }
    }
}

// Both kernel sets sum every output's terms in the same order, so they give the same samples,
// at the top rate and back at the host rate, whatever the block lengths.
TEST (Oversampler, EveryInstructionSetGivesTheSameSamples)
{
    // Set 1 runs the AVX2 kernels, so the comparison is meaningless without them.
    if (! isSupported (InstructionSet::avx2))
        GTEST_SKIP() << "no AVX2 on this machine";

    constexpr int maxBlock = 64;
    // All lengths fit within maxBlock, and they mix odd lengths, a full block and tiny blocks.
    // Repeating them over four rounds carries filter state across uneven calls.
    constexpr std::array<int, 6> blockLengths { 1, 7, 37, 64, 2, 13 };

    for (const auto factor : { 2, 4, 8 })
    {
        std::array<Oversampler, 2> oversamplers;
        std::array<std::array<juce::AudioBuffer<float>, 4>, 2> host, high;
        std::array<Oversampler::LaneChannels, 2> hostLanes {}, highLanes {};

        for (size_t set = 0; set < 2; ++set)
        {
            oversamplers[set].setInstructionSet (set == 0 ? InstructionSet::fourLanes : InstructionSet::avx2);
            oversamplers[set].prepare (maxBlock);
            oversamplers[set].setFactor (factor);

            for (size_t lane = 0; lane < 4; ++lane)
            {
                host[set][lane].setSize (2, maxBlock);
                high[set][lane].setSize (2, factor * maxBlock);
                hostLanes[set][lane] = host[set][lane].getArrayOfWritePointers();
                highLanes[set][lane] = high[set][lane].getArrayOfWritePointers();
            }
        }

        // A fixed seed makes the noise, and therefore any failing sample, reproducible.
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (int round = 0; round < 4; ++round)
        {
            for (const auto length : blockLengths)
            {
                for (size_t lane = 0; lane < 4; ++lane)
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < length; ++i)
                            host[0][lane].setSample (channel, i, noise (random));

                for (size_t set = 0; set < 2; ++set)
                {
                    // makeCopyOf with avoidReallocating true keeps the existing storage for
                    // same-sized buffers, so the pointers gathered for set 1 still reach the
                    // copied noise.
                    if (set == 1)
                        for (size_t lane = 0; lane < 4; ++lane)
                            host[1][lane].makeCopyOf (host[0][lane], true);

                    oversamplers[set].upsample (hostLanes[set], 0, highLanes[set], 2, length);
                }

                // The comparison is exact float equality, not a tolerance, over factor × length
                // top-rate samples per channel.
                for (size_t lane = 0; lane < 4; ++lane)
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < factor * length; ++i)
                            ASSERT_EQ (high[0][lane].getSample (channel, i), high[1][lane].getSample (channel, i))
                                << factor << "x lane " << lane << " channel " << channel << " sample " << i << " of " << length;

                for (size_t set = 0; set < 2; ++set)
                    oversamplers[set].downsample (highLanes[set], hostLanes[set], 0, 2, length);

                for (size_t lane = 0; lane < 4; ++lane)
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < length; ++i)
                            ASSERT_EQ (host[0][lane].getSample (channel, i), host[1][lane].getSample (channel, i))
                                << factor << "x way down, lane " << lane << " channel " << channel << " sample " << i;
            }
        }
    }
}
}
