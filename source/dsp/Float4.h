#pragma once

namespace Tarnwhelm
{
/** Four floats in one register. Lanes are built from registers, so no lane takes a round trip
    through memory, and every lane does the same IEEE arithmetic a plain float would. */
using Float4 = float __attribute__ ((vector_size (16)));

/** Four ints: the masks that comparisons of Float4 values give. */
using Int4 = int __attribute__ ((vector_size (16)));

inline Float4 broadcast (float value) noexcept  { return Float4 { value, value, value, value }; }

inline Float4 abs4 (Float4 v) noexcept  { return v < 0.0f ? -v : v; }

inline Float4 max4 (Float4 a, Float4 b) noexcept  { return a < b ? b : a; }

inline Float4 clamp4 (Float4 v, float limit) noexcept
{
    const auto upper = broadcast (limit);
    return v < -upper ? -upper : (upper < v ? upper : v);
}
}
