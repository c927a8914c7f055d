/*
 * Scalar entry points over the saturation curve table: saturate blends one sample through a curve
 * by an amount that follows drive, curveGain gives the matching gain at zero, and SteadyCurve
 * fixes type, amount, compensation and curve object once, staying pass-through when drive is not
 * positive or the type is out of range.
 */
#include "dsp/SaturationCurves.h"

namespace Tarnwhelm
{
float saturate (int type, float x, float drive) noexcept
{
    // Written as a negated comparison, so a NaN drive also returns x unchanged.
    if (! (drive > 0.0f))
        return x;

    const auto shaped = withCurve (type, drive, [x] (const auto& curve) { return curve.shape (broadcast (x))[0]; });
    return blendCurve (x, shaped, curveAmount (drive));
}

float curveGain (int type, float drive) noexcept
{
    // Without drive the curve is not in the path at all, whatever its slope formula gives.
    if (! (drive > 0.0f))
        return 1.0f;

    const auto slope = withCurve (type, drive, [] (const auto& curve) { return curve.slopeAtZero(); });
    // The slope is blended toward one by the same amount as the sample: a slope of 3 at amount 0.5
    // gives 1 + 2 × 0.5 = 2.
    return 1.0f + (slope - 1.0f) * curveAmount (drive);
}

bool curveFeedsBackInput (int type) noexcept
{
    return SaturationCurveTable::withType (type, [] (auto tag) { return decltype (tag)::Curve::feedsBackInput; });
}

SteadyCurve::SteadyCurve (int curveType, float drive) noexcept
    : type (drive > 0.0f && curveType >= 0 && curveType < SaturationCurveTable::size ? curveType : -1),
      amount (drive > 0.0f ? curveAmount (drive) : 0.0f),
      compensation (curveGain (curveType, drive)),
      inputFedBack (curveFeedsBackInput (type)),
      curve (SaturationCurveTable::makeObject (type, drive))
{
}

bool SteadyCurve::isPassThrough() const noexcept
{
    return type < 0;
}
}
