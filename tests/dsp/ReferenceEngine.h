/*
 * Declares the reference engine. Callers set the public bands, gains in dB and mix, call prepare,
 * optionally setCrossovers and setTone, then process. Its private state holds five Linkwitz-Riley
 * filters (three splits and two allpasses), a four-filter tone chain per channel, and per-band
 * smoothers, feedback memory and DC-blocker histories.
 */
#pragma once

#include "dsp/BandParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace Tarnwhelm::Testing
{
/** The signal path written out sample by sample, as plainly as the formulas read, with the
    framework's own filters. The engine's optimised blocks are checked against it. */
class ReferenceEngine
{
public:
    void prepare (double sampleRate);
    void setCrossovers (const std::array<float, 3>& frequencies);
    void setTone (float tilt, float body, float air);
    void process (juce::AudioBuffer<float>& buffer);

    /* Process reads these on every call, as smoother targets. */
    std::array<BandParameters, 4> bands {};
    float inputGainDb = 0.0f, outputGainDb = 0.0f, mix = 1.0f;

private:
    /* This is the running state of one band; each two-element array is indexed by channel. */
    struct Band
    {
        juce::SmoothedValue<float> drive, feedback, gain;
        std::array<float, 2> memory {};
        std::array<float, 2> dcIn {}, dcOut {};
    };

    float processBandSample (Band& band, const BandParameters& parameters, int channel, float x, float h, float m, float g, float v);
    float dcBlock (std::array<float, 2>& in, std::array<float, 2>& out, int channel, float x) const;
    float onePole (float& current, float target) const;
    void updateToneCoefficients();

    std::array<juce::dsp::LinkwitzRileyFilter<double>, 5> filters;
    std::array<std::array<juce::dsp::IIR::Filter<float>, 4>, 2> toneFilters;
    std::array<float, 3> tone { 0.0f, 0.5f, 0.5f };
    std::array<Band, 4> bandState;
    std::array<float, 2> dryIn {}, dryOut {};
    juce::SmoothedValue<float> mixSmoother;
    /* inputGain and outputGain hold the current one-pole values, not the dB targets. */
    float inputGain = 1.0f, outputGain = 1.0f, gainCoefficient = 0.0f, dcCoefficient = 0.0f;
    double sampleRate = 48000.0;
    /* Becomes true after the first process call snaps the smoothers. */
    bool started = false;
};
}
