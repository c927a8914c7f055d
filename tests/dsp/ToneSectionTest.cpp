/*
 * Checks that ToneSection's cascade matches ToneFilterChain bit for bit across irregular block
 * sizes in mono and stereo. It also checks that a mono block leaves the second channel's filter
 * state untouched. filterBlock drives the startBlock, step, endBlock sequence for each block, and
 * makeNoise gives the same seeded noise on every run.
 */
#include "dsp/ToneSection.h"
#include "ToneFilterChain.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    constexpr double sampleRate = 48000.0;

    /** Runs the block's first channels through the tone section's filters in place, step by
        step as the output stage does. */
    void filterBlock (ToneSection& tone, juce::AudioBuffer<float>& block, int numChannels, int numSamples)
    {
        ToneSection::Cascade cascade;

        // If startBlock refuses, the block is left unfiltered and endBlock is not called.
        if (! tone.startBlock (cascade))
            return;

        // The loop runs latency extra steps on zero input and writes each output latency samples
        // back, so the filtered block lines up with its input.
        for (int t = 0; t < numSamples + ToneSection::latency; ++t)
            for (int channel = 0; channel < numChannels; ++channel)
            {
                const auto out = cascade.step (channel, t < numSamples ? block.getSample (channel, t) : 0.0f, t, numSamples);

                if (t >= ToneSection::latency)
                    block.setSample (channel, t - ToneSection::latency, out);
            }

        tone.endBlock (cascade);
    }

    juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        // Seed 7 gives the same values on every run, each in [-0.5, 0.5).
        juce::Random random (7);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);

        return buffer;
    }
}

TEST (ToneSection, MatchesTheFiltersOneByOneExactlyForAnyBlockSize)
{
    for (const auto numChannels : { 1, 2 })
    {
        ToneSection tone;
        tone.prepare (sampleRate);
        tone.setValues (0.4f, 0.8f, 0.2f);
        // There is one reference chain per channel, because each channel keeps its own filter
        // state.
        std::array<Testing::ToneFilterChain, 2> chains { Testing::ToneFilterChain (sampleRate, 0.4f, 0.8f, 0.2f),
                                                         Testing::ToneFilterChain (sampleRate, 0.4f, 0.8f, 0.2f) };

        auto buffer = makeNoise (numChannels, 2000);
        auto expected = buffer;
        int position = 0;

        // The sizes sum to 2000, the buffer length: 15 for the first five, then 512, 7, 1000, 3
        // and 463.
        for (const auto blockSize : { 1, 2, 3, 4, 5, 512, 7, 1000, 3, 463 })
        {
            // The block points into buffer at position, so filtering writes straight into buffer.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, position, blockSize);
            filterBlock (tone, block, numChannels, blockSize);

            for (int channel = 0; channel < numChannels; ++channel)
                chains[(size_t) channel].process (expected.getWritePointer (channel, position), blockSize);

            position += blockSize;
        }

        // The comparison uses exact float equality, so any difference in filter order or rounding
        // fails.
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < position; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), expected.getSample (channel, i)) << "channels " << numChannels << ", sample " << i;
    }
}

TEST (ToneSection, AMonoBlockLeavesTheSecondChannelsFiltersAlone)
{
    ToneSection tone;
    tone.prepare (sampleRate);
    tone.setValues (-0.5f, 0.3f, 0.9f);
    Testing::ToneFilterChain rightChain (sampleRate, -0.5f, 0.3f, 0.9f);

    auto stereo = makeNoise (2, 256);
    juce::AudioBuffer<float> expectedRight (1, 256);
    expectedRight.copyFrom (0, 0, stereo, 1, 0, 256);

    juce::AudioBuffer<float> firstHalf (stereo.getArrayOfWritePointers(), 2, 0, 128);
    juce::AudioBuffer<float> secondHalf (stereo.getArrayOfWritePointers(), 2, 128, 128);
    auto mono = makeNoise (1, 128);

    filterBlock (tone, firstHalf, 2, 128);
    // The mono block sits between the halves, and the right channel must come out as though it had
    // seen only its own 256 samples.
    filterBlock (tone, mono, 1, 128);
    filterBlock (tone, secondHalf, 2, 128);
    // The reference runs in two 128-sample calls so it snaps to zero at the same block boundary.
    rightChain.process (expectedRight.getWritePointer (0), 128);
    rightChain.process (expectedRight.getWritePointer (0, 128), 128);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (stereo.getSample (1, i), expectedRight.getSample (0, i)) << "sample " << i;
}
}
