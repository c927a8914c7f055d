#pragma once

#include "dsp/CrossoverFilters.h"

namespace Tarnwhelm::CrossoverKernel
{
/** Splits numSamples of left and right into the four bands' left and right buffers, sample by
    sample in double precision. For a mono block right is left and bandRight is null: the right
    lanes then run on the left input and are not stored. Both forms give identical results. */
void splitSse2 (CrossoverFilters& filters, const float* left, const float* right,
                float* const* bandLeft, float* const* bandRight, int numSamples) noexcept;

/** The same for CPUs with AVX2: the four-lane stages take one instruction each. */
void splitAvx2 (CrossoverFilters& filters, const float* left, const float* right,
                float* const* bandLeft, float* const* bandRight, int numSamples) noexcept;
}
