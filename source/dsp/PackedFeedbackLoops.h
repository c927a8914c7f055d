#pragma once

#include "dsp/BandLayout.h"
#include "dsp/SaturationCurves.h"

#include <array>

namespace Tarnwhelm
{
/** The steady one-sample feedback loops of up to four bands, both channels of each, side by
    side: lane 2b + c is channel c of band b. The packed kernels step all of them at once, one
    sample at a time. Lanes without a band (a missing band, the second channel of mono) compute
    on zeros and are never stored. */
struct PackedFeedbackLoops
{
    static constexpr int numLanes = 2 * BandLayout::numBands;
    static constexpr int maxCurves = BandLayout::numBands;

    using LaneValues = std::array<float, numLanes>;
    using LaneFlags = std::array<bool, numLanes>;

    /** One curve object shared by every band with the same type at the same drive. */
    struct Curve
    {
        SteadyCurve curve;
        float drive = 0.0f;
        LaneFlags lanes {};
    };

    /** Adds the next band's loop, its curve at the given drive; memory is what its channels
        feed back next. */
    void addBand (const SteadyCurve& curve, float drive, float feedbackAmountOfBand, float* const* channelsOfBand,
                  std::array<float, 2> memoryOfBand) noexcept;

    /** What band b's channels feed back next. */
    std::array<float, 2> memoryOfBand (int b) const noexcept  { return { memory[(size_t) (2 * b)], memory[(size_t) (2 * b + 1)] }; }

    LaneValues feedbackAmount {}, amount {}, memory {};
    LaneValues compensation { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    LaneFlags inputFedBack {};
    std::array<Curve, maxCurves> curves;
    int numCurves = 0;
    /** Every band's curve is fully faded in (amount one) or absent. */
    bool curvesAtFullStrength = true;
    std::array<float* const*, BandLayout::numBands> channels {};
    int numBands = 0;
};

/** Runs the loops over samples start to end - 1 of numChannels (1 or 2) channels, memory
    clamped to ±limit, two four-lane registers per sample. */
void runPackedFeedbackLoops (PackedFeedbackLoops& loops, int numChannels, float limit, int start, int end) noexcept;

/** The same with one eight-lane register per sample; defined in a file built with AVX2. */
void runPackedFeedbackLoopsAvx2 (PackedFeedbackLoops& loops, int numChannels, float limit, int start, int end) noexcept;
}
