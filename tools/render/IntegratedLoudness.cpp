/*
 * Feeds planar JUCE buffers to a libebur128 state opened in integrated mode, interleaving each
 * chunk first because the library takes frames with channels side by side. getLufs then reads the
 * gated loudness of everything added.
 */
#include "render/IntegratedLoudness.h"

#include <limits>

namespace Tarnwhelm
{
IntegratedLoudness::IntegratedLoudness (int numChannels, double sampleRate)
    : state (ebur128_init ((unsigned) numChannels, (unsigned long) sampleRate, EBUR128_MODE_I)), channels (numChannels)
{
}

IntegratedLoudness::~IntegratedLoudness()
{
    if (state != nullptr)
        ebur128_destroy (&state);
}

void IntegratedLoudness::add (const juce::AudioBuffer<float>& buffer, int from, int count)
{
    if (state == nullptr || count <= 0)
        return;

    // The scratch vector holds count frames times channels, so 512 stereo frames give 1024 floats
    // laid out L0 R0 L1 R1; it is reused across calls.
    interleaved.resize ((size_t) (count * channels));

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < count; ++i)
            interleaved[(size_t) (i * channels + channel)] = buffer.getSample (channel, from + i);

    ebur128_add_frames_float (state, interleaved.data(), (size_t) count);
}

double IntegratedLoudness::getLufs() const
{
    // Starting at minus infinity means a state that failed to open reports -inf.
    double loudness = -std::numeric_limits<double>::infinity();

    if (state != nullptr)
        ebur128_loudness_global (state, &loudness);

    return loudness;
}
}
