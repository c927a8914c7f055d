#include "dsp/InstructionSet.h"

namespace Tarnwhelm
{
// The compiler's check asks the CPU and whether the system saves the wide registers. Its data is
// filled in by a constructor that may not have run yet when another static object asks.
bool isSupported (InstructionSet set) noexcept
{
    if (set == InstructionSet::sse2)
        return true;

    static const bool avx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();

    return avx2;
}

InstructionSet widestSupportedInstructionSet() noexcept
{
    return isSupported (InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::sse2;
}
}
