#pragma once

#include "dsp/BandLayout.h"
#include "dsp/DcBlocker.h"
#include "dsp/Float4.h"

#include <array>

namespace Tarnwhelm
{
/** One sample of the bands' last stage in every lane: the DC blocker, then the output gain, the
    ±limit clamp and the peak. Vector is Float4 or a wider vector; every lane does what a plain
    float would. */
template <typename Vector>
[[gnu::always_inline]] inline Vector finishBandSample (Vector x, Vector R, Vector gain, float limit,
                                                        Vector& x1, Vector& y1, Vector& peak) noexcept
{
    const auto out = clamp4 (blockDcStep (x, R, x1, y1) * gain, limit);
    peak = max4 (peak, abs4 (out));
    return out;
}

/** The last stage of up to four steady bands, side by side: DC blocker, output gain, the ±limit
    clamp and the peak. Lane b is band b; a missing band's lane repeats band 0, whose samples the
    kernels write after every other lane's, so that its own result stays. */
struct BandFinish
{
    static constexpr int numLanes = BandLayout::numBands;
    using Lanes = std::array<float, numLanes>;

    std::array<std::array<float*, 2>, numLanes> channels {};
    Lanes R {}, gain {};
    float limit = 0.0f;

    /** Per channel: the DC blocker's last input and output, and the peak of the samples done. */
    std::array<Lanes, 2> x1 {}, y1 {}, peak {};

    /** Runs samples start to numSamples in place, the four-lane form. */
    void run (int numChannels, int start, int numSamples) noexcept;

    /** The state in registers, and one sample of every lane: y = R y1 + (x - x1), then gain and
        clamp. Vector is Float4 or a wider vector; every lane does what a plain float would. */
    template <typename Vector>
    struct Registers
    {
        Vector R, gain, x1, y1, peak;
        float limit;

        [[gnu::always_inline]] Vector operator() (Vector x) noexcept
        {
            return finishBandSample (x, R, gain, limit, x1, y1, peak);
        }
    };
};

/** Runs the finish of two channels with one register for both channels of the four bands.
    Defined in a file built with AVX2; every lane gets run's samples exactly. */
void runStereoBandFinishAvx2 (BandFinish& finish, int start, int numSamples) noexcept;
}
