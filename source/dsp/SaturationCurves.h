#pragma once

#include "dsp/Float4.h"

#include <algorithm>
#include <cmath>

namespace Tarnwhelm
{
/** The band type parameter's choice index. Any other integer means no shaping. */
enum class SaturationType : int
{
    tape = 0,
    tube = 1,
    overdrive = 2,
    fuzz = 3,
    digital = 4,
    wavefolder = 5
};

/** The curves at one fixed drive: the constants are worked out once, so a block at steady drive
    pays only for the shaping itself. Each shapes four values at once, lane by lane, and gives its
    slope at zero. */
struct TapeCurve
{
    static constexpr bool feedsBackInput = false;
    explicit TapeCurve (float drive) noexcept : k (5.0f * drive + 1.0f), normaliser (tanh4 (broadcast (k))[0]) {}
    Float4 shape (Float4 x) const noexcept  { return tanh4 (k * x) / normaliser; }
    float slopeAtZero() const noexcept      { return k / normaliser; }
    float k, normaliser;
};

struct TubeCurve
{
    static constexpr bool feedsBackInput = false;
    explicit TubeCurve (float drive) noexcept : slope (4.0f * drive + 1.0f) {}

    Float4 shape (Float4 x) const noexcept
    {
        const auto c = slope * x;
        const auto decay = expMinusOne4 (-abs4 (c));
        return c >= 0.0f ? -decay : 0.7f * decay;
    }

    float slopeAtZero() const noexcept  { return slope; }
    float slope;
};

struct OverdriveCurve
{
    static constexpr bool feedsBackInput = false;
    explicit OverdriveCurve (float drive) noexcept : slope (8.0f * drive + 1.0f) {}

    Float4 shape (Float4 x) const noexcept
    {
        const auto y = slope * x;
        return y / (abs4 (y) + 1.0f);
    }

    float slopeAtZero() const noexcept  { return slope; }
    float slope;
};

struct FuzzCurve
{
    static constexpr bool feedsBackInput = false;
    explicit FuzzCurve (float drive) noexcept : slope (10.0f * drive + 1.0f) {}

    Float4 shape (Float4 x) const noexcept
    {
        const auto y = clamp4 (slope * x, 1.0f);
        const auto distance = 1.0f - abs4 (y);
        const auto magnitude = 1.0f - distance * distance;
        return y >= 0.0f ? magnitude : -magnitude;
    }

    float slopeAtZero() const noexcept  { return 2.0f * slope; }
    float slope;
};

// The Digital feedback loop runs ahead of the quantiser: it feeds back the quantiser's input.
struct DigitalCurve
{
    static constexpr bool feedsBackInput = true;
    explicit DigitalCurve (float drive) noexcept : steps (std::pow (2.0f, 16.0f - 14.0f * drive)) {}
    Float4 shape (Float4 x) const noexcept  { return round4 (steps * x) / steps; }
    float slopeAtZero() const noexcept      { return 1.0f; }
    float steps;
};

struct WavefolderCurve
{
    static constexpr bool feedsBackInput = false;
    explicit WavefolderCurve (float drive) noexcept : scale (0.25f * (4.0f * drive + 1.0f)), slope (4.0f * drive + 1.0f) {}

    Float4 shape (Float4 x) const noexcept
    {
        const auto c = scale * x + 0.25f;
        return 4.0f * (abs4 (c - round4 (c)) - 0.25f);
    }

    float slopeAtZero() const noexcept  { return slope; }
    float scale, slope;
};

struct PassThroughCurve
{
    static constexpr bool feedsBackInput = false;
    explicit PassThroughCurve (float) noexcept {}
    Float4 shape (Float4 x) const noexcept  { return x; }
    float slopeAtZero() const noexcept      { return 1.0f; }
};

/** How far the curve replaces the dry sample: below a drive of 0.01 it is faded in, so the step
    from "off" to the lowest drive is continuous. */
inline float curveAmount (float drive) noexcept  { return std::min (100.0f * drive, 1.0f); }

/** Calls function with the curve object of the given type at the given drive. */
template <typename Function>
decltype (auto) withCurve (int type, float drive, Function&& function)
{
    switch (static_cast<SaturationType> (type))
    {
        case SaturationType::tape:       return function (TapeCurve (drive));
        case SaturationType::tube:       return function (TubeCurve (drive));
        case SaturationType::overdrive:  return function (OverdriveCurve (drive));
        case SaturationType::fuzz:       return function (FuzzCurve (drive));
        case SaturationType::digital:    return function (DigitalCurve (drive));
        case SaturationType::wavefolder: return function (WavefolderCurve (drive));
    }

    return function (PassThroughCurve (drive));
}

/** Any band's curve at a steady drive, faded in like `saturate`: lets bands of different types
    share one loop. Drive 0 (or an unknown type) is the pass-through. */
struct SteadyCurve
{
    explicit SteadyCurve (int curveType = -1, float drive = 0.0f) noexcept;

    Float4 shape (Float4 w) const noexcept
    {
        switch (type)
        {
            case SaturationType::tape:       return blend (w, tape.shape (w));
            case SaturationType::tube:       return blend (w, tube.shape (w));
            case SaturationType::overdrive:  return blend (w, overdrive.shape (w));
            case SaturationType::fuzz:       return blend (w, fuzz.shape (w));
            case SaturationType::digital:    return blend (w, digital.shape (w));
            case SaturationType::wavefolder: return blend (w, wavefolder.shape (w));
        }

        return blend (w, w);
    }

    Float4 blend (Float4 w, Float4 shaped) const noexcept  { return w + amount * (shaped - w); }

    /** Calls function with the curve object in use (the pass-through when none is). */
    template <typename Function>
    void visit (Function&& function) const
    {
        switch (type)
        {
            case SaturationType::tape:       function (tape); return;
            case SaturationType::tube:       function (tube); return;
            case SaturationType::overdrive:  function (overdrive); return;
            case SaturationType::fuzz:       function (fuzz); return;
            case SaturationType::digital:    function (digital); return;
            case SaturationType::wavefolder: function (wavefolder); return;
        }

        function (PassThroughCurve (0.0f));
    }

    bool feedsBackInput() const noexcept  { return type == SaturationType::digital; }
    bool isPassThrough() const noexcept;

    SaturationType type;
    float amount, compensation;
    TapeCurve tape;
    TubeCurve tube;
    OverdriveCurve overdrive;
    FuzzCurve fuzz;
    DigitalCurve digital;
    WavefolderCurve wavefolder;
};

/** The band's waveshaper: the curve of the given type at drive 0 to 1, cross-faded in below 0.01. */
float saturate (int type, float x, float drive) noexcept;

/** The curve's slope at zero, faded in like the curve: what the feedback memory divides by. */
float curveGain (int type, float drive) noexcept;
}
