#pragma once

#include "dsp/BandLayout.h"
#include "dsp/BandParameters.h"
#include "dsp/DcBlocker.h"
#include "dsp/Float4.h"
#include "dsp/InstructionSet.h"
#include "dsp/PackedFeedbackLoops.h"
#include "dsp/SignalKernels.h"
#include "dsp/SaturationCurves.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace Tarnwhelm
{
/** One band's processing after the split: saturation with a one-sample feedback loop, DC
    blocking, output gain and the ±4 limits. Keeps the band's smoothers and memory. */
class BandChannel
{
public:
    static constexpr float limit = 4.0f;
    static constexpr int maxFeedbackDelay = 8;

    /** sampleRate is the rate the band runs at; feedbackDelay (1 to maxFeedbackDelay) is how
        many samples the feedback loop takes, so that it spans one host sample when oversampled. */
    void prepare (double sampleRate, int feedbackDelay = 1) noexcept;
    void reset() noexcept;

    /** The vector instructions the feedback loops (at the host rate, 4x and 8x) and the steady
        bands' finish use; four lanes where this machine lacks the set. Both give the same samples. */
    void setInstructionSet (InstructionSet set) noexcept  { kernels = &SignalKernels::forInstructionSet (set); }

    /** Takes the block's values: the type, and the targets drive, feedback and gain glide to
        (the first block after a reset starts at them). Once per block, before the queries and
        the processing below. */
    void takeValues (const BandParameters& parameters) noexcept;

    /** Processes the samples while any value glides; returns how many samples that was and
        raises peak to theirs. */
    int processRamp (float* const* channels, int numChannels, int numSamples, float& peak) noexcept;

    /** True when no value glides, so that processRamp would process no sample. */
    bool holdsStill() const noexcept  { return ! isRamping(); }

    /** What the steady loop feeds back with, of the memory; zero means the band has no loop. */
    float steadyFeedbackAmount() const noexcept  { return 0.8f * feedbackSmoother.getTargetValue(); }

    /** The band's curve at its steady drive. */
    SteadyCurve steadyCurve() const noexcept  { return SteadyCurve (type, driveSmoother.getTargetValue()); }

    /** How many samples the feedback loop takes, and the kernels the band runs on. */
    int getFeedbackDelay() const noexcept              { return feedbackDelay; }
    const SignalKernels& getKernels() const noexcept   { return *kernels; }

    /** The loop's memory as a ring, lane c for channel c, from what is fed back next. */
    using FeedbackLine = std::array<Float4, maxFeedbackDelay>;
    FeedbackLine loadFeedbackLine() const noexcept;
    void storeFeedbackLine (const FeedbackLine& line, int next) noexcept;
    int nextInLine (int position) const noexcept  { return position + 1 == feedbackDelay ? 0 : position + 1; }

    /** Samples start to numSamples through the curve alone, for a band without feedback: w is
        the band sample itself, and only the memory of the loop's last samples is kept. */
    void shapeWithoutFeedback (const SteadyCurve& curve, float* const* channels, int numChannels, int start, int numSamples) noexcept;

    /** The DC blocker's state and the peak from lanes of the packed bands. */
    void takeFinishFrom (const PackedFeedbackLoops& packed, int lanesOfBand, int numChannels, float& peak) noexcept;

    /** True when nothing glides and every memory is zero, so that a silent block leaves the
        band silent and unchanged. */
    bool isQuiet() const noexcept;

    /** Clears the feedback memory and DC blocker if they hold a non-finite value. */
    void clearNonFiniteState() noexcept;

    /** What the next sample feeds back, per channel; with a longer loop, the values after it
        in order. */
    std::array<float, 2> feedbackMemory {};
    std::array<std::array<float, 2>, maxFeedbackDelay - 1> laterFeedbackMemory {};
    juce::SmoothedValue<float> driveSmoother { 0.0f };
    juce::SmoothedValue<float> feedbackSmoother { 0.0f };
    juce::SmoothedValue<float> bandGainSmoother { 0.0f };
    bool bandStarted = false;
    DcBlocker bandDcBlocker;

private:
    struct Frame
    {
        float feedbackAmount, gain, compensation;
    };

    void start (const BandParameters& parameters, float targetGain) noexcept;
    bool isRamping() const noexcept;

    template <bool feedsBackInput, typename Shape>
    float processSample (int channel, float x, const Frame& frame, Shape&& shape, Float4& memory) noexcept;

    int feedbackDelay = 1;
    int type = 0;
    const SignalKernels* kernels = &SignalKernels::forInstructionSet (widestSupportedInstructionSet());
};
}
