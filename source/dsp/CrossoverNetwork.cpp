#include "dsp/CrossoverNetwork.h"

namespace Tarnwhelm
{
namespace
{
    using Lanes = StereoLinkwitzRiley::Lanes;

    Lanes loadLanes (float left, float right) noexcept
    {
        alignas (16) double values[Lanes::size()] {};
        values[0] = (double) left;
        values[1] = (double) right;
        return Lanes::fromRawArray (values);
    }

    void storeLanes (Lanes lanes, float* left, float* right, int index) noexcept
    {
        alignas (16) double values[Lanes::size()];
        lanes.copyToRawArray (values);
        left[index] = (float) values[0];

        if (right != nullptr)
            right[index] = (float) values[1];
    }
}

void CrossoverNetwork::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void CrossoverNetwork::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}

double CrossoverNetwork::limitCutoff (float frequency) const noexcept
{
    const auto hz = (double) frequency;
    return hz < 1.0 ? 1.0 : std::min (hz, 0.49 * sampleRate);
}

void CrossoverNetwork::setFrequencies (const std::array<float, BandLayout::numCrossovers>& frequencies) noexcept
{
    const auto first = limitCutoff (frequencies[0]);
    const auto second = limitCutoff (frequencies[1]);
    const auto third = limitCutoff (frequencies[2]);

    filters[0].setCutoff (first, sampleRate);
    filters[1].setCutoff (second, sampleRate);
    filters[2].setCutoff (third, sampleRate);
    filters[3].setCutoff (third, sampleRate);
    filters[4].setCutoff (first, sampleRate);
}

void CrossoverNetwork::split (const juce::AudioBuffer<float>& input, std::array<juce::AudioBuffer<float>, numBands>& bands,
                              int numChannels, int numSamples) noexcept
{
    if (numChannels >= 2)
    {
        splitChannels<2> (input, bands, numSamples);
        return;
    }

    const auto saved = filters;
    splitChannels<1> (input, bands, numSamples);

    for (size_t i = 0; i < filters.size(); ++i)
        filters[i].restoreLane (saved[i], 1);
}

template <int numChannels>
void CrossoverNetwork::splitChannels (const juce::AudioBuffer<float>& input, std::array<juce::AudioBuffer<float>, numBands>& bands,
                                      int numSamples) noexcept
{
    const auto* left = input.getReadPointer (0);
    const auto* right = numChannels == 2 ? input.getReadPointer (1) : left;

    std::array<float*, numBands> bandLeft {}, bandRight {};

    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        bandLeft[band] = bands[band].getWritePointer (0);
        bandRight[band] = numChannels == 2 ? bands[band].getWritePointer (1) : nullptr;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        Lanes lower, upper, band0, band1, band2, band3;
        filters[1].processLowHigh (loadLanes (left[i], right[i]), lower, upper);
        const auto a = filters[3].processAllpass (lower);
        const auto b = filters[4].processAllpass (upper);
        filters[0].processLowHigh (a, band0, band1);
        filters[2].processLowHigh (b, band2, band3);

        storeLanes (band0, bandLeft[0], bandRight[0], i);
        storeLanes (band1, bandLeft[1], bandRight[1], i);
        storeLanes (band2, bandLeft[2], bandRight[2], i);
        storeLanes (band3, bandLeft[3], bandRight[3], i);
    }
}

bool CrossoverNetwork::hasZeroState() const noexcept
{
    for (const auto& filter : filters)
        if (! filter.hasZeroState())
            return false;

    return true;
}

bool CrossoverNetwork::hasFiniteState() const noexcept
{
    for (const auto& filter : filters)
        if (! filter.hasFiniteState())
            return false;

    return true;
}
}
