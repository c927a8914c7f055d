#pragma once

#include "dsp/BandLayout.h"
#include "dsp/SaturationCurves.h"

namespace Tarnwhelm
{
/** A band's steady feedback loop of several samples (when oversampled), as the step kernels see
    it. memory holds what the next step feeds back: two floats (channel 0, channel 1) per sample
    of the loop, in order. */
struct WideFeedbackLoop
{
    static constexpr int maxLoops = BandLayout::numBands;

    const SteadyCurve* curve;
    float feedbackAmount;
    float* const* channels;
    float* memory;
};
}
