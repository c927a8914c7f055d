#pragma once

namespace Tarnwhelm
{
/** The vector instructions a kernel is built for. Every kernel has an SSE2 form, which any
    x86-64 CPU runs; the AVX2 forms live in files named *Avx2.cpp, the only code compiled with
    AVX2 enabled, and run only where the CPU and the system support it. */
enum class InstructionSet
{
    sse2,
    avx2
};

/** True when this machine can run code built for the set (SSE2 always). */
bool isSupported (InstructionSet set) noexcept;

/** The widest set this machine supports, checked once. */
InstructionSet widestSupportedInstructionSet() noexcept;
}
