#pragma once

#include "dsp/CurveTable.h"
#include "dsp/Float4.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Tarnwhelm
{
/** The curves at one fixed drive: the constants are worked out once, so a block at steady drive
    pays only for the shaping itself. Each shapes a vector of values (Float4 or wider) lane by
    lane, gives its slope at zero and its name as the band type parameter shows it. */
struct TapeCurve
{
    static constexpr const char* name = "Tape";
    static constexpr bool feedsBackInput = false;
    explicit TapeCurve (float drive) noexcept
        : k (5.0f * drive + 1.0f), twiceK (2.0f * k), normaliser (tanhOfHalf4 (broadcast (twiceK))[0]) {}

    // tanh (k x) / tanh k; 2k x is exactly twice k x.
    template <typename Lanes>
    [[gnu::always_inline]] Lanes shape (Lanes x) const noexcept  { return tanhOfHalf4 (twiceK * x) / normaliser; }
    float slopeAtZero() const noexcept      { return k / normaliser; }
    float k, twiceK, normaliser;
};

struct TubeCurve
{
    static constexpr const char* name = "Tube";
    static constexpr bool feedsBackInput = false;
    explicit TubeCurve (float drive) noexcept : slope (4.0f * drive + 1.0f) {}

    template <typename Lanes>
    [[gnu::always_inline]] Lanes shape (Lanes x) const noexcept
    {
        const auto c = slope * x;
        const auto decay = expMinusOne4 (max4 (-abs4 (c), broadcastTo<Lanes> (-30.0f)));
        return c >= 0.0f ? -decay : 0.7f * decay;
    }

    float slopeAtZero() const noexcept  { return slope; }
    float slope;
};

struct OverdriveCurve
{
    static constexpr const char* name = "Overdrive";
    static constexpr bool feedsBackInput = false;
    explicit OverdriveCurve (float drive) noexcept : slope (8.0f * drive + 1.0f) {}

    template <typename Lanes>
    [[gnu::always_inline]] Lanes shape (Lanes x) const noexcept
    {
        const auto y = slope * x;
        return y / (abs4 (y) + 1.0f);
    }

    float slopeAtZero() const noexcept  { return slope; }
    float slope;
};

struct FuzzCurve
{
    static constexpr const char* name = "Fuzz";
    static constexpr bool feedsBackInput = false;
    explicit FuzzCurve (float drive) noexcept : slope (10.0f * drive + 1.0f) {}

    template <typename Lanes>
    [[gnu::always_inline]] Lanes shape (Lanes x) const noexcept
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
    static constexpr const char* name = "Digital";
    static constexpr bool feedsBackInput = true;
    explicit DigitalCurve (float drive) noexcept : steps (std::pow (2.0f, 16.0f - 14.0f * drive)) {}
    template <typename Lanes>
    [[gnu::always_inline]] Lanes shape (Lanes x) const noexcept  { return round4 (steps * x) / steps; }
    float slopeAtZero() const noexcept      { return 1.0f; }
    float steps;
};

struct WavefolderCurve
{
    static constexpr const char* name = "Wavefolder";
    static constexpr bool feedsBackInput = false;
    explicit WavefolderCurve (float drive) noexcept : scale (0.25f * (4.0f * drive + 1.0f)), slope (4.0f * drive + 1.0f) {}

    template <typename Lanes>
    [[gnu::always_inline]] Lanes shape (Lanes x) const noexcept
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
    template <typename Lanes>
    [[gnu::always_inline]] Lanes shape (Lanes x) const noexcept  { return x; }
    float slopeAtZero() const noexcept      { return 1.0f; }
};

/** How far the curve replaces the dry sample: below a drive of 0.01 it is faded in, so the step
    from "off" to the lowest drive is continuous. */
inline float curveAmount (float drive) noexcept  { return std::min (100.0f * drive, 1.0f); }

/** Stands for an amount of one, which is exact to leave out of the blend: it shortens a loop's
    chain of dependent steps. */
struct FullStrength
{
};

/** The dry value w cross-faded towards its shaped value by amount, in every lane. */
template <typename Lanes, typename Amount>
[[gnu::always_inline]] inline Lanes blendCurve (Lanes w, Lanes shaped, Amount amount) noexcept
{
    if constexpr (std::is_same_v<Amount, FullStrength>)
        return w + (shaped - w);
    else
        return w + amount * (shaped - w);
}

/** The curves in the order hosts and presets store them as the band type: append only. Any
    other index means no shaping. */
using SaturationCurveTable = CurveTable<PassThroughCurve, TapeCurve, TubeCurve, OverdriveCurve, FuzzCurve, DigitalCurve, WavefolderCurve>;

/** The band type parameter's choice index. */
enum class SaturationType : int
{
    tape       = SaturationCurveTable::indexOf<TapeCurve>(),
    tube       = SaturationCurveTable::indexOf<TubeCurve>(),
    overdrive  = SaturationCurveTable::indexOf<OverdriveCurve>(),
    fuzz       = SaturationCurveTable::indexOf<FuzzCurve>(),
    digital    = SaturationCurveTable::indexOf<DigitalCurve>(),
    wavefolder = SaturationCurveTable::indexOf<WavefolderCurve>()
};

/** Calls function with the curve object of the given type at the given drive. */
template <typename Function>
decltype (auto) withCurve (int type, float drive, Function&& function)
{
    return SaturationCurveTable::withType (type, [drive, &function] (auto tag) -> decltype (auto)
    {
        return function (typename decltype (tag)::Curve (drive));
    });
}

/** Whether the curve's feedback loop takes the curve's input rather than its output. */
bool curveFeedsBackInput (int type) noexcept;

/** Any band's curve at a steady drive, faded in like `saturate`: lets bands of different types
    share one loop. Drive 0 (or an unknown type) is the pass-through. */
struct SteadyCurve
{
    explicit SteadyCurve (int curveType = -1, float drive = 0.0f) noexcept;

    /** Calls function with the curve object in use (the pass-through when none is). */
    template <typename Function>
    decltype (auto) visit (Function&& function) const
    {
        return SaturationCurveTable::withType ((int) curve.index(), [this, &function] (auto tag) -> decltype (auto)
        {
            return function (*std::get_if<typename decltype (tag)::Curve> (&curve));
        });
    }

    template <typename Lanes>
    Lanes blend (Lanes w, Lanes shaped) const noexcept  { return blendCurve (w, shaped, amount); }

    bool feedsBackInput() const noexcept  { return inputFedBack; }
    bool isPassThrough() const noexcept;

    int type;
    float amount, compensation;
    bool inputFedBack;
    SaturationCurveTable::Object curve;
};

/** The band's waveshaper: the curve of the given type at drive 0 to 1, cross-faded in below 0.01. */
float saturate (int type, float x, float drive) noexcept;

/** The curve's slope at zero, faded in like the curve: what the feedback memory divides by. */
float curveGain (int type, float drive) noexcept;
}
