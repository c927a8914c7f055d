/*
 * Hands out half-band loops for an instruction set; the four-lane table is built here.
 */
#include "dsp/HalfBandKernels.h"

#include "dsp/Float4.h"
#include "dsp/HalfBandLoops.h"

namespace Tarnwhelm
{
namespace
{
    constexpr HalfBandKernels halfBandKernelsFourLanes = HalfBandLoops<Float4>::kernels();
}

const HalfBandKernels& HalfBandKernels::forInstructionSet (InstructionSet set) noexcept
{
    // Unsupported AVX2 or any other set gets four lanes.
    return set == InstructionSet::avx2 && isSupported (set) ? halfBandKernelsAvx2 : halfBandKernelsFourLanes;
}
}
