#include "dsp/BandChannel.h"

#include "dsp/SaturationCurves.h"

#include <cmath>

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

float BandChannel::process (const BandParameters& parameters, juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    float peak = 0.0f;
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto rampedSamples = processRamp (parameters, channels, numChannels, numSamples, peak);
    auto* self = this;
    processSteady (&self, &parameters.type, &channels, &peak, 1, numChannels, rampedSamples, numSamples);
    return peak;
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
int BandChannel::processRamp (const BandParameters& parameters, float* const* channels, int numChannels, int numSamples, float& peak) noexcept
{
    const auto targetGain = std::pow (10.0f, parameters.outputDb / 20.0f);

    if (! bandStarted)
        start (parameters, targetGain);

    driveSmoother.setTargetValue (parameters.drive);
    feedbackSmoother.setTargetValue (parameters.feedback);
    bandGainSmoother.setTargetValue (targetGain);

    const auto type = parameters.type;
    const auto feedsBackInput = type == (int) SaturationType::digital;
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

template <int numChannels>
void BandChannel::runFeedbackLoops (SteadyLoop* loops, int numLoops, int start, int numSamples) noexcept
{
    if (numLoops == 0)
        return;

    // Local copies of the memories, so that no store to a sample can alias them.
    std::array<std::array<float, 2>, maxBandChannels> memory {};

    for (int j = 0; j < numLoops; ++j)
        memory[(size_t) j] = *loops[j].memory;

    for (int i = start; i < numSamples; ++i)
    {
        for (int j = 0; j < numLoops; ++j)
        {
            const auto& loop = loops[j];

            for (int channel = 0; channel < numChannels; ++channel)
            {
                auto& sample = loop.channels[channel][i];
                auto& fedBack = memory[(size_t) j][(size_t) channel];
                const auto w = sample + loop.feedbackAmount * fedBack;
                const auto y = loop.curve.shape (w);
                fedBack = std::clamp (loop.curve.feedsBackInput() ? w : y / loop.curve.compensation, -limit, limit);
                sample = y;
            }
        }
    }

    for (int j = 0; j < numLoops; ++j)
        *loops[j].memory = memory[(size_t) j];
}

// Without feedback w is the band sample itself (the memory adds zero), and only the last
// sample's memory is left standing.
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
                for (int i = start; i < numSamples; ++i)
                    samples[i] = curve.blend (samples[i], shaper.shape (samples[i]));
            });
        }

        const auto fedBack = curve.feedsBackInput() ? lastInput : samples[last] / curve.compensation;
        feedbackMemory[(size_t) channel] = std::clamp (fedBack, -limit, limit);
    }
}

// DC blocking, gain, limits and peak of the bands side by side, one band per SIMD lane.
template <int numChannels>
void BandChannel::finishSteady (BandChannel* const* bandChannels, float* const* const* channels, float* peaks,
                                int numBandChannels, int start, int numSamples) noexcept
{
    using Lanes = juce::dsp::SIMDRegister<float>;
    static_assert (Lanes::size() >= (size_t) maxBandChannels);

    alignas (16) float values[Lanes::size()] {};
    const auto gather = [&values, numBandChannels] (auto&& valueOf)
    {
        for (int b = 0; b < numBandChannels; ++b)
            values[(size_t) b] = valueOf (b);

        return Lanes::fromRawArray (values);
    };

    const auto R = gather ([bandChannels] (int b) { return bandChannels[b]->bandDcBlocker.R; });
    const auto gain = gather ([bandChannels] (int b) { return bandChannels[b]->bandGainSmoother.getTargetValue(); });
    const auto upper = Lanes::expand (limit);
    const auto lower = Lanes::expand (-limit);
    std::array<Lanes, (size_t) numChannels> x1, y1;
    auto peak = Lanes::expand (0.0f);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        x1[(size_t) channel] = gather ([bandChannels, channel] (int b) { return bandChannels[b]->bandDcBlocker.x1[(size_t) channel]; });
        y1[(size_t) channel] = gather ([bandChannels, channel] (int b) { return bandChannels[b]->bandDcBlocker.y1[(size_t) channel]; });
    }

    for (int i = start; i < numSamples; ++i)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto x = gather ([channels, channel, i] (int b) { return channels[b][channel][i]; });
            const auto y = R * y1[(size_t) channel] + (x - x1[(size_t) channel]);
            x1[(size_t) channel] = x;
            y1[(size_t) channel] = y;
            const auto out = Lanes::min (Lanes::max (y * gain, lower), upper);
            peak = Lanes::max (peak, Lanes::abs (out));
            out.copyToRawArray (values);

            for (int b = 0; b < numBandChannels; ++b)
                channels[b][channel][i] = values[(size_t) b];
        }
    }

    for (int b = 0; b < numBandChannels; ++b)
    {
        auto& blocker = bandChannels[b]->bandDcBlocker;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            blocker.x1[(size_t) channel] = x1[(size_t) channel].get ((size_t) b);
            blocker.y1[(size_t) channel] = y1[(size_t) channel].get ((size_t) b);
        }

        peaks[b] = std::max (peaks[b], peak.get ((size_t) b));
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
