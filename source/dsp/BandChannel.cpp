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

void BandChannel::setInstructionSet (InstructionSet set) noexcept
{
    instructionSet = isSupported (set) ? set : InstructionSet::fourLanes;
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

    template <int numChannels, int samplesPerFrame, int numFrames>
    void step (Float4* memory, int at) const noexcept;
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
    /** Samples at..at + samplesPerFrame - 1 of both channels, lane 2s + c for sample s of channel c. */
    template <int numChannels, int samplesPerFrame>
    Float4 loadFrame (float* const* channels, int at) noexcept
    {
        const auto samplesFrom = [] (const float* samples)
        {
            return samplesPerFrame == 1 ? Float4 { samples[0], 0.0f, 0.0f, 0.0f } : Float4 { samples[0], samples[1], 0.0f, 0.0f };
        };

        const auto left = samplesFrom (channels[0] + at);
        const auto right = numChannels > 1 ? samplesFrom (channels[1] + at) : Float4 {};
        return __builtin_shufflevector (left, right, 0, 4, 1, 5);
    }

    /** The loop's memory in frames, from what is fed back next: frame f holds the memory of
        samples f * samplesPerFrame onwards. */
    template <int samplesPerFrame, int numFrames, typename Line>
    std::array<Float4, (size_t) numFrames> toFrames (const Line& line) noexcept
    {
        std::array<Float4, (size_t) numFrames> frames {};

        for (size_t f = 0; f < (size_t) numFrames; ++f)
            for (size_t offset = 0; offset < (size_t) samplesPerFrame; ++offset)
                for (size_t channel = 0; channel < 2; ++channel)
                    frames[f][2 * offset + channel] = line[f * samplesPerFrame + offset][channel];

        return frames;
    }

    template <int samplesPerFrame, int numFrames, typename Line>
    Line fromFrames (const std::array<Float4, (size_t) numFrames>& frames) noexcept
    {
        Line line {};

        for (size_t f = 0; f < (size_t) numFrames; ++f)
            for (size_t offset = 0; offset < (size_t) samplesPerFrame; ++offset)
                for (size_t channel = 0; channel < 2; ++channel)
                    line[f * samplesPerFrame + offset][channel] = frames[f][2 * offset + channel];

        return line;
    }

    template <int numChannels, int samplesPerFrame>
    void storeFrame (Float4 frame, float* const* channels, int at) noexcept
    {
        for (int channel = 0; channel < numChannels; ++channel)
            for (int offset = 0; offset < samplesPerFrame; ++offset)
                channels[channel][at + offset] = frame[2 * offset + channel];
    }
}

// Runs the loop over numFrames frames of samplesPerFrame samples from sample at: frame f holds
// the samples that feed back from memory[f]. The curve is chosen once for them all.
template <int numChannels, int samplesPerFrame, int numFrames>
[[gnu::always_inline]] inline void BandChannel::SteadyLoop::step (Float4* memory, int at) const noexcept
{
    curve.visit ([this, memory, at] (const auto& shaper)
    {
        const auto frameStart = [at] (int f) { return at + f * samplesPerFrame; };
        runFeedbackFrames<numFrames> (curve, shaper, feedbackAmount, limit, memory,
                                      [&] (int f) { return loadFrame<numChannels, samplesPerFrame> (channels, frameStart (f)); },
                                      [&] (int f, Float4 y) { storeFrame<numChannels, samplesPerFrame> (y, channels, frameStart (f)); });
    });
}

