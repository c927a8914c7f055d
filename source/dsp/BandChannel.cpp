#include "dsp/BandChannel.h"

#include "dsp/Float4.h"
#include "dsp/LevelMath.h"
#include "dsp/SaturationCurves.h"

#include <cmath>
#include <cstring>

namespace Tarnwhelm
{
void BandChannel::prepare (double sampleRate) noexcept
{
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
    bandDcBlocker.reset();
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
float BandChannel::processSample (int channel, float x, const Frame& frame, Shape&& shape) noexcept
{
    auto& memory = feedbackMemory[(size_t) channel];
    const auto w = x + frame.feedbackAmount * memory;
    const auto y = shape (w);
    memory = std::clamp (feedsBackInput ? w : y / frame.compensation, -limit, limit);
    const auto z = bandDcBlocker.process (channel, y);
    return std::clamp (z * frame.gain, -limit, limit);
}

// While any of the three values glides, everything is worked out per sample.
void BandChannel::takeValues (const BandParameters& parameters) noexcept
{
    const auto targetGain = decibelsToGain (parameters.outputDb);

    if (! bandStarted)
        start (parameters, targetGain);

    driveSmoother.setTargetValue (parameters.drive);
    feedbackSmoother.setTargetValue (parameters.feedback);
    bandGainSmoother.setTargetValue (targetGain);
}

bool BandChannel::isQuiet (const BandParameters& parameters) noexcept
{
    takeValues (parameters);
    return ! isRamping() && feedbackMemory[0] == 0.0f && feedbackMemory[1] == 0.0f && bandDcBlocker.hasZeroState();
}

int BandChannel::processRamp (const BandParameters& parameters, float* const* channels, int numChannels, int numSamples, float& peak) noexcept
{
    takeValues (parameters);
    const auto type = parameters.type;
    const auto feedsBackInput = curveFeedsBackInput (type);
    int i = 0;

    for (; i < numSamples && isRamping(); ++i)
    {
        const auto drive = driveSmoother.getNextValue();
        const Frame frame { 0.8f * feedbackSmoother.getNextValue(), bandGainSmoother.getNextValue(), curveGain (type, drive) };
        const auto shape = [type, drive] (float w) { return saturate (type, w, drive); };

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto& sample = channels[channel][i];
            sample = feedsBackInput ? processSample<true> (channel, sample, frame, shape)
                                    : processSample<false> (channel, sample, frame, shape);
            peak = std::max (peak, std::abs (sample));
        }
    }

    return i;
}

struct BandChannel::SteadyLoop
{
    SteadyCurve curve;
    float feedbackAmount = 0.0f;
    float* const* channels = nullptr;
    std::array<float, 2>* memory = nullptr;
};

// Drive, feedback and gain hold still: the curves' constants are computed once for the block.
// A band without feedback has no loop through its curve, so its samples are shaped one after
// another; the loops of the others are interleaved.
void BandChannel::processSteady (BandChannel* const* bandChannels, const int* types, float* const* const* channels, float* peaks,
                                 int numBandChannels, int numChannels, int start, int numSamples) noexcept
{
    if (start >= numSamples)
        return;

    std::array<SteadyLoop, maxBandChannels> loops;
    int numLoops = 0;

    for (int b = 0; b < numBandChannels; ++b)
    {
        auto& band = *bandChannels[b];
        const SteadyCurve curve (types[b], band.driveSmoother.getTargetValue());
        const auto feedbackAmount = 0.8f * band.feedbackSmoother.getTargetValue();

        if (feedbackAmount != 0.0f)
            loops[(size_t) numLoops++] = { curve, feedbackAmount, channels[b], &band.feedbackMemory };
        else
            band.shapeWithoutFeedback (curve, channels[b], numChannels, start, numSamples);
    }

    if (numChannels >= 2)
        runFeedbackLoops<2> (loops.data(), numLoops, start, numSamples);
    else
        runFeedbackLoops<1> (loops.data(), numLoops, start, numSamples);

    if (numChannels >= 2)
        finishSteady<2> (bandChannels, channels, peaks, numBandChannels, start, numSamples);
    else
        finishSteady<1> (bandChannels, channels, peaks, numBandChannels, start, numSamples);
}

// Both channels of a loop share one register, lane c for channel c.
template <int numChannels>
void BandChannel::runFeedbackLoops (SteadyLoop* loops, int numLoops, int start, int numSamples) noexcept
{
    if (numLoops == 0)
        return;

    // Local copies of the memories, so that no store to a sample can alias them.
    std::array<Float4, maxBandChannels> memory {};

    for (int j = 0; j < numLoops; ++j)
        memory[(size_t) j] = Float4 { (*loops[j].memory)[0], (*loops[j].memory)[1], 0.0f, 0.0f };

    for (int i = start; i < numSamples; ++i)
    {
        for (int j = 0; j < numLoops; ++j)
        {
            const auto& loop = loops[j];
            auto& fedBack = memory[(size_t) j];
            const Float4 x { loop.channels[0][i], numChannels == 2 ? loop.channels[1][i] : 0.0f, 0.0f, 0.0f };
            const auto w = x + loop.feedbackAmount * fedBack;
            const auto y = loop.curve.shape (w);
            fedBack = clamp4 (loop.curve.feedsBackInput() ? w : y / loop.curve.compensation, limit);

            for (int channel = 0; channel < numChannels; ++channel)
                loop.channels[channel][i] = y[channel];
        }
    }

    for (int j = 0; j < numLoops; ++j)
        for (int channel = 0; channel < numChannels; ++channel)
            (*loops[j].memory)[(size_t) channel] = memory[(size_t) j][channel];
}

namespace
{
    Float4 load4 (const float* samples, int count) noexcept
    {
        Float4 v {};
        std::memcpy (&v, samples, sizeof (float) * (size_t) count);
        return v;
    }

