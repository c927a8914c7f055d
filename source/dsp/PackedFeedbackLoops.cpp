#include "dsp/PackedFeedbackLoops.h"

#include "dsp/PackedFeedbackLanes.h"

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

namespace
{
    /** A register's four streams as rows of four samples, in four lanes. */
    struct FourLaneRows
    {
        using Streams = PackedFeedbackLoops::Streams;

        static Float4 load (const Streams& streams, int stream, int at, int count) noexcept
        {
            const auto* samples = streams[(size_t) stream];
            return samples != nullptr ? loadFloat4 (samples + at, count) : Float4 {};
        }

        static void store (Float4 row, const Streams& streams, int stream, int at, int count) noexcept
        {
            if (auto* samples = streams[(size_t) stream])
                storeFloat4 (row, samples + at, count);
        }

        static void transpose (std::array<Float4, 4>& rows) noexcept  { transpose4 (rows[0], rows[1], rows[2], rows[3]); }
    };
}

// Flattened: the curves' dispatch is then a jump inside the loop rather than a call per curve
// and sample, which would spill the registers around it.
[[gnu::flatten]] void runPackedFeedbackLoops (PackedFeedbackLoops& loops, int numChannels, float limit, int start, int end) noexcept
{
    runPackedBands<Float4, FourLaneRows, true> (loops, numChannels, limit, start, end);
}

void runPackedBandFinish (PackedFeedbackLoops& bands, int numChannels, float limit, int start, int end) noexcept
{
    runPackedBands<Float4, FourLaneRows, false> (bands, numChannels, limit, start, end);
}
}