// A loop of L samples (when oversampled) feeds sample i from sample i - L, so the L samples of
// a step are independent: they take L / 2 registers of two samples × two channels (with AVX2,
// L / 4 registers of four samples × two channels), and a step spans the whole memory. The loops of all bands are interleaved, so their latencies overlap;
// the bands steady together share one rate, so their loops have the same length. Loops of one
// sample share registers instead: one lane per band and channel.
template <int numChannels>
void BandChannel::runFeedbackLoops (SteadyLoop* loops, int numLoops, int start, int numSamples, LoopNeighbours neighbours) noexcept
{
    if (numLoops == 0)
        return;

    switch (loops[0].band->feedbackDelay)
    {
        case 1:  runPackedFeedbackLoops (loops, numLoops, numChannels, start, numSamples, neighbours); break;
        case 2:  runFeedbackLoopsInSteps<numChannels, 2> (loops, numLoops, start, numSamples); break;
        case 4:  runFeedbackLoopsInSteps<numChannels, 4> (loops, numLoops, start, numSamples); break;
        case 8:  runFeedbackLoopsInSteps<numChannels, 8> (loops, numLoops, start, numSamples); break;
        default: runFeedbackLoopsInSteps<numChannels, 0> (loops, numLoops, start, numSamples); break;
    }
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

    if (loops[0].band->instructionSet == InstructionSet::avx2)
        runPackedFeedbackLoopsAvx2 (packed, numChannels, limit, start, numSamples);
    else
        Tarnwhelm::runPackedFeedbackLoops (packed, numChannels, limit, start, numSamples);

    for (int j = 0; j < numLoops; ++j)
    {
        auto& band = *loops[j].band;
        band.feedbackMemory = PackedFeedbackLoops::ofBand (packed.memory, j);
        band.takeFinishFrom (packed, j, numChannels, *loops[j].peak);
    }
}

// The wide kernels take the memory as floats in the frames' order: sample s of channel c at 2s + c.
template <size_t framesPerStep>
int BandChannel::runWideSteps (const SteadyLoop* loops, int numLoops, std::array<Float4, framesPerStep>* frames,
                               int numChannels, int loopLength, int start, int numSamples) noexcept
{
    std::array<std::array<float, 4 * framesPerStep>, maxBandChannels> memories;
    std::array<WideFeedbackLoop, maxBandChannels> wideLoops;

    for (size_t j = 0; j < (size_t) numLoops; ++j)
    {
        std::memcpy (memories[j].data(), frames[j].data(), sizeof (memories[j]));
        wideLoops[j] = { &loops[j].curve, loops[j].feedbackAmount, loops[j].channels, memories[j].data() };
    }

    const auto end = runWideFeedbackLoopsAvx2 (wideLoops.data(), numLoops, numChannels, loopLength, limit, start, numSamples);

    for (size_t j = 0; j < (size_t) numLoops; ++j)
        std::memcpy (frames[j].data(), memories[j].data(), sizeof (memories[j]));

    return end;
}

// loopLength 0 stands for any other length: then every sample takes a step of its own.
template <int numChannels, int loopLength>
void BandChannel::runFeedbackLoopsInSteps (SteadyLoop* loops, int numLoops, int start, int numSamples) noexcept
{
    constexpr int samplesPerFrame = std::clamp (loopLength, 1, 2);
    constexpr int framesPerStep = std::max (loopLength / 2, 1);

    // Local copies of the memories, so that no store to a sample can alias them.
    std::array<FeedbackLine, maxBandChannels> lines;

    for (int j = 0; j < numLoops; ++j)
        lines[(size_t) j] = loops[j].band->loadFeedbackLine();

    auto i = start;

    if constexpr (loopLength > 0)
    {
        std::array<std::array<Float4, (size_t) framesPerStep>, maxBandChannels> frames;

        for (int j = 0; j < numLoops; ++j)
            frames[(size_t) j] = toFrames<samplesPerFrame, framesPerStep> (lines[(size_t) j]);

        if constexpr (loopLength >= 4)
            if (loops[0].band->instructionSet == InstructionSet::avx2)
                i = runWideSteps (loops, numLoops, frames.data(), numChannels, loopLength, i, numSamples);

        for (; i + loopLength <= numSamples; i += loopLength)
            for (int j = 0; j < numLoops; ++j)
                loops[j].step<numChannels, samplesPerFrame, framesPerStep> (frames[(size_t) j].data(), i);

        for (int j = 0; j < numLoops; ++j)
            lines[(size_t) j] = fromFrames<samplesPerFrame, framesPerStep, FeedbackLine> (frames[(size_t) j]);
    }

    // What is left, sample by sample, going round the memory.
    int position = 0;

    for (; i < numSamples; ++i, position = loops[0].band->nextInLine (position))
        for (int j = 0; j < numLoops; ++j)
            loops[j].step<numChannels, 1, 1> (&lines[(size_t) j][(size_t) position], i);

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

    if (bandChannels[0]->instructionSet == InstructionSet::avx2)
        runPackedBandFinishAvx2 (packed, numChannels, limit, start, numSamples);
    else
        runPackedBandFinish (packed, numChannels, limit, start, numSamples);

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
