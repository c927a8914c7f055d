/*
 * Builds the four-lane kernel table; forInstructionSet returns the AVX2 table only when asked for
 * it on supporting x86 machines.
 */
#include "dsp/SignalKernels.h"

#include "dsp/Float4.h"
#include "dsp/SignalKernelTable.h"

namespace Tarnwhelm
{
const SignalKernels fourLaneKernels = KernelTableOf<Float4>::table();

const SignalKernels& SignalKernels::forInstructionSet (InstructionSet set) noexcept
{
#if TARNWHELM_X86
    if (set == InstructionSet::avx2 && isSupported (set))
        return avx2Kernels;
#endif

    return fourLaneKernels;
}
}
