/*
 * Reference tone filtering for tests: a low shelf, two high shelves and a peak, designed from
 * tilt, body and air and run in series sample by sample. Build one per channel and call process
 * once per block, in order, because filter state carries across calls and snapToZero runs at every
 * block end.
 */
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace Tarnwhelm::Testing
{
/** The tone filters one by one, as juce::dsp::IIR::Filter runs them sample by sample, with its
    snap to zero after each block. */
struct ToneFilterChain
{
    ToneFilterChain (double sampleRate, float tilt, float body, float air)
    {
        using C = juce::dsp::IIR::ArrayCoefficients<float>;
        /* Converts decibels to linear gain, so body 0.8 gives a 3.6 dB peak, about 1.51. */
        const auto gain = [] (float decibels) { return std::pow (10.0f, decibels / 20.0f); };
        const std::array<std::array<float, 6>, 4> designs {
            C::makeLowShelf (sampleRate, 200.0f, 0.7071f, gain (-6.0f * tilt)),
            C::makeHighShelf (sampleRate, 2000.0f, 0.7071f, gain (6.0f * tilt)),
            C::makePeakFilter (sampleRate, 300.0f, 1.0f, gain (12.0f * (body - 0.5f))),
            C::makeHighShelf (sampleRate, 8000.0f, 0.7071f, gain (12.0f * (air - 0.5f)))
        };

        for (size_t k = 0; k < designs.size(); ++k)
        {
            filters[k].coefficients = new juce::dsp::IIR::Coefficients<float> (designs[k]);
            filters[k].reset();
        }
    }

    void process (float* samples, int numSamples)
    {
        /* All four filters run on one sample, in array order, before the next sample starts. */
        for (int i = 0; i < numSamples; ++i)
            for (auto& filter : filters)
                samples[i] = filter.processSample (samples[i]);

        for (auto& filter : filters)
            filter.snapToZero();
    }

    std::array<juce::dsp::IIR::Filter<float>, 4> filters;
};
}