    void store4 (Float4 v, float* samples, int count) noexcept
    {
        std::memcpy (samples, &v, sizeof (float) * (size_t) count);
    }
}

// Without feedback w is the band sample itself (the memory adds zero), and only the last
// sample's memory is left standing. Four samples share a register.
void BandChannel::shapeWithoutFeedback (const SteadyCurve& curve, float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    const auto last = numSamples - 1;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = channels[channel];
        const auto lastInput = samples[last];

        if (! curve.isPassThrough())
        {
            curve.visit ([&curve, samples, start, numSamples] (const auto& shaper)
            {
                const auto shapeLanes = [&curve, &shaper] (float* at, int count)
                {
                    const auto w = load4 (at, count);
                    store4 (curve.blend (w, shaper.shape (w)), at, count);
                };

                auto i = start;

                for (; i + 4 <= numSamples; i += 4)
                    shapeLanes (samples + i, 4);

                if (i < numSamples)
                    shapeLanes (samples + i, numSamples - i);
            });
        }

        const auto fedBack = curve.feedsBackInput() ? lastInput : samples[last] / curve.compensation;
        feedbackMemory[(size_t) channel] = std::clamp (fedBack, -limit, limit);
    }
}

// DC blocking, gain, limits and peak of the bands side by side, one band per lane.
template <int numChannels>
void BandChannel::finishSteady (BandChannel* const* bandChannels, float* const* const* channels, float* peaks,
                                int numBandChannels, int start, int numSamples) noexcept
{
    std::array<float* const*, maxBandChannels> lanes {};
    std::array<BandChannel*, maxBandChannels> lanesBand {};

    // Missing lanes repeat band 0; their results are dropped.
    for (size_t b = 0; b < (size_t) maxBandChannels; ++b)
    {
        const auto source = b < (size_t) numBandChannels ? b : 0;
        lanes[b] = channels[source];
        lanesBand[b] = bandChannels[source];
    }

    const auto gather = [&lanesBand] (auto&& valueOf)
    {
        return Float4 { valueOf (*lanesBand[0]), valueOf (*lanesBand[1]), valueOf (*lanesBand[2]), valueOf (*lanesBand[3]) };
    };

    const auto R = gather ([] (const BandChannel& band) { return band.bandDcBlocker.R; });
    const auto gain = gather ([] (const BandChannel& band) { return band.bandGainSmoother.getTargetValue(); });
    std::array<Float4, (size_t) numChannels> x1, y1;
    Float4 peak {};

    for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
    {
        x1[channel] = gather ([channel] (const BandChannel& band) { return band.bandDcBlocker.x1[channel]; });
        y1[channel] = gather ([channel] (const BandChannel& band) { return band.bandDcBlocker.y1[channel]; });
    }

    for (int i = start; i < numSamples; ++i)
    {
        for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
        {
            const Float4 x { lanes[0][channel][i], lanes[1][channel][i], lanes[2][channel][i], lanes[3][channel][i] };
            const auto y = R * y1[channel] + (x - x1[channel]);
            x1[channel] = x;
            y1[channel] = y;
            const auto out = clamp4 (y * gain, limit);
            peak = max4 (peak, abs4 (out));

            for (int b = numBandChannels; --b >= 0;)
                channels[b][channel][i] = out[b];
        }
    }

    for (int b = 0; b < numBandChannels; ++b)
    {
        auto& blocker = bandChannels[b]->bandDcBlocker;

        for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
        {
            blocker.x1[channel] = x1[channel][b];
            blocker.y1[channel] = y1[channel][b];
        }

        peaks[b] = std::max (peaks[b], peak[b]);
    }
}

void BandChannel::clearNonFiniteState() noexcept
{
    if (! std::isfinite (feedbackMemory[0]) || ! std::isfinite (feedbackMemory[1]))
        feedbackMemory = {};

    if (! bandDcBlocker.hasFiniteState())
        bandDcBlocker.reset();
}
}
