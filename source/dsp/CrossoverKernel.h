#pragma once

#include "dsp/DcBlocker.h"
#include "dsp/InterleavedStep.h"

namespace Tarnwhelm::CrossoverKernel
{
/** A stage that runs while the split goes on. Once the first samplesAhead samples (all, if
    fewer) are split, run is called with a step that splits the next sample each time it is
    called (nothing once all are); what run leaves unsplit is split after it returns. */
struct Alongside
{
    void (*run) (void* context, InterleavedStep splitNext) noexcept;
    void* context;
    int samplesAhead;
};

/** The dry path the split writes as it goes: each sample's sum of the bands, added from the
    lowest band up, through the blocker, to left and right (null for mono). */
struct DryPath
{
    float* left;
    float* right;
    DcBlocker& blocker;
};
}
