#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ebur128.h>

#include <vector>

namespace Tarnwhelm
{
/** The integrated loudness of a whole file, gated as EBU R 128 measures programmes, by
    libebur128. */
class IntegratedLoudness
{
public:
    IntegratedLoudness (int numChannels, double sampleRate);
    ~IntegratedLoudness();

    /** Adds samples from..from+count of every channel of the buffer. */
    void add (const juce::AudioBuffer<float>& buffer, int from, int count);

    /** LUFS of everything added; minus infinity when nothing was loud enough to count. */
    double getLufs() const;

private:
    ebur128_state* state;
    int channels;
    std::vector<float> interleaved;

    JUCE_DECLARE_NON_COPYABLE (IntegratedLoudness)
};
}
