/*
 * Processes one band: saturation inside a feedback loop whose memory can span several samples,
 * then a DC blocker, gain and a clamp to ±limit. takeValues sets the block's targets once.
 * processRamp then works sample by sample while any smoother glides, and the steady rest of the
 * block goes either through shapeWithoutFeedback or through packed kernels whose final state comes
 * back through takeFinishFrom. Between blocks the loop memory sits in feedbackMemory and
 * laterFeedbackMemory. loadFeedbackLine unpacks it into a ring, and storeFeedbackLine writes it
 * back rotated so that it starts at the slot fed back next.
 */
#include "dsp/BandChannel.h"

#include "dsp/FeedbackFrames.h"
#include "dsp/Float4.h"
#include "dsp/LevelMath.h"
#include "dsp/PackedFeedbackLoops.h"
#include "dsp/SaturationCurves.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Tarnwhelm
{
void BandChannel::prepare (double sampleRate, int newFeedbackDelay) noexcept
{
    // The clamp keeps every ring index within laterFeedbackMemory and FeedbackLine.
    feedbackDelay = std::clamp (newFeedbackDelay, 1, maxFeedbackDelay);
    // Glides last 10 ms, for example 480 samples at 48 kHz.
    const auto rampLength = (int) std::floor (0.01 * sampleRate);

    for (auto* smoother : { &driveSmoother, &feedbackSmoother, &bandGainSmoother })
    {
        smoother->reset (rampLength);
        // Snapping the current value to the target ends any glide in progress under the new
        // length.
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    }

    bandDcBlocker.prepare (sampleRate);
}

void BandChannel::reset() noexcept
{
    // With bandStarted cleared, the next takeValues jumps the smoothers straight to their values
    // instead of gliding from old ones.
    bandStarted = false;
    feedbackMemory = {};
    laterFeedbackMemory = {};
    bandDcBlocker.reset();
}

BandChannel::FeedbackLine BandChannel::loadFeedbackLine() const noexcept
{
    FeedbackLine line {};
    // Lanes 0 and 1 hold the two channels, and lanes 2 and 3 stay zero. Slots at feedbackDelay and
    // beyond stay zero.
    line[0] = Float4 { feedbackMemory[0], feedbackMemory[1], 0.0f, 0.0f };

    for (int k = 1; k < feedbackDelay; ++k)
    {
        const auto& later = laterFeedbackMemory[(size_t) k - 1];
        line[(size_t) k] = Float4 { later[0], later[1], 0.0f, 0.0f };
    }

    return line;
}

void BandChannel::storeFeedbackLine (const FeedbackLine& line, int next) noexcept
{
    // Reading around the ring from next restores feed order. With a delay of 3 and next equal to
    // 2, feedbackMemory comes from slot 2, then later entries from slots 0 and 1.
    feedbackMemory = { line[(size_t) next][0], line[(size_t) next][1] };

    for (int k = 1, position = nextInLine (next); k < feedbackDelay; ++k, position = nextInLine (position))
        laterFeedbackMemory[(size_t) k - 1] = { line[(size_t) position][0], line[(size_t) position][1] };
}

void BandChannel::start (const BandParameters& parameters, float targetGain) noexcept
{
    driveSmoother.setCurrentAndTargetValue (parameters.drive);
    feedbackSmoother.setCurrentAndTargetValue (parameters.feedback);
    bandGainSmoother.setCurrentAndTargetValue (targetGain);
    bandStarted = true;
}

bool BandChannel::isRamping() const noexcept
{
    return driveSmoother.isSmoothing() || feedbackSmoother.isSmoothing() || bandGainSmoother.isSmoothing();
}

template <bool feedsBackInput, typename Shape>
float BandChannel::processSample (int channel, float x, const Frame& frame, Shape&& shape, Float4& memory) noexcept
{
    // The feedback is added before the curve, per channel, from the slot this sample reads.
    const auto w = x + frame.feedbackAmount * memory[channel];
    const auto y = shape (w);
    // This slot is read again feedbackDelay samples later.
    memory[channel] = nextFeedbackMemory (w, y, std::bool_constant<feedsBackInput> {}, frame.compensation, limit);
    const auto z = bandDcBlocker.process (channel, y);
    return std::clamp (z * frame.gain, -limit, limit);
}

// While any of the three values glides, everything is worked out per sample.
void BandChannel::takeValues (const BandParameters& parameters) noexcept
{
    const auto targetGain = decibelsToGain (parameters.outputDb);
    type = parameters.type;

    if (! bandStarted)
        start (parameters, targetGain);

    driveSmoother.setTargetValue (parameters.drive);
    feedbackSmoother.setTargetValue (parameters.feedback);
    bandGainSmoother.setTargetValue (targetGain);
}

bool BandChannel::isQuiet() const noexcept
{
    const auto line = loadFeedbackLine();
    const auto lineIsZero = std::all_of (line.begin(), line.end(), [] (Float4 v) { return v[0] == 0.0f && v[1] == 0.0f; });
    return ! isRamping() && lineIsZero && bandDcBlocker.hasZeroState();
}

int BandChannel::processRamp (float* const* channels, int numChannels, int numSamples, float& peak) noexcept
{
    // Chosen once per block and turned into a template argument, so the per-sample loop has no
    // branch on it beyond the one below.
    const auto feedsBackInput = curveFeedsBackInput (type);
    auto line = loadFeedbackLine();
    int i = 0, position = 0;

    // Stops at the first sample where nothing glides. The caller continues the steady path from
    // the returned count, and the ring is stored to start at the position reached.
    for (; i < numSamples && isRamping(); ++i, position = nextInLine (position))
    {
        const auto drive = driveSmoother.getNextValue();
        // Each smoother advances once per sample, and both channels share the values.
        const Frame frame { 0.8f * feedbackSmoother.getNextValue(), bandGainSmoother.getNextValue(), curveGain (type, drive) };
        const auto shape = [curveType = type, drive] (float w) { return saturate (curveType, w, drive); };

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto& sample = channels[channel][i];
            auto& memory = line[(size_t) position];
            sample = feedsBackInput ? processSample<true> (channel, sample, frame, shape, memory)
                                    : processSample<false> (channel, sample, frame, shape, memory);
            peak = std::max (peak, std::abs (sample));
        }
    }

    storeFeedbackLine (line, position);
    return i;
}

