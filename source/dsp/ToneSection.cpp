#include "dsp/ToneSection.h"

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

    float decibelsToGain (float decibels) noexcept  { return std::pow (10.0f, decibels / 20.0f); }

    void assign (std::array<juce::dsp::IIR::Filter<float>, 2>& filters, const std::array<float, 6>& values) noexcept
    {
        for (auto& filter : filters)
            *filter.coefficients = values;
    }
}

ToneSection::ToneSection()
{
    // Second-order coefficient objects from the start, so the filters' state is sized for them
    // and later updates copy values in place.
    for (auto* pair : allFilters())
        for (auto& filter : *pair)
            filter.coefficients = new juce::dsp::IIR::Coefficients<float> (std::array<float, 6> { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f });
}

void ToneSection::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto* pair : allFilters())
        for (auto& filter : *pair)
            filter.prepare ({ sampleRate, 512, 1 });

    coefficientsDirty = true;
    updateCoefficients();
}

void ToneSection::reset() noexcept
{
    processedSinceReset = false;

    for (auto* pair : allFilters())
        for (auto& filter : *pair)
            filter.reset();
}

void ToneSection::setValues (float newTilt, float newBody, float newAir) noexcept
{
    if (newTilt == tilt && newBody == body && newAir == air)
        return;

    tilt = newTilt;
    body = newBody;
    air = newAir;

    if (isNeutral())
        reset();

    coefficientsDirty = true;
}

void ToneSection::updateCoefficients() noexcept
{
    coefficientsDirty = false;

    const auto limit = [this] (float frequency) { return std::min (frequency, (float) (0.49 * sampleRate)); };

    assign (lowShelf, ArrayCoefficients::makeLowShelf (sampleRate, limit (200.0f), 0.7071f, decibelsToGain (-6.0f * tilt)));
    assign (highShelf, ArrayCoefficients::makeHighShelf (sampleRate, limit (2000.0f), 0.7071f, decibelsToGain (6.0f * tilt)));
    assign (bodyPeak, ArrayCoefficients::makePeakFilter (sampleRate, limit (300.0f), 1.0f, decibelsToGain (12.0f * (body - 0.5f))));
    assign (airShelf, ArrayCoefficients::makeHighShelf (sampleRate, limit (8000.0f), 0.7071f, decibelsToGain (12.0f * (air - 0.5f))));
}

void ToneSection::process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (isNeutral())
        return;

    if (coefficientsDirty)
        updateCoefficients();

    // Sample by sample through all four filters of both channels: the eight filter recursions
    // then overlap instead of each waiting on its own previous output for a whole block.
    auto* const* channels = buffer.getArrayOfWritePointers();
    processedSinceReset = true;

    if (numChannels >= 2)
        processCascade<2> (channels, numSamples);
    else
        processCascade<1> (channels, numSamples);

    for (auto* pair : allFilters())
        for (auto& filter : *pair)
            filter.snapToZero();
}

template <int numChannels>
void ToneSection::processCascade (float* const* channels, int numSamples) noexcept
{
    const auto filters = allFilters();

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
        {
            auto& sample = channels[channel][i];

            for (auto* pair : filters)
                sample = (*pair)[channel].processSample (sample);
        }
    }
}
}
