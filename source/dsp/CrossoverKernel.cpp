#include "dsp/CrossoverKernel.h"
#include "dsp/CrossoverKernelBody.h"

namespace Tarnwhelm::CrossoverKernel
{
void splitSse2 (CrossoverFilters& filters, const float* left, const float* right,
                float* const* bandLeft, float* const* bandRight, int numSamples) noexcept
{
    splitBlock (filters, left, right, bandLeft, bandRight, numSamples);
}
}
