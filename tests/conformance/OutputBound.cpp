/*
 * Checks rendered audio against OutputBound::limit. findViolation scans channel by channel and
 * reports the first sample that is not finite or exceeds the limit, while peak returns the largest
 * magnitude over the first channels.
 */
#include "OutputBound.h"

#include <cmath>

namespace Tarnwhelm::Conformance
{
juce::String OutputBound::findViolation (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        // isfinite is tested first, because any comparison with NaN is false and a NaN would
        // otherwise pass the limit test.
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]) || std::abs (samples[i]) > limit)
                return "sample " + juce::String (i) + " of channel " + juce::String (channel)
                     + " is " + juce::String (samples[i]);
    }

    return {};
}

float OutputBound::peak (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    auto largest = 0.0f;

    for (int channel = 0; channel < numChannels; ++channel)
        largest = juce::jmax (largest, buffer.getMagnitude (channel, 0, numSamples));

    return largest;
}
}
