/*
 * Splits mono or stereo blocks into four bands with three sets of Linkwitz-Riley lanes, which the
 * kernels run. prepare stores the rate and clears the memories. setFrequencies derives every
 * cutoff from that rate, so it must follow prepare. split runs the whole block through the chosen
 * kernel. startSplitAlongside instead hands back a description for another loop to drive, and
 * endSplitAlongside must follow it. Mono blocks snapshot the filters first and put the right lanes
 * back afterwards, because the right lanes run on the left input.
 */
#include "dsp/CrossoverNetwork.h"


namespace Tarnwhelm
{
namespace
{
    // Lane 0 is left, or lower left.
    constexpr size_t rightLane = 1, upperLeftLane = 2, upperRightLane = 3;
}

void CrossoverNetwork::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // Coefficients are not recomputed here; the cutoffs only change when setFrequencies runs with
    // the new rate.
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
    // Example at 44100 Hz: 0.5 Hz gives 1 Hz, and 30000 Hz gives 0.49 × 44100 = 21609 Hz.
    return hz < 1.0 ? 1.0 : std::min (hz, 0.49 * sampleRate);
}

void CrossoverNetwork::setFrequencies (const std::array<float, BandLayout::numCrossovers>& frequencies) noexcept
{
    const auto first = limitCutoff (frequencies[0]);
    const auto second = limitCutoff (frequencies[1]);
    const auto third = limitCutoff (frequencies[2]);

    // Lanes 0 and 1 are the lower half, 2 and 3 the upper. Each half's allpass uses the other
    // half's outer crossover, so every band passes the same three phase shifts.
    for (size_t lane = 0; lane < LinkwitzRileyLanes::numLanes; ++lane)
    {
        const auto lower = lane < upperLeftLane;
        // middle sets all four lanes, though only lanes 0 and 1 are used.
        filters.middle.setCutoff (lane, second, sampleRate);
        filters.allpasses.setCutoff (lane, lower ? third : first, sampleRate);
        filters.outer.setCutoff (lane, lower ? first : third, sampleRate);
    }
}

CrossoverKernel::SplitAlongside::BandChannels CrossoverNetwork::channelOfBands (std::array<juce::AudioBuffer<float>, numBands>& bands,
                                                                              int channel) noexcept
{
    CrossoverKernel::SplitAlongside::BandChannels channels {};

    // Each band buffer must have the requested channel.
    for (size_t band = 0; band < (size_t) numBands; ++band)
        channels[band] = bands[band].getWritePointer (channel);

    return channels;
}

// A mono block runs the right lanes on the left input, and leaves the bands' right buffers as
// they are; the right lanes' memories are put back after it.
void CrossoverNetwork::split (const juce::AudioBuffer<float>& input, std::array<juce::AudioBuffer<float>, numBands>& bands,
                              int numChannels, int numSamples) noexcept
{
    const auto stereo = numChannels >= 2;
    const auto* left = input.getReadPointer (0);
    const auto bandLeft = channelOfBands (bands, 0);
    // For mono, the empty array becomes a null bandRight below, which selects the kernel's mono
    // path.
    const auto bandRight = stereo ? channelOfBands (bands, 1) : CrossoverKernel::SplitAlongside::BandChannels {};

    // The whole set is copied, but only the right lanes are restored from it.
    if (! stereo)
        beforeMonoSplit = filters;

    // A mono block passes left as the right input too. endSplitAlongside is reused only for its
    // mono restore.
    kernels->split (filters, left, stereo ? input.getReadPointer (1) : left, bandLeft.data(), stereo ? bandRight.data() : nullptr, numSamples);
    endSplitAlongside (numChannels);
}

CrossoverKernel::SplitAlongside CrossoverNetwork::startSplitAlongside (const juce::AudioBuffer<float>& input,
                                                                       std::array<juce::AudioBuffer<float>, numBands>& bands,
                                                                       juce::AudioBuffer<float>& dry, DcBlocker& dryBlocker, int numChannels,
                                                                       int numSamples) noexcept
{
    const auto stereo = numChannels >= 2;

    // The caller must call endSplitAlongside once the split has run, or the right lanes keep the
    // left input's memory.
    if (! stereo)
        beforeMonoSplit = filters;

    // For mono, right reuses channel 0, bandRight stays empty and dry's right pointer is null.
    return { filters,
             input.getReadPointer (0),
             input.getReadPointer (stereo ? 1 : 0),
             channelOfBands (bands, 0),
             stereo ? channelOfBands (bands, 1) : CrossoverKernel::SplitAlongside::BandChannels {},
             { dry.getWritePointer (0), stereo ? dry.getWritePointer (1) : nullptr, dryBlocker },
             numSamples,
             stereo };
}

void CrossoverNetwork::endSplitAlongside (int numChannels) noexcept
{
    if (numChannels < 2)
        restoreRightLanes (beforeMonoSplit);
}

void CrossoverNetwork::restoreRightLanes (const CrossoverFilters& saved) noexcept
{
    // middle uses only lanes 0 and 1, so only lane 1 is restored there.
    filters.middle.restoreLane (saved.middle, rightLane);

    // In allpasses and outer, lanes 1 and 3 are the right channel of the lower and upper halves.
    for (auto lane : { rightLane, upperRightLane })
    {
        filters.allpasses.restoreLane (saved.allpasses, lane);
        filters.outer.restoreLane (saved.outer, lane);
    }
}

bool CrossoverNetwork::hasZeroState() const noexcept
{
    // The first filter set with nonzero memory ends the search.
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
