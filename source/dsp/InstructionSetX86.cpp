#include "dsp/InstructionSetX86.h"

namespace Tarnwhelm
{
// The compiler's check asks the CPU and whether the system saves the wide registers. Its data is
// filled in by a constructor that may not have run yet when another static object asks.
bool x86RunsAvx2() noexcept
{
    static const bool avx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();

    return avx2;
}
}
