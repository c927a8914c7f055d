#pragma once

#include "dsp/BandLayout.h"
#include "dsp/CrossoverFilters.h"
#include "dsp/DcBlocker.h"

#include <array>

namespace Tarnwhelm::CrossoverKernel
{
/** The dry path the split writes as it goes: each sample's sum of the bands, added from the
    lowest band up, through the blocker, to left and right (null for mono). */
struct DryPath
{
    float* left;
    float* right;
    DcBlocker& blocker;
};

/** A block's split for the bands' loops to run as they go: the filters, the input, the bands'
    buffers (for mono, right is left and bandRight is not used) and the dry path. The loops' kernel
    splits a group of samples ahead of the loops, then a sample per sample of theirs, so that the
    split's chain of dependent steps overlaps theirs, and splits what is left at the end. */
struct SplitAlongside
{
    using BandChannels = std::array<float*, BandLayout::numBands>;

    CrossoverFilters& filters;
    const float* left;
    const float* right;
    BandChannels bandLeft;
    BandChannels bandRight;
    DryPath dry;
    int numSamples;
    bool stereo;
};
}
