#include "dsp/BandChannel.h"

#include "dsp/FeedbackFrames.h"
#include "dsp/Float4.h"
#include "dsp/LevelMath.h"
#include "dsp/PackedFeedbackLoops.h"
#include "dsp/SaturationCurves.h"
#include "dsp/WideFeedbackLoops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace Tarnwhelm
{
void BandChannel::prepare (double sampleRate, int newFeedbackDelay) noexcept
{
    feedbackDelay = std::clamp (newFeedbackDelay, 1, maxFeedbackDelay);
    const auto rampLength = (int) std::floor (0.01 * sampleRate);

    for (auto* smoother : { &driveSmoother, &feedbackSmoother, &bandGainSmoother })
    {
        smoother->reset (rampLength);
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    }

    bandDcBlocker.prepare (sampleRate);
}

void BandChannel::reset() noexcept
{
    bandStarted = false;
    feedbackMemory = {};
    laterFeedbackMemory = {};
    bandDcBlocker.reset();
}

BandChannel::FeedbackLine BandChannel::loadFeedbackLine() const noexcept
{
    FeedbackLine line {};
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
    const auto w = x + frame.feedbackAmount * memory[channel];
    const auto y = shape (w);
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

static_assert (BandChannel::steadySamplesPerGroup == PackedFeedbackLoops::samplesPerGroup);

bool BandChannel::isQuiet() const noexcept
{
    const auto line = loadFeedbackLine();
    const auto lineIsZero = std::all_of (line.begin(), line.end(), [] (Float4 v) { return v[0] == 0.0f && v[1] == 0.0f; });
    return ! isRamping() && lineIsZero && bandDcBlocker.hasZeroState();
}

int BandChannel::processRamp (float* const* channels, int numChannels, int numSamples, float& peak) noexcept
{
    const auto feedsBackInput = curveFeedsBackInput (type);
    auto line = loadFeedbackLine();
    int i = 0, position = 0;

    for (; i < numSamples && isRamping(); ++i, position = nextInLine (position))
    {
        const auto drive = driveSmoother.getNextValue();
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

struct BandChannel::SteadyLoop
{
    SteadyCurve curve;
    float feedbackAmount = 0.0f;
    float* const* channels = nullptr;
    BandChannel* band = nullptr;
    float* peak = nullptr;

    template <int numChannels>
    void step (Float4& memory, int at) const noexcept;
};

// Drive, feedback and gain hold still: the curves' constants are computed once for the block.
// A band without feedback has no loop through its curve, so its samples are shaped one after
// another; the loops of the others are interleaved.
void BandChannel::processSteady (BandChannel* const* bandChannels, float* const* const* channels, float* peaks,
                                 int numBandChannels, int numChannels, int start, int numSamples, LoopNeighbours neighbours) noexcept
{
    if (start >= numSamples)
        return;

    // At the host rate the loops finish their bands as they go; the other bands are finished after.
    const auto loopsFinish = bandChannels[0]->feedbackDelay == 1;
    std::array<SteadyLoop, maxBandChannels> loops;
    std::array<BandChannel*, maxBandChannels> toFinish;
    std::array<float* const*, maxBandChannels> toFinishChannels;
    std::array<float*, maxBandChannels> toFinishPeaks;
    std::array<SteadyLoop, maxBandChannels> withoutFeedback;
    int numLoops = 0, numToFinish = 0, numWithoutFeedback = 0;

    for (int b = 0; b < numBandChannels; ++b)
    {
        auto& band = *bandChannels[b];
        const SteadyCurve curve (band.type, band.driveSmoother.getTargetValue());
        const auto feedbackAmount = band.steadyFeedbackAmount();

        if (feedbackAmount != 0.0f)
            loops[(size_t) numLoops++] = { curve, feedbackAmount, channels[b], &band, &peaks[b] };
        else
            withoutFeedback[(size_t) numWithoutFeedback++] = { curve, feedbackAmount, channels[b], &band, &peaks[b] };

        if (feedbackAmount == 0.0f || ! loopsFinish)
        {
            const auto k = (size_t) numToFinish++;
            toFinish[k] = &band;
            toFinishChannels[k] = channels[b];
            toFinishPeaks[k] = &peaks[b];
        }
    }

    if (numChannels >= 2)
        runFeedbackLoops<2> (loops.data(), numLoops, start, numSamples, neighbours);
    else
        runFeedbackLoops<1> (loops.data(), numLoops, start, numSamples, neighbours);

    for (int j = 0; j < numWithoutFeedback; ++j)
        withoutFeedback[(size_t) j].band->shapeWithoutFeedback (withoutFeedback[(size_t) j].curve, withoutFeedback[(size_t) j].channels,
                                                                numChannels, start, numSamples);

    if (numToFinish > 0)
        finishSteady (toFinish.data(), toFinishChannels.data(), toFinishPeaks.data(), numToFinish, std::min (numChannels, 2), start, numSamples);
}

namespace
{
    /** Sample at of both channels, lane c for channel c. */
    template <int numChannels>
    Float4 loadSample (float* const* channels, int at) noexcept
    {
        return Float4 { channels[0][at], numChannels > 1 ? channels[1][at] : 0.0f, 0.0f, 0.0f };
    }

    template <int numChannels>
    void storeSample (Float4 sample, float* const* channels, int at) noexcept
    {
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][at] = sample[channel];
    }
}

// One sample of the loop from sample at, fed back from memory, through the curve chosen for it.
template <int numChannels>
[[gnu::always_inline]] inline void BandChannel::SteadyLoop::step (Float4& memory, int at) const noexcept
{
    curve.visit ([this, &memory, at] (const auto& shaper)
    {
        runFeedbackFrames<1> (curve, shaper, feedbackAmount, limit, &memory,
                              [&] (int) { return loadSample<numChannels> (channels, at); },
                              [&] (int, Float4 y) { storeSample<numChannels> (y, channels, at); });
    });
}

// The loops of all bands are interleaved, so their latencies overlap; the bands steady together
// share one rate, so their loops have the same length. Loops of one sample share registers: one
// lane per band and channel.
template <int numChannels>
void BandChannel::runFeedbackLoops (SteadyLoop* loops, int numLoops, int start, int numSamples, LoopNeighbours neighbours) noexcept
{
    if (numLoops == 0)
        return;

    if (loops[0].band->feedbackDelay == 1)
        runPackedFeedbackLoops (loops, numLoops, numChannels, start, numSamples, neighbours);
    else
        runFeedbackLoopsInSteps<numChannels> (loops, numLoops, start, numSamples);
}

void BandChannel::runPackedFeedbackLoops (const SteadyLoop* loops, int numLoops, int numChannels, int start, int numSamples,
                                          LoopNeighbours neighbours) noexcept
{
    PackedFeedbackLoops packed;
    packed.neighbours = neighbours;

    for (int j = 0; j < numLoops; ++j)
    {
        const auto& loop = loops[j];
        const auto& band = *loop.band;
        packed.addBand (loop.curve, band.driveSmoother.getTargetValue(), loop.feedbackAmount, loop.channels, band.feedbackMemory,
                        band.bandDcBlocker, band.bandGainSmoother.getTargetValue());
    }

    loops[0].band->kernels->packedFeedbackLoops (packed, numChannels, limit, start, numSamples);

    for (int j = 0; j < numLoops; ++j)
    {
        auto& band = *loops[j].band;
        band.feedbackMemory = PackedFeedbackLoops::ofBand (packed.memory, j);
        band.takeFinishFrom (packed, j, numChannels, *loops[j].peak);
    }
}

// A loop of L samples (when oversampled) feeds sample i from sample i - L: the kernels step the
// loops a whole L samples at a time, and what is left runs sample by sample, going round the
// memory. The kernels take the memory as floats, sample s of channel c at 2s + c: local copies,
// so that no store to a sample can alias them.
template <int numChannels>
void BandChannel::runFeedbackLoopsInSteps (SteadyLoop* loops, int numLoops, int start, int numSamples) noexcept
{
    const auto& first = *loops[0].band;
    const auto loopLength = first.feedbackDelay;
    std::array<std::array<float, 2 * maxFeedbackDelay>, maxBandChannels> memories;
    std::array<WideFeedbackLoop, maxBandChannels> wideLoops;

    for (size_t j = 0; j < (size_t) numLoops; ++j)
    {
        const auto line = loops[j].band->loadFeedbackLine();

        for (size_t s = 0; s < (size_t) loopLength; ++s)
            for (size_t channel = 0; channel < 2; ++channel)
                memories[j][2 * s + channel] = line[s][channel];

        wideLoops[j] = { &loops[j].curve, loops[j].feedbackAmount, loops[j].channels, memories[j].data() };
    }

    auto i = first.kernels->wideFeedbackSteps (wideLoops.data(), numLoops, numChannels, loopLength, limit, start, numSamples);
    std::array<FeedbackLine, maxBandChannels> lines;

    for (size_t j = 0; j < (size_t) numLoops; ++j)
        for (size_t s = 0; s < (size_t) loopLength; ++s)
            lines[j][s] = Float4 { memories[j][2 * s], memories[j][2 * s + 1], 0.0f, 0.0f };

    int position = 0;

    for (; i < numSamples; ++i, position = first.nextInLine (position))
        for (int j = 0; j < numLoops; ++j)
            loops[j].step<numChannels> (lines[(size_t) j][(size_t) position], i);

    for (int j = 0; j < numLoops; ++j)
        loops[j].band->storeFeedbackLine (lines[(size_t) j], position);
}

// Without feedback w is the band sample itself (the memory adds zero), and only the memory of
// the loop's last samples is left standing. Four samples share a register.
void BandChannel::shapeWithoutFeedback (const SteadyCurve& curve, float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    auto line = loadFeedbackLine();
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

                for (; i + 4 <= numSamples; i += 4)
                    shapeLanes (samples + i, 4);

                if (i < numSamples)
                    shapeLanes (samples + i, numSamples - i);
            });
        }

        for (int i = firstKept; i < numSamples; ++i)
            line[(size_t) ((i - start) % feedbackDelay)][channel]
                = nextFeedbackMemory (keptInputs[(size_t) (i - firstKept)], samples[i], curve.feedsBackInput(), curve.compensation, limit);
    }

    storeFeedbackLine (line, (numSamples - start) % feedbackDelay);
}

// DC blocking, gain, limits and peak of the bands side by side, both channels of each.
void BandChannel::finishSteady (BandChannel* const* bandChannels, float* const* const* channels, float* const* peaks,
                                int numBandChannels, int numChannels, int start, int numSamples) noexcept
{
    PackedFeedbackLoops packed;

    for (int b = 0; b < numBandChannels; ++b)
        packed.addBandToFinish (channels[b], bandChannels[b]->bandDcBlocker, bandChannels[b]->bandGainSmoother.getTargetValue());

    bandChannels[0]->kernels->packedBandFinish (packed, numChannels, limit, start, numSamples);

    for (int b = 0; b < numBandChannels; ++b)
        bandChannels[b]->takeFinishFrom (packed, b, numChannels, *peaks[b]);
}

void BandChannel::takeFinishFrom (const PackedFeedbackLoops& packed, int lanesOfBand, int numChannels, float& peak) noexcept
{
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

    if (! std::all_of (line.begin(), line.end(), [] (Float4 v) { return std::isfinite (v[0]) && std::isfinite (v[1]); }))
    {
        feedbackMemory = {};
        laterFeedbackMemory = {};
    }

    if (! bandDcBlocker.hasFiniteState())
        bandDcBlocker.reset();
}
}
