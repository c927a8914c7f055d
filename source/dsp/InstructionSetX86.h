#pragma once

namespace Tarnwhelm
{
/** True when this x86 CPU has AVX2 and the system saves its wide registers. Built only for x86
    targets. */
bool x86RunsAvx2() noexcept;
}
