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
    const auto targetGain = std::pow (10.0f, parameters.outputDb / 20.0f);

    if (! bandStarted)
        start (parameters, targetGain);

    driveSmoother.setTargetValue (parameters.drive);
    feedbackSmoother.setTargetValue (parameters.feedback);
    bandGainSmoother.setTargetValue (targetGain);

    float peak = 0.0f;
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto rampedSamples = processRamp (parameters.type, channels, numChannels, numSamples, peak);

    if (numChannels >= 2)
        processSteady<2> (parameters.type, channels, rampedSamples, numSamples, peak);
    else
        processSteady<1> (parameters.type, channels, rampedSamples, numSamples, peak);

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
int BandChannel::processRamp (int type, float* const* channels, int numChannels, int numSamples, float& peak) noexcept
{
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

template <int numChannels>
void BandChannel::processSteady (int type, float* const* channels, int start, int numSamples, float& peak) noexcept
{
    if (start >= numSamples)
        return;

    const auto drive = driveSmoother.getTargetValue();

    if (! (drive > 0.0f))
    {
        processSteady<PassThroughCurve, numChannels> (drive, channels, start, numSamples, peak);
        return;
    }

    switch (static_cast<SaturationType> (type))
    {
        case SaturationType::tape:       processSteady<TapeCurve, numChannels> (drive, channels, start, numSamples, peak); return;
        case SaturationType::tube:       processSteady<TubeCurve, numChannels> (drive, channels, start, numSamples, peak); return;
        case SaturationType::overdrive:  processSteady<OverdriveCurve, numChannels> (drive, channels, start, numSamples, peak); return;
        case SaturationType::fuzz:       processSteady<FuzzCurve, numChannels> (drive, channels, start, numSamples, peak); return;
        case SaturationType::digital:    processSteady<DigitalCurve, numChannels> (drive, channels, start, numSamples, peak); return;
        case SaturationType::wavefolder: processSteady<WavefolderCurve, numChannels> (drive, channels, start, numSamples, peak); return;
    }

    processSteady<PassThroughCurve, numChannels> (drive, channels, start, numSamples, peak);
}

// Drive, feedback and gain hold still: the curve's constants are computed once for the block.
template <typename Curve, int numChannels>
void BandChannel::processSteady (float drive, float* const* channels, int start, int numSamples, float& peak) noexcept
{
    const Curve curve (drive);
    const auto amount = drive > 0.0f ? curveAmount (drive) : 0.0f;
    const auto compensation = 1.0f + (curve.slopeAtZero() - 1.0f) * amount;
    const Frame frame { 0.8f * feedbackSmoother.getTargetValue(), bandGainSmoother.getTargetValue(), compensation };
    const auto shape = [&curve, amount] (float w) { return w + amount * (curve.shape (w) - w); };

    for (int i = start; i < numSamples; ++i)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto& sample = channels[channel][i];
            sample = processSample<Curve::feedsBackInput> (channel, sample, frame, shape);
            peak = std::max (peak, std::abs (sample));
        }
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
