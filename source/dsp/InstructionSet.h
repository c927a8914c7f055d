#pragma once

namespace Tarnwhelm
{
/** The vector instructions a kernel is built for. Every kernel has a four-lane form, written with
    the compiler's vector extensions alone, which every 64-bit CPU runs (SSE2 on x86, NEON on ARM).
    The AVX2 forms live in files named *Avx2.cpp, the only code compiled with AVX2 enabled on x86,
    and run only where an x86 CPU and its system support it; other CPUs never run them. */
enum class InstructionSet
{
    fourLanes,
    avx2
};

/** True when this machine can run code built for the set (four lanes always). */
bool isSupported (InstructionSet set) noexcept;

/** The widest set this machine supports, checked once. */
InstructionSet widestSupportedInstructionSet() noexcept;
}
