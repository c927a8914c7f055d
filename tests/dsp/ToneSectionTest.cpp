#include "dsp/ToneSection.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    constexpr double sampleRate = 48000.0;

    float decibelsToGain (float decibels)  { return std::pow (10.0f, decibels / 20.0f); }

    /** The tone filters one by one, as juce::dsp::IIR::Filter runs them sample by sample, with
        its snap to zero after each block. */
    struct FilterChain
    {
        explicit FilterChain (float tilt, float body, float air)
        {
            using C = juce::dsp::IIR::ArrayCoefficients<float>;
            const std::array<std::array<float, 6>, 4> designs {
                C::makeLowShelf (sampleRate, 200.0f, 0.7071f, decibelsToGain (-6.0f * tilt)),
                C::makeHighShelf (sampleRate, 2000.0f, 0.7071f, decibelsToGain (6.0f * tilt)),
                C::makePeakFilter (sampleRate, 300.0f, 1.0f, decibelsToGain (12.0f * (body - 0.5f))),
                C::makeHighShelf (sampleRate, 8000.0f, 0.7071f, decibelsToGain (12.0f * (air - 0.5f)))
            };

            for (size_t k = 0; k < designs.size(); ++k)
            {
                filters[k].coefficients = new juce::dsp::IIR::Coefficients<float> (designs[k]);
                filters[k].reset();
            }
        }

        void process (float* samples, int numSamples)
        {
            for (int i = 0; i < numSamples; ++i)
                for (auto& filter : filters)
                    samples[i] = filter.processSample (samples[i]);

            for (auto& filter : filters)
                filter.snapToZero();
        }

        std::array<juce::dsp::IIR::Filter<float>, 4> filters;
    };

    juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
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
        std::array<FilterChain, 2> chains { FilterChain (0.4f, 0.8f, 0.2f), FilterChain (0.4f, 0.8f, 0.2f) };

        auto buffer = makeNoise (numChannels, 2000);
        auto expected = buffer;
        int position = 0;

        for (const auto blockSize : { 1, 2, 3, 4, 5, 512, 7, 1000, 3, 463 })
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, position, blockSize);
            tone.process (block, numChannels, blockSize);

            for (int channel = 0; channel < numChannels; ++channel)
                chains[(size_t) channel].process (expected.getWritePointer (channel, position), blockSize);

            position += blockSize;
        }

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
    FilterChain rightChain (-0.5f, 0.3f, 0.9f);

    auto stereo = makeNoise (2, 256);
    juce::AudioBuffer<float> expectedRight (1, 256);
    expectedRight.copyFrom (0, 0, stereo, 1, 0, 256);

    juce::AudioBuffer<float> firstHalf (stereo.getArrayOfWritePointers(), 2, 0, 128);
    juce::AudioBuffer<float> secondHalf (stereo.getArrayOfWritePointers(), 2, 128, 128);
    auto mono = makeNoise (1, 128);

    tone.process (firstHalf, 2, 128);
    tone.process (mono, 1, 128);
    tone.process (secondHalf, 2, 128);
    rightChain.process (expectedRight.getWritePointer (0), 128);
    rightChain.process (expectedRight.getWritePointer (0, 128), 128);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (stereo.getSample (1, i), expectedRight.getSample (0, i)) << "sample " << i;
}
}
