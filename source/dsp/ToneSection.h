#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace Tarnwhelm
{
/** Tilt, body and air on the wet sum. Skipped entirely while all three are neutral. */
class ToneSection
{
public:
    ToneSection();

    void prepare (double newSampleRate);
    void reset() noexcept;

    /** Stores new values; returning to the neutral setting clears the filters' state. */
    void setValues (float newTilt, float newBody, float newAir) noexcept;

    /** Filters the first channels (at most two) of the block in place, unless neutral. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    /** Recomputes the coefficients into the existing coefficient objects, so no state is lost
        and nothing is allocated. */
    void updateCoefficients() noexcept;

    bool isNeutral() const noexcept  { return tilt == 0.0f && body == 0.5f && air == 0.5f; }

    /** True when silence in gives silence out: neutral, or not run since the last reset. */
    bool isQuiet() const noexcept  { return isNeutral() || ! processedSinceReset; }

private:
    using Filter = juce::dsp::IIR::Filter<float>;
    using FilterPair = std::array<Filter, 2>;

    template <int numChannels>
    void processCascade (float* const* channels, int numSamples) noexcept;

    std::array<FilterPair*, 4> allFilters() noexcept  { return { &lowShelf, &highShelf, &bodyPeak, &airShelf }; }

    FilterPair lowShelf, highShelf, bodyPeak, airShelf;
    double sampleRate = 44100.0;
    float tilt = 0.0f;
    float body = 0.5f;
    float air = 0.5f;
    bool coefficientsDirty = true;
    bool processedSinceReset = false;
};
}
