#pragma once

#include "dsp/InstructionSet.h"
#include "dsp/SignalKernels.h"

#include <array>
#include <cstddef>

namespace Tarnwhelm
{
/** Loudness of the last three seconds of a mono or stereo stream, K-weighted as ITU-R BS.1770
    defines it, cheap enough to run and query on the audio thread. The window is a ring of 100 ms
    sub-block sums: a query only reads the total kept for the completed sub-blocks. */
class LoudnessMeter
{
public:
    static constexpr int maxChannels = 2;
    static constexpr double subBlockSeconds = 0.1;
    static constexpr int windowSubBlocks = 30;
    static constexpr int subBlocksBeforeReady = 4;

    struct Biquad
    {
        double b0, b1, b2, a1, a2;
    };

    /** The two K-weighting stages for a sample rate: the high shelf for the head's acoustic
        effect, then the high pass. */
    static std::array<Biquad, 2> kWeighting (double sampleRate) noexcept;

    /** The kernels the filters run on (by default the widest this machine has); every set gives
        the same loudness. */
    void setInstructionSet (InstructionSet set) noexcept  { kernels = &SignalKernels::forInstructionSet (set); }

    /** Sets the filters and the sub-block length for the sample rate, and resets. */
    void prepare (double sampleRate) noexcept;

    /** Forgets everything measured: the window starts empty and the filters from silence. */
    void reset() noexcept;

    /** Measures the first one or two channels. */
    void process (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** first.process (firstChannels, ...) and second.process (secondChannels, ...) in one loop,
        so that the two meters' filter chains run side by side; the two must have measured the
        same number of samples since they were reset. */
    static void processTogether (LoudnessMeter& first, const float* const* firstChannels, LoudnessMeter& second,
                                 const float* const* secondChannels, int numChannels, int numSamples) noexcept;

    /** True once 400 ms have been measured; before, the loudness means little. */
    bool isReady() const noexcept  { return filledSubBlocks >= subBlocksBeforeReady; }

    /** LUFS over the completed sub-blocks of the window; minus infinity for digital silence and
        before the first sub-block is complete. */
    double getLoudness() const noexcept;

    /** LUFS of the newest completed sub-block alone: what is sounding now. Minus infinity for
        digital silence and before the first sub-block is complete. */
    double getNewestLoudness() const noexcept;

    int getSubBlockLength() const noexcept  { return subBlockLength; }

private:
    static double lufsOf (double sumOfSquares, double numSamples) noexcept;

    template <std::size_t numMeters>
    static void processMeters (const std::array<LoudnessMeter*, numMeters>& meters, const std::array<const float* const*, numMeters>& channels,
                               int numChannels, int numSamples) noexcept;

    void completeSubBlock() noexcept;

    std::array<Biquad, 2> stages = kWeighting (48000.0);
    /** Per stage and channel, the last two inputs and outputs. */
    std::array<std::array<std::array<double, 4>, maxChannels>, 2> memories {};
    const SignalKernels* kernels = &SignalKernels::forInstructionSet (widestSupportedInstructionSet());
    int subBlockLength = 4800;
    int subBlockPosition = 0;
    double subBlockSum = 0.0;
    std::array<double, windowSubBlocks> subBlockSums {};
    int nextSubBlock = 0;
    int filledSubBlocks = 0;
    double windowSum = 0.0;
};
}
