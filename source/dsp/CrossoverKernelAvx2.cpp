/*
 * AVX2 builds of the split's block kernels. Each forwards, with unchanged arguments, to the shared
 * inner loop compiled in this file for AVX2.
 */
#include "dsp/CrossoverKernel.h"
#include "dsp/CrossoverKernelBody.h"

namespace Tarnwhelm::CrossoverKernel
{
void splitAvx2 (CrossoverFilters& filters, const float* left, const float* right,
                float* const* bandLeft, float* const* bandRight, int numSamples) noexcept
{
    splitBlock (filters, left, right, bandLeft, bandRight, numSamples);
}

void splitAlongsideAvx2 (CrossoverFilters& filters, const float* left, const float* right, float* const* bandLeft,
                         float* const* bandRight, DryPath dry, int numSamples, const Alongside& alongside) noexcept
{
    splitBlockAlongside (filters, left, right, bandLeft, bandRight, dry, numSamples, alongside);
}
}
