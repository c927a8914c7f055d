#pragma once

#include "dsp/CrossoverFilters.h"
#include "dsp/DcBlocker.h"
#include "dsp/InterleavedStep.h"

namespace Tarnwhelm::CrossoverKernel
{
/** Splits numSamples of left and right into the four bands' left and right buffers, sample by
    sample in double precision. For a mono block right is left and bandRight is null: the right
    lanes then run on the left input and are not stored. Both forms give identical results. */
void splitFourLanes (CrossoverFilters& filters, const float* left, const float* right,
                float* const* bandLeft, float* const* bandRight, int numSamples) noexcept;

/** The same for CPUs with AVX2: the four-lane stages take one instruction each. */
void splitAvx2 (CrossoverFilters& filters, const float* left, const float* right,
                float* const* bandLeft, float* const* bandRight, int numSamples) noexcept;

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

/** Splits like splitFourLanes while alongside runs, and writes the dry path. */
void splitAlongsideFourLanes (CrossoverFilters& filters, const float* left, const float* right, float* const* bandLeft,
                         float* const* bandRight, DryPath dry, int numSamples, const Alongside& alongside) noexcept;

/** The same with AVX2. */
void splitAlongsideAvx2 (CrossoverFilters& filters, const float* left, const float* right, float* const* bandLeft,
                         float* const* bandRight, DryPath dry, int numSamples, const Alongside& alongside) noexcept;
}
