#pragma once

#include "dsp/BandLayout.h"
#include "dsp/CrossoverFilters.h"
#include "dsp/CrossoverKernel.h"
#include "dsp/InstructionSet.h"
#include "dsp/SignalKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace Tarnwhelm
{
/** Splits a block into four bands at three crossover frequencies. Every band passes the same
    three allpass phase shifts, so the plain sum of the bands is flat. */
class CrossoverNetwork
{
public:
    static constexpr int numBands = BandLayout::numBands;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    /** New cutoffs from the three crossover frequencies; the filters keep their state. */
    void setFrequencies (const std::array<float, BandLayout::numCrossovers>& frequencies) noexcept;

    /** The kernel to run; a set this machine lacks gives four lanes. Both give identical bands. */
    void setInstructionSet (InstructionSet set) noexcept  { kernels = &SignalKernels::forInstructionSet (set); }
    const SignalKernels& getKernels() const noexcept       { return *kernels; }

    /** Splits the first numChannels (1 or 2) channels of input into the band buffers. */
    void split (const juce::AudioBuffer<float>& input, std::array<juce::AudioBuffer<float>, numBands>& bands,
                int numChannels, int numSamples) noexcept;

    /** The split of a block for the bands' loops to run as they go (see
        CrossoverKernel::SplitAlongside), writing each sample's sum of the bands, through
        dryBlocker, to dry's first numChannels channels. Call endSplitAlongside once it has run. */
    CrossoverKernel::SplitAlongside startSplitAlongside (const juce::AudioBuffer<float>& input,
                                                         std::array<juce::AudioBuffer<float>, numBands>& bands, juce::AudioBuffer<float>& dry,
                                                         DcBlocker& dryBlocker, int numChannels, int numSamples) noexcept;
    void endSplitAlongside (int numChannels) noexcept;

    /** The cutoff a crossover frequency is limited to: 1 Hz up to 0.49 times the sample rate. */
    double limitCutoff (float frequency) const noexcept;

    /** The filters' coefficients and memories, lane by lane. */
    const CrossoverFilters& getFilters() const noexcept  { return filters; }

    bool hasFiniteState() const noexcept;

    /** True when every filter's memory is exactly zero: silence in then gives silence out. */
    bool hasZeroState() const noexcept;

private:
    static CrossoverKernel::SplitAlongside::BandChannels channelOfBands (std::array<juce::AudioBuffer<float>, numBands>& bands, int channel) noexcept;
    void restoreRightLanes (const CrossoverFilters& saved) noexcept;

    CrossoverFilters filters;
    /** The filters as a mono block found them: a mono split runs the right lanes on the left input. */
    CrossoverFilters beforeMonoSplit;
    const SignalKernels* kernels = &SignalKernels::forInstructionSet (widestSupportedInstructionSet());
    double sampleRate = 44100.0;
};
}
