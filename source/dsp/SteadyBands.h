#pragma once

#include "dsp/BandChannel.h"
#include "dsp/BandLayout.h"
#include "dsp/PackedFeedbackLoops.h"
#include "dsp/SaturationCurves.h"

namespace Tarnwhelm
{
/** The bands whose values hold still for the rest of a block, worked on together: drive,
    feedback and gain hold still, so the curves' constants are computed once for the block. The
    bands with a feedback loop run their loops interleaved, so the loops' latencies overlap: at
    the host rate side by side in the packed kernels, one lane per band and channel, which also
    finish their samples; oversampled in steps of a whole loop. A band without feedback has no
    loop through its curve, so its samples are shaped one after another, after the loops. Last,
    the finish (DC blocking, gain, limits and peak) of every band the loops did not finish. */
class SteadyBands
{
public:
    static constexpr int maxBands = BandLayout::numBands;

    /** At the host rate, the packed loops read and finish their samples in groups this long. */
    static constexpr int samplesPerGroup = 4;

    /** Samples start to numSamples of up to maxBands bands (all at one rate), raising each
        band's peak to that of its samples. At the host rate, the neighbours run in the loops'
        kernel, in one loop over groups of samplesPerGroup: the split a group ahead of the loops,
        a sample per sample of theirs (the bands without feedback are shaped once it is done), and
        the output stage on each group the loops finish, which is only right when every band has
        a loop. Without loops, neither runs. */
    static void process (BandChannel* const* bands, float* const* const* channels, float* peaks, int numBands, int numChannels, int start,
                         int numSamples, LoopNeighbours neighbours = {}) noexcept;

private:
    struct SteadyLoop;

    template <int numChannels>
    static void runFeedbackLoops (SteadyLoop* loops, int numLoops, int start, int numSamples, LoopNeighbours neighbours) noexcept;

    static void runPackedFeedbackLoops (const SteadyLoop* loops, int numLoops, int numChannels, int start, int numSamples,
                                        LoopNeighbours neighbours) noexcept;

    template <int numChannels>
    static void runFeedbackLoopsInSteps (SteadyLoop* loops, int numLoops, int start, int numSamples) noexcept;

    static void finish (BandChannel* const* bands, float* const* const* channels, float* const* peaks, int numBands, int numChannels,
                        int start, int numSamples) noexcept;
};
}
