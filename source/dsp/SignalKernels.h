#pragma once

#include "dsp/CrossoverFilters.h"
#include "dsp/CrossoverKernel.h"
#include "dsp/HalfBandKernels.h"
#include "dsp/InstructionSet.h"
#include "dsp/KWeightingLanes.h"
#include "dsp/OutputBlock.h"
#include "dsp/PackedFeedbackLoops.h"
#include "dsp/ToneSection.h"
#include "dsp/WideFeedbackLoops.h"

namespace Tarnwhelm
{
/** The signal path's inner loops, built for one instruction set. Each body is written once over
    its lane type, in a header only kernel files include (CrossoverKernelBody.h,
    PackedFeedbackLanes.h, WideFeedbackSteps.h, OutputGroups.h, KWeightingBody.h, HalfBandLoops.h), and each
    set's kernel file instantiates them all into one table: SignalKernels.cpp the four-lane set
    any 64-bit CPU runs, SignalKernelsAvx2.cpp the AVX2 set. Every set gives the same samples
    bit for bit. A stage picks its table once, when told the instruction set, and calls through
    it. */
struct SignalKernels
{
    /** Splits numSamples of left and right into the four bands' left and right buffers, sample
        by sample in double precision. For a mono block right is left and bandRight is null: the
        right lanes then run on the left input and are not stored. */
    void (*split) (CrossoverFilters& filters, const float* left, const float* right, float* const* bandLeft, float* const* bandRight,
                   int numSamples) noexcept;

    /** Runs and finishes the packed one-sample loops over samples start to end - 1 of
        numChannels (1 or 2) channels, memory and output clamped to ±limit; raises each lane's
        peak to its samples'. With neighbours, one loop over groups of samples runs the split a
        group ahead, the loops, and the output stage on each group they finish. */
    void (*packedFeedbackLoops) (PackedFeedbackLoops& loops, int numChannels, float limit, int start, int end) noexcept;

    /** The finish alone, of bands added with addBandToFinish. */
    void (*packedBandFinish) (PackedFeedbackLoops& bands, int numChannels, float limit, int start, int end) noexcept;

    /** Runs the loops of loopLength samples interleaved, in whole steps of loopLength from start
        while one fits before end, the memory clamped to ±limit; returns where they stopped
        (start for a length without steps). */
    int (*wideFeedbackSteps) (const WideFeedbackLoop* loops, int numLoops, int numChannels, int loopLength, float limit, int start,
                              int end) noexcept;

    /** The output stage's groups of four samples from t to end (a multiple of four further),
        every one with a sample of the block in every tone filter (or tone neutral). */
    void (*outputGroups) (const OutputBlock& block, ToneSection::Cascade& filters, OutputSquares& squares, bool withTone, int t,
                          int end) noexcept;

    /** The loudness meters' K-weighting of numSamples from start in every lane, adding each
        lane's weighted squares to its sum. */
    void (*weighLoudness) (KWeightingLanes& lanes, int start, int numSamples) noexcept;

    HalfBandKernels halfBand;

    /** The table for the set; four lanes where this machine lacks the set. */
    static const SignalKernels& forInstructionSet (InstructionSet set) noexcept;
};

/** The four-lane table, defined in SignalKernels.cpp. */
extern const SignalKernels fourLaneKernels;

/** The AVX2 table, defined in the one file built with AVX2 (x86 only). */
extern const SignalKernels avx2Kernels;
}
