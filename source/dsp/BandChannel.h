#pragma once

#include "dsp/BandParameters.h"
#include "dsp/DcBlocker.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace Tarnwhelm
{
/** One band's processing after the split: saturation with a one-sample feedback loop, DC
    blocking, output gain and the ±4 limits. Keeps the band's smoothers and memory. */
class BandChannel
{
public:
    static constexpr float limit = 4.0f;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Processes the first numChannels (1 or 2) channels in place; returns the block's peak. */
    float process (const BandParameters& parameters, juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    /** Clears the feedback memory and DC blocker if they hold a non-finite value. */
    void clearNonFiniteState() noexcept;

    std::array<float, 2> feedbackMemory {};
    juce::SmoothedValue<float> driveSmoother { 0.0f };
    juce::SmoothedValue<float> feedbackSmoother { 0.0f };
    juce::SmoothedValue<float> bandGainSmoother { 0.0f };
    bool bandStarted = false;
    DcBlocker bandDcBlocker;

private:
    struct Frame
    {
        float feedbackAmount, gain, compensation;
    };

    void start (const BandParameters& parameters, float targetGain) noexcept;
    bool isRamping() const noexcept;

    template <bool feedsBackInput, typename Shape>
    float processSample (int channel, float x, const Frame& frame, Shape&& shape) noexcept;

    int processRamp (int type, float* const* channels, int numChannels, int numSamples, float& peak) noexcept;

    template <typename Curve, int numChannels>
    void processSteady (float drive, float* const* channels, int start, int numSamples, float& peak) noexcept;

    template <int numChannels>
    void processSteady (int type, float* const* channels, int start, int numSamples, float& peak) noexcept;
};
}
