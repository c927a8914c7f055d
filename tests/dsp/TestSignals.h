#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace Tarnwhelm::Testing
{
/** A buffer holding the same sine on every channel, starting at sample index firstSample. */
inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency, double sampleRate,
                                          float amplitude = 0.5f, juce::int64 firstSample = 0)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency
                                                                  * (double) (firstSample + i) / sampleRate));
    return buffer;
}

/** RMS of one channel from sample start on. */
inline double rmsOf (const juce::AudioBuffer<float>& buffer, int channel, int start = 0)
{
    double sum = 0.0;

    for (int i = start; i < buffer.getNumSamples(); ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

    return std::sqrt (sum / (double) std::max (1, buffer.getNumSamples() - start));
}
}
