#pragma once

#include "dsp/KWeightingLanes.h"

#include <cstring>

// The loudness meters' filter loop, written once over its lane type; each kernel file builds it
// for its own instruction set, with internal linkage.
namespace Tarnwhelm
{
namespace
{
    /** One stage's coefficients and memory in registers of Doubles. */
    template <typename Doubles, int numRegisters>
    struct KWeightingStage
    {
        static constexpr int width = (int) (sizeof (Doubles) / sizeof (double));

        explicit KWeightingStage (const KWeightingLanes::Stage& stage) noexcept
            : b0 (stage.b0), b1 (stage.b1), b2 (stage.b2), a1 (stage.a1), a2 (stage.a2)
        {
            for (int r = 0; r < numRegisters; ++r)
            {
                load (x1[r], stage.x1, r);
                load (x2[r], stage.x2, r);
                load (y1[r], stage.y1, r);
                load (y2[r], stage.y2, r);
            }
        }

        void store (KWeightingLanes::Stage& stage) const noexcept
        {
            for (int r = 0; r < numRegisters; ++r)
            {
                storeTo (x1[r], stage.x1, r);
                storeTo (x2[r], stage.x2, r);
                storeTo (y1[r], stage.y1, r);
                storeTo (y2[r], stage.y2, r);
            }
        }

        // Direct form I: the feed-forward part and the older output's term do not wait for the
        // last output, so each sample's chain of dependent steps is one multiplication and one
        // subtraction.
        [[gnu::always_inline]] Doubles step (int r, Doubles x) noexcept
        {
            const auto y = ((b0 * x + b1 * x1[r] + b2 * x2[r]) - a2 * y2[r]) - a1 * y1[r];
            x2[r] = x1[r];
            x1[r] = x;
            y2[r] = y1[r];
            y1[r] = y;
            return y;
        }

        static void load (Doubles& lanes, const KWeightingLanes::Values& values, int r) noexcept
        {
            std::memcpy (&lanes, values.data() + r * width, sizeof (lanes));
        }

        static void storeTo (const Doubles& lanes, KWeightingLanes::Values& values, int r) noexcept
        {
            std::memcpy (values.data() + r * width, &lanes, sizeof (lanes));
        }

        double b0, b1, b2, a1, a2;
        Doubles x1[numRegisters], x2[numRegisters], y1[numRegisters], y2[numRegisters];
    };

    /** Samples start to start + numSamples of every lane through both stages, each lane's
        weighted squares added to its sum. */
    template <typename Doubles>
    void weighLoudnessIn (KWeightingLanes& lanes, int start, int numSamples) noexcept
    {
        constexpr int width = (int) (sizeof (Doubles) / sizeof (double));
        constexpr int numRegisters = KWeightingLanes::numLanes / width;
        KWeightingStage<Doubles, numRegisters> shelf (lanes.stages[0]), highPass (lanes.stages[1]);
        Doubles sums[numRegisters] {};
        const auto streams = lanes.streams;

        for (int i = start; i < start + numSamples; ++i)
        {
            for (int r = 0; r < numRegisters; ++r)
            {
                Doubles x;

                for (int lane = 0; lane < width; ++lane)
                    x[lane] = (double) streams[(size_t) (r * width + lane)][i];

                const auto weighted = highPass.step (r, shelf.step (r, x));
                sums[r] += weighted * weighted;
            }
        }

        shelf.store (lanes.stages[0]);
        highPass.store (lanes.stages[1]);

        for (int r = 0; r < numRegisters; ++r)
            for (int lane = 0; lane < width; ++lane)
                lanes.sums[(size_t) (r * width + lane)] += sums[r][lane];
    }
}
}
