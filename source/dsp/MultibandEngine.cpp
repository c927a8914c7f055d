#include "dsp/MultibandEngine.h"

namespace Tarnwhelm
{
void MultibandEngine::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    reset();
}

void MultibandEngine::reset()
{
    bandActivity.fill (0.0f);
    bandPeak.fill (0.0f);
}

void MultibandEngine::process (juce::AudioBuffer<float>&) {}

void MultibandEngine::updateCrossover() {}

void MultibandEngine::setToneValues (float, float, float) {}
}
