#include "dsp/PackedFeedbackLoops.h"

#include "dsp/SaturationCurves.h"

#include <algorithm>

namespace Tarnwhelm
{
namespace
{
    /** Roughly how long a curve's chain of dependent steps is, for ordering only. */
    int shapingLength (int type) noexcept
    {
        switch (type)
        {
            case (int) SaturationType::tape: return 2; // an exponential and two divisions
            case (int) SaturationType::tube: return 1; // an exponential
            default:                         return 0;
        }
    }
}

void PackedFeedbackLoops::addBand (const SteadyCurve& curve, float drive, float feedbackAmountOfBand, float* const* channelsOfBand,
                                   std::array<float, 2> memoryOfBand, const DcBlocker& blocker, float gainOfBand) noexcept
{
    const auto band = numBands;
    addBandToFinish (channelsOfBand, blocker, gainOfBand);
    auto* const sharedEnd = curves.begin() + numCurves;
    auto* shared = std::find_if (curves.begin(), sharedEnd, [&curve, drive] (const Curve& other)
    {
        return other.curve.type == curve.type && other.drive == drive;
    });

    // A curve of its own goes before the curves whose chains are shorter: the steps issued first
    // are run first, so the longest chain, which the next sample waits for, starts at once.
    if (! curve.isPassThrough() && shared == sharedEnd)
    {
        shared = std::find_if (curves.begin(), sharedEnd, [&curve] (const Curve& other)
        {
            return shapingLength (other.curve.type) < shapingLength (curve.type);
        });
        std::move_backward (shared, sharedEnd, sharedEnd + 1);
        *shared = { curve, drive, {} };
        ++numCurves;
    }

    numFeedingBackInput += curve.feedsBackInput() ? 1 : 0;
    curvesAtFullStrength = curvesAtFullStrength && (curve.isPassThrough() || curve.amount == 1.0f);

    for (size_t lane = 2 * (size_t) band, channel = 0; channel < 2; ++lane, ++channel)
    {
        feedbackAmount[lane] = feedbackAmountOfBand;
        amount[lane] = curve.amount;
        compensation[lane] = curve.compensation;
        inputFedBack[lane] = curve.feedsBackInput();
        memory[lane] = memoryOfBand[channel];

        if (! curve.isPassThrough())
            shared->lanes[lane] = true;
    }
}

void PackedFeedbackLoops::addBandToFinish (float* const* channelsOfBand, const DcBlocker& blocker, float gainOfBand) noexcept
{
    const auto band = numBands++;
    channels[(size_t) band] = channelsOfBand;

    for (size_t lane = 2 * (size_t) band, channel = 0; channel < 2; ++lane, ++channel)
    {
        blockerR[lane] = blocker.R;
        blockerX1[lane] = blocker.x1[channel];
        blockerY1[lane] = blocker.y1[channel];
        gain[lane] = gainOfBand;
    }
}
}
