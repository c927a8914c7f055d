#pragma once

#include "dsp/BandLayout.h"
#include "dsp/SaturationCurves.h"

namespace Tarnwhelm
{
/** A band's steady feedback loop as the wide kernels see it. memory holds what the next step
    feeds back: two floats (channel 0, channel 1) per sample of the loop, in order. */
struct WideFeedbackLoop
{
    static constexpr int maxLoops = BandLayout::numBands;

    const SteadyCurve* curve;
    float feedbackAmount;
    float* const* channels;
    float* memory;
};

/** Runs up to WideFeedbackLoop::maxLoops loops interleaved, in steps of loopLength (4 or 8)
    samples from start while a whole step fits before end, with the memory clamped to ±limit;
    returns where they stopped. One register holds four samples of both channels. Defined in
    the one file built with AVX2. */
int runWideFeedbackLoopsAvx2 (const WideFeedbackLoop* loops, int numLoops, int numChannels, int loopLength, float limit,
                              int start, int end) noexcept;
}
