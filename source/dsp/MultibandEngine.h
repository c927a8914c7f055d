#pragma once

#include "dsp/BandParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace Tarnwhelm
{
/** The signal path: input gain, band split, four band channels, tone, mix and output gain. */
class MultibandEngine
{
public:
    static constexpr int numBands = 4;

    void prepare (double newSampleRate, int blockSize);
    void reset();
    void process (juce::AudioBuffer<float>& buffer);
    void updateCrossover();

    std::array<float, 3> crossoverFrequency { 200.0f, 1000.0f, 5000.0f };
    std::array<BandParameters, numBands> bands {};
    std::array<float, numBands> bandActivity {};
    std::array<float, numBands> bandPeak {};
    juce::SmoothedValue<float> mixSmoother { 1.0f };

    float inputGainDb = 0.0f;
    float outputGainDb = 0.0f;
    float mix = 1.0f;
    bool bypassed = false;

    void setToneValues (float tilt, float body, float air);

private:
    double sampleRate = 44100.0;
};
}
