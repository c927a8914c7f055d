#include "dsp/SteadyBands.h"

#include "dsp/FeedbackFrames.h"
#include "dsp/Float4.h"
#include "dsp/SaturationCurves.h"
#include "dsp/WideFeedbackLoops.h"

#include <algorithm>

namespace Tarnwhelm
{
static_assert (SteadyBands::samplesPerGroup == PackedFeedbackLoops::samplesPerGroup);

struct SteadyBands::SteadyLoop
{
    SteadyCurve curve;
    float feedbackAmount = 0.0f;
    float* const* channels = nullptr;
    BandChannel* band = nullptr;
    float* peak = nullptr;

    template <int numChannels>
    void step (Float4& memory, int at) const noexcept;
};

void SteadyBands::process (BandChannel* const* bandChannels, float* const* const* channels, float* peaks, int numBandChannels,
                           int numChannels, int start, int numSamples, LoopNeighbours neighbours) noexcept
{
    if (start >= numSamples)
        return;

    // At the host rate the loops finish their bands as they go; the other bands are finished after.
    const auto loopsFinish = bandChannels[0]->getFeedbackDelay() == 1;
    std::array<SteadyLoop, maxBands> loops;
    std::array<BandChannel*, maxBands> toFinish;
    std::array<float* const*, maxBands> toFinishChannels;
    std::array<float*, maxBands> toFinishPeaks;
    std::array<SteadyLoop, maxBands> withoutFeedback;
    int numLoops = 0, numToFinish = 0, numWithoutFeedback = 0;

    for (int b = 0; b < numBandChannels; ++b)
    {
        auto& band = *bandChannels[b];
        const auto curve = band.steadyCurve();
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
        finish (toFinish.data(), toFinishChannels.data(), toFinishPeaks.data(), numToFinish, std::min (numChannels, 2), start, numSamples);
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
[[gnu::always_inline]] inline void SteadyBands::SteadyLoop::step (Float4& memory, int at) const noexcept
{
    curve.visit ([this, &memory, at] (const auto& shaper)
    {
        runFeedbackFrames<1> (curve, shaper, feedbackAmount, BandChannel::limit, &memory,
                              [&] (int) { return loadSample<numChannels> (channels, at); },
                              [&] (int, Float4 y) { storeSample<numChannels> (y, channels, at); });
    });
}

// The loops of all bands are interleaved, so their latencies overlap; the bands steady together
// share one rate, so their loops have the same length. Loops of one sample share registers: one
// lane per band and channel.
template <int numChannels>
void SteadyBands::runFeedbackLoops (SteadyLoop* loops, int numLoops, int start, int numSamples, LoopNeighbours neighbours) noexcept
{
    if (numLoops == 0)
        return;

    if (loops[0].band->getFeedbackDelay() == 1)
        runPackedFeedbackLoops (loops, numLoops, numChannels, start, numSamples, neighbours);
    else
        runFeedbackLoopsInSteps<numChannels> (loops, numLoops, start, numSamples);
}

void SteadyBands::runPackedFeedbackLoops (const SteadyLoop* loops, int numLoops, int numChannels, int start, int numSamples,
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

    loops[0].band->getKernels().packedFeedbackLoops (packed, numChannels, BandChannel::limit, start, numSamples);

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
void SteadyBands::runFeedbackLoopsInSteps (SteadyLoop* loops, int numLoops, int start, int numSamples) noexcept
{
    const auto& first = *loops[0].band;
    const auto loopLength = first.getFeedbackDelay();
    std::array<std::array<float, 2 * BandChannel::maxFeedbackDelay>, maxBands> memories;
    std::array<WideFeedbackLoop, maxBands> wideLoops;

    for (size_t j = 0; j < (size_t) numLoops; ++j)
    {
        const auto line = loops[j].band->loadFeedbackLine();

        for (size_t s = 0; s < (size_t) loopLength; ++s)
            for (size_t channel = 0; channel < 2; ++channel)
                memories[j][2 * s + channel] = line[s][channel];

        wideLoops[j] = { &loops[j].curve, loops[j].feedbackAmount, loops[j].channels, memories[j].data() };
    }

    auto i = first.getKernels().wideFeedbackSteps (wideLoops.data(), numLoops, numChannels, loopLength, BandChannel::limit, start, numSamples);
    std::array<BandChannel::FeedbackLine, maxBands> lines;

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

// DC blocking, gain, limits and peak of the bands side by side, both channels of each.
void SteadyBands::finish (BandChannel* const* bandChannels, float* const* const* channels, float* const* peaks, int numBandChannels,
                          int numChannels, int start, int numSamples) noexcept
{
    PackedFeedbackLoops packed;

    for (int b = 0; b < numBandChannels; ++b)
        packed.addBandToFinish (channels[b], bandChannels[b]->bandDcBlocker, bandChannels[b]->bandGainSmoother.getTargetValue());

    bandChannels[0]->getKernels().packedBandFinish (packed, numChannels, BandChannel::limit, start, numSamples);

    for (int b = 0; b < numBandChannels; ++b)
        bandChannels[b]->takeFinishFrom (packed, b, numChannels, *peaks[b]);
}
}
