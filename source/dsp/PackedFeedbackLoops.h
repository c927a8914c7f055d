#pragma once

#include "dsp/BandLayout.h"
#include "dsp/DcBlocker.h"
#include "dsp/CrossoverKernel.h"
#include "dsp/SaturationCurves.h"

#include <array>

namespace Tarnwhelm
{
class OutputStage;

/** The stages the packed loops run with at the host rate, in one loop over groups of samples:
    the split before them (null when the bands are split already) and the output stage after
    them, which takes each group once it is finished and stored (null when it runs after). */
struct LoopNeighbours
{
    CrossoverKernel::SplitAlongside* split = nullptr;
    OutputStage* output = nullptr;
};

/** Steady bands side by side, both channels of each: lane 2b + c is channel c of band b. The
    packed kernels step all of them at once, one sample at a time: their one-sample feedback
    loops, and the finish of each sample in the same step (DC blocking, gain, ±limit and peak),
    whose short chain overlaps the loop's long one; or the finish alone. Lanes without a band (a
    missing band, the second channel of mono) compute on zeros and are never stored. */
struct PackedFeedbackLoops
{
    static constexpr int numLanes = 2 * BandLayout::numBands;

    /** The widest register a kernel holds lanes in; the lanes' arrays are padded to a whole
        number of such registers, so every register reads lanes that exist. */
    static constexpr int maxLanesPerRegister = 8;
    static constexpr int numPaddedLanes = (numLanes + maxLanesPerRegister - 1) / maxLanesPerRegister * maxLanesPerRegister;
    static constexpr int maxCurves = BandLayout::numBands;

    /** The loops read and write their samples this many at a time. */
    static constexpr int samplesPerGroup = 4;

    using LaneValues = std::array<float, numPaddedLanes>;
    using LaneFlags = std::array<bool, numPaddedLanes>;

    /** Each lane's samples; null for a lane without a band. */
    using Streams = std::array<float*, numPaddedLanes>;

    /** One curve object shared by every band with the same type at the same drive. */
    struct Curve
    {
        SteadyCurve curve;
        float drive = 0.0f;
        LaneFlags lanes {};
    };

    /** Adds the next band's loop, its curve at the given drive; memory is what its channels
        feed back next, blocker and gain its finish. */
    void addBand (const SteadyCurve& curve, float drive, float feedbackAmountOfBand, float* const* channelsOfBand,
                  std::array<float, 2> memoryOfBand, const DcBlocker& blocker, float gainOfBand) noexcept;

    /** Adds the next band for its finish alone: its channels, DC blocker and gain. */
    void addBandToFinish (float* const* channelsOfBand, const DcBlocker& blocker, float gainOfBand) noexcept;

    /** Which bands' loops feed back their curve's input rather than its output. */
    enum class FedBackInput
    {
        none,
        some,
        all
    };

    FedBackInput fedBackInput() const noexcept
    {
        return numFeedingBackInput == 0 ? FedBackInput::none : (numFeedingBackInput == numBands ? FedBackInput::all : FedBackInput::some);
    }

    /** Band b's values of lanes such as memory, per channel. */
    static std::array<float, 2> ofBand (const LaneValues& values, int b) noexcept  { return { values[(size_t) (2 * b)], values[(size_t) (2 * b + 1)] }; }

    LaneValues feedbackAmount {}, amount {}, memory {};
    LaneValues blockerR {}, blockerX1 {}, blockerY1 {}, gain {}, peak {};
    LaneValues compensation = [] { LaneValues ones; ones.fill (1.0f); return ones; }();
    LaneFlags inputFedBack {};
    std::array<Curve, maxCurves> curves;
    int numCurves = 0;
    /** Every band's curve is fully faded in (amount one) or absent. */
    bool curvesAtFullStrength = true;
    std::array<float* const*, BandLayout::numBands> channels {};
    int numBands = 0;
    LoopNeighbours neighbours;
    int numFeedingBackInput = 0;
};
}
