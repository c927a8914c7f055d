/*
 * Four-lane builds of the split's block kernels. Each forwards to the shared inner loop compiled
 * in this file, so its arithmetic matches the AVX2 builds lane by lane and gives identical bands.
 */
#include "dsp/CrossoverKernel.h"
#include "dsp/CrossoverKernelBody.h"

namespace Tarnwhelm::CrossoverKernel
{
void splitFourLanes (CrossoverFilters& filters, const float* left, const float* right,
                float* const* bandLeft, float* const* bandRight, int numSamples) noexcept
{
    splitBlock (filters, left, right, bandLeft, bandRight, numSamples);
}

void splitAlongsideFourLanes (CrossoverFilters& filters, const float* left, const float* right, float* const* bandLeft,
                         float* const* bandRight, DryPath dry, int numSamples, const Alongside& alongside) noexcept
{
    splitBlockAlongside (filters, left, right, bandLeft, bandRight, dry, numSamples, alongside);
}
}