// The memory adds zero, and four samples share a register.
void BandChannel::shapeWithoutFeedback (const SteadyCurve& curve, float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    auto line = loadFeedbackLine();
    // Only the last feedbackDelay samples determine the memory, and their inputs must be saved
    // before shaping overwrites them. With a delay of 2, start 100 and 512 samples, the kept
    // samples are 510 and 511.
    const auto firstKept = std::max (start, numSamples - feedbackDelay);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = channels[channel];
        std::array<float, maxFeedbackDelay> keptInputs {};
        std::copy (samples + firstKept, samples + numSamples, keptInputs.begin());

        if (! curve.isPassThrough())
        {
            curve.visit ([&curve, samples, start, numSamples] (const auto& shaper)
            {
                const auto shapeLanes = [&curve, &shaper] (float* at, int count)
                {
                    const auto w = loadFloat4 (at, count);
                    storeFloat4 (curve.blend (w, shaper.shape (w)), at, count);
                };

                auto i = start;

                // Full groups of four first, then one partial load for the remaining one to three
                // samples.
                for (; i + 4 <= numSamples; i += 4)
                    shapeLanes (samples + i, 4);

                if (i < numSamples)
                    shapeLanes (samples + i, numSamples - i);
            });
        }

        // Sample i writes ring slot (i - start) % feedbackDelay, the same slot processRamp would
        // have used starting from position 0.
        for (int i = firstKept; i < numSamples; ++i)
            line[(size_t) ((i - start) % feedbackDelay)][channel]
                = nextFeedbackMemory (keptInputs[(size_t) (i - firstKept)], samples[i], curve.feedsBackInput(), curve.compensation, limit);
    }

    // With a delay of 3, start 0 and 512 samples, the next slot fed back is 512 % 3 = 2.
    storeFeedbackLine (line, (numSamples - start) % feedbackDelay);
}

void BandChannel::takeFinishFrom (const PackedFeedbackLoops& packed, int lanesOfBand, int numChannels, float& peak) noexcept
{
    // Picks this band's lanes from the packed state so that the next per-sample block continues
    // from where the packed kernels stopped.
    const auto x1 = PackedFeedbackLoops::ofBand (packed.blockerX1, lanesOfBand);
    const auto y1 = PackedFeedbackLoops::ofBand (packed.blockerY1, lanesOfBand);
    const auto peaks = PackedFeedbackLoops::ofBand (packed.peak, lanesOfBand);

    for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
    {
        bandDcBlocker.x1[channel] = x1[channel];
        bandDcBlocker.y1[channel] = y1[channel];
        peak = std::max (peak, peaks[channel]);
    }
}

void BandChannel::clearNonFiniteState() noexcept
{
    const auto line = loadFeedbackLine();

    // A NaN or infinity in the memory would be added into every later sample that reads it, so the
    // whole line is cleared.
    if (! std::all_of (line.begin(), line.end(), [] (Float4 v) { return std::isfinite (v[0]) && std::isfinite (v[1]); }))
    {
        feedbackMemory = {};
        laterFeedbackMemory = {};
    }

    if (! bandDcBlocker.hasFiniteState())
        bandDcBlocker.reset();
}
}
