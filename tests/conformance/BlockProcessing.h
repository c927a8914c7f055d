#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Tarnwhelm::Conformance
{
/** Processes the first numSamples samples of the storage buffer in place, as one host call. */
void processSamples (juce::AudioProcessor& processor, juce::AudioBuffer<float>& storage, int numSamples);

/** The first stereo sample, from sample delay on, where output is not input delayed by delay
    samples, described; empty when there is none. */
juce::String findDelayMismatch (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int delay);

/** True when both buffers hold the same stereo samples, bit for bit. */
bool areIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

/** Host CPU time per sample, split into silent input (decaying tails) and loud input. */
struct CpuPerSample
{
    void add (bool silentInput, double seconds, int numSamples);
    double silentNanoseconds() const;
    double loudNanoseconds() const;

    double silentSeconds = 0.0, loudSeconds = 0.0;
    double silentSamples = 0.0, loudSamples = 0.0;
};
}
