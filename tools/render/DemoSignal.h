#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Tarnwhelm
{
/** An 8-second stereo groove (drums, bass, a chord) for trying the effect without a file at
    hand. The same sample rate always gives the same samples. */
juce::AudioBuffer<float> createDemoSignal (double sampleRate);
}
