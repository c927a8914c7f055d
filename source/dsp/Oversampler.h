#pragma once

#include "dsp/BandLayout.h"
#include "dsp/HalfBandStage.h"
#include "dsp/InstructionSet.h"

#include <array>
#include <vector>

namespace Tarnwhelm
{
/** Takes the four band signals of up to two channels to 2, 4 or 8 times the host rate and back,
    through a cascade of linear-phase half-band stages. The way up and the way down together
    delay by a whole number of host samples: a short pad at the high rate rounds them up. Each
    band of each channel is filtered as a stream of its own, straight from and into the
    buffers the bands use. */
class Oversampler
{
public:
    static constexpr int numLanes = BandLayout::numBands;
    static constexpr int maxFactor = 8;

    using LaneChannels = std::array<float* const*, numLanes>;

    /** Makes room for every factor with host blocks of up to maxHostBlock samples. */
    void prepare (int maxHostBlock);

    /** 1, 2, 4 or 8 (anything else counts as 1); clears the filters. */
    void setFactor (int newFactor) noexcept;
    int getFactor() const noexcept  { return factor; }

    /** Picks the filters' kernels; the set must be supported by this machine. */
    void setInstructionSet (InstructionSet set) noexcept;
    int getMaxHostBlock() const noexcept  { return maxHostBlock; }

    void reset() noexcept;
    bool hasZeroState() const noexcept;

    /** The delay of the way up and down together, in host samples. */
    static int latencyFor (int factor) noexcept;

    /** Reads numSamples (up to getMaxHostBlock()) from each lane's channels at hostOffset and
        writes factor times as many to the same lanes of oversampled, from their start. */
    void upsample (const LaneChannels& host, int hostOffset, const LaneChannels& oversampled,
                   int numChannels, int numSamples) noexcept;

    /** The way back: reads factor numSamples from oversampled, writes numSamples to host at
        hostOffset. */
    void downsample (const LaneChannels& oversampled, const LaneChannels& host, int hostOffset,
                     int numChannels, int numSamples) noexcept;

private:
    static constexpr int maxStages = 3;

    static constexpr int numStagesFor (int factor) noexcept;
    static constexpr int delayAtTopRate (int factor) noexcept;
    static constexpr int padFor (int factor) noexcept;
    static int streamOf (int lane, int channel) noexcept  { return 2 * lane + channel; }

    std::array<HalfBandStage, maxStages> upStages, downStages;
    /** The way down's samples between its stages. */
    std::array<std::vector<float>, 2> workBuffers;
    int factor = 1;
    int maxHostBlock = 0;
};
}
