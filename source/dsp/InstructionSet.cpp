#include "dsp/InstructionSet.h"

namespace Tarnwhelm
{
// The compiler's check asks the CPU and whether the system saves the wide registers.
bool isSupported (InstructionSet set) noexcept
{
    if (set == InstructionSet::sse2)
        return true;

    static const bool avx2 = __builtin_cpu_supports ("avx2");
    return avx2;
}

InstructionSet widestSupportedInstructionSet() noexcept
{
    return isSupported (InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::sse2;
}
}
