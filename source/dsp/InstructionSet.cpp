/*
 * Reports which vector instruction sets this machine runs: four lanes everywhere, and AVX2 only on
 * x86 builds whose CPU check passes.
 */
#include "dsp/InstructionSet.h"

#if TARNWHELM_X86
 #include "dsp/InstructionSetX86.h"
#endif

namespace Tarnwhelm
{
bool isSupported (InstructionSet set) noexcept
{
    if (set == InstructionSet::fourLanes)
        return true;

#if TARNWHELM_X86
    return x86RunsAvx2();
#else
    return false; // AVX2 is x86's alone
#endif
}

InstructionSet widestSupportedInstructionSet() noexcept
{
    return isSupported (InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::fourLanes;
}
}
