/*
 * Helpers that run one host-style block through a processor and compare stereo buffers, plus a
 * tally of CPU time per sample split by whether the input was silent.
 */
#include "BlockProcessing.h"

#include <cstring>

namespace Tarnwhelm::Conformance
{
void processSamples (juce::AudioProcessor& processor, juce::AudioBuffer<float>& storage, int numSamples)
{
    // The block points at the storage's channel data, so the processor works in place on the first
    // numSamples samples and leaves the rest of the storage alone.
    juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), storage.getNumChannels(), numSamples);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
}

juce::String findDelayMismatch (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int delay)
{
    // Only channels 0 and 1 are compared, and the first delay samples are skipped because they
    // have no earlier input; with delay 3, output sample 3 is compared with input sample 0.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = delay; i < output.getNumSamples(); ++i)
            if (output.getSample (channel, i) != input.getSample (channel, i - delay))
                return "channel " + juce::String (channel) + " sample " + juce::String (i) + ": " + juce::String (output.getSample (channel, i))
                     + " where the input " + juce::String (delay) + " samples earlier was " + juce::String (input.getSample (channel, i - delay));

    return {};
}

bool areIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < 2; ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

void CpuPerSample::add (bool silentInput, double seconds, int numSamples)
{
    (silentInput ? silentSeconds : loudSeconds) += seconds;
    (silentInput ? silentSamples : loudSamples) += numSamples;
}

double CpuPerSample::silentNanoseconds() const
{
    return silentSamples > 0.0 ? 1.0e9 * silentSeconds / silentSamples : 0.0;
}

double CpuPerSample::loudNanoseconds() const
{
    return loudSamples > 0.0 ? 1.0e9 * loudSeconds / loudSamples : 0.0;
}
}
