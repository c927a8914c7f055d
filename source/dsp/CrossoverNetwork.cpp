#include "dsp/CrossoverNetwork.h"


namespace Tarnwhelm
{
namespace
{
    constexpr size_t rightLane = 1, upperLeftLane = 2, upperRightLane = 3;
}

void CrossoverNetwork::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void CrossoverNetwork::reset() noexcept
{
    for (auto* filter : { &filters.middle, &filters.allpasses, &filters.outer })
        filter->reset();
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

    for (size_t lane = 0; lane < LinkwitzRileyLanes::numLanes; ++lane)
    {
        const auto lower = lane < upperLeftLane;
        filters.middle.setCutoff (lane, second, sampleRate);
        filters.allpasses.setCutoff (lane, lower ? third : first, sampleRate);
        filters.outer.setCutoff (lane, lower ? first : third, sampleRate);
    }
}

// The kernel gets the bands' left and right buffers; for mono, right is left and the right
// buffers are null, and the right lanes' memories are left as they were.
template <typename Kernel>
void CrossoverNetwork::splitWith (const juce::AudioBuffer<float>& input, std::array<juce::AudioBuffer<float>, numBands>& bands,
                                  int numChannels, Kernel&& kernel) noexcept
{
    std::array<float*, numBands> bandLeft {}, bandRight {};

    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        bandLeft[band] = bands[band].getWritePointer (0);
        bandRight[band] = numChannels >= 2 ? bands[band].getWritePointer (1) : nullptr;
    }

    const auto* left = input.getReadPointer (0);

    if (numChannels >= 2)
    {
        kernel (left, input.getReadPointer (1), bandLeft.data(), bandRight.data());
        return;
    }

    const auto saved = filters;
    kernel (left, left, bandLeft.data(), nullptr);
    restoreRightLanes (saved);
}

void CrossoverNetwork::split (const juce::AudioBuffer<float>& input, std::array<juce::AudioBuffer<float>, numBands>& bands,
                              int numChannels, int numSamples) noexcept
{
    splitWith (input, bands, numChannels, [this, numSamples] (const float* left, const float* right, float* const* bandLeft,
                                                              float* const* bandRight)
    {
        kernels->split (filters, left, right, bandLeft, bandRight, numSamples);
    });
}

void CrossoverNetwork::splitAlongside (const juce::AudioBuffer<float>& input, std::array<juce::AudioBuffer<float>, numBands>& bands,
                                       juce::AudioBuffer<float>& dry, DcBlocker& dryBlocker, int numChannels, int numSamples,
                                       const CrossoverKernel::Alongside& alongside) noexcept
{
    splitWith (input, bands, numChannels, [&] (const float* left, const float* right, float* const* bandLeft, float* const* bandRight)
    {
        const CrossoverKernel::DryPath dryPath { dry.getWritePointer (0), bandRight != nullptr ? dry.getWritePointer (1) : nullptr, dryBlocker };

        kernels->splitAlongside (filters, left, right, bandLeft, bandRight, dryPath, numSamples, alongside);
    });
}

void CrossoverNetwork::restoreRightLanes (const CrossoverFilters& saved) noexcept
{
    filters.middle.restoreLane (saved.middle, rightLane);

    for (auto lane : { rightLane, upperRightLane })
    {
        filters.allpasses.restoreLane (saved.allpasses, lane);
        filters.outer.restoreLane (saved.outer, lane);
    }
}

bool CrossoverNetwork::hasZeroState() const noexcept
{
    for (const auto* filter : { &filters.middle, &filters.allpasses, &filters.outer })
        if (! filter->hasZeroState())
            return false;

    return true;
}

bool CrossoverNetwork::hasFiniteState() const noexcept
{
    for (const auto* filter : { &filters.middle, &filters.allpasses, &filters.outer })
        if (! filter->hasFiniteState())
            return false;

    return true;
}
}
