#pragma once

#include <array>

namespace Tarnwhelm
{
/** Up to four streams through the K-weighting filters side by side, a lane each, as the loudness
    meters run them: the two stages' coefficients, each stream's filter memory and its sum of
    weighted squares. A lane without a stream of its own reads another's samples; its sum is
    not used. */
struct KWeightingLanes
{
    static constexpr int numLanes = 4;
    using Values = std::array<double, numLanes>;

    struct Stage
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        /** Per lane, the last two inputs and outputs. */
        Values x1 {}, x2 {}, y1 {}, y2 {};
    };

    std::array<Stage, 2> stages;
    std::array<const float*, numLanes> streams {};
    Values sums {};
};
}
