#include "dsp/MultibandEngine.h"

#include "dsp/LevelMath.h"

#include <algorithm>
#include <cmath>

namespace Tarnwhelm
{
namespace
{
    // Keeps the buffer's memory when it is already large enough; allocates only for a larger block.
    void ensureSize (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        buffer.setSize (numChannels, numSamples, false, false, true);
    }

    float activityOf (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
    {
        if (numChannels < 1 || numSamples < 1)
            return 0.0f;

        double sumOfSquares = 0.0;

        for (int channel = 0; channel < numChannels; ++channel)
            for (auto* sample = buffer.getReadPointer (channel), *end = sample + numSamples; sample != end; ++sample)
                sumOfSquares += (double) *sample * (double) *sample;

        const auto rms = (float) std::sqrt (sumOfSquares / (double) (numChannels * numSamples));
        return std::sqrt (std::min (std::max (6.0f * rms, 0.0f), 1.0f));
    }
}

void MultibandEngine::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    inputGainSmoother.setSampleRate (sampleRate);
    outputGainSmoother.setSampleRate (sampleRate);

    mixSmoother.reset ((int) std::floor (0.01 * sampleRate));
    mixSmoother.setCurrentAndTargetValue (mixSmoother.getTargetValue());

    crossover.prepare (sampleRate);
    updateCrossover();
    tone.prepare (sampleRate);

    const auto numSamples = std::max (blockSize, 1);

    for (auto& buffer : bandBuffers)
        ensureSize (buffer, 2, numSamples);

    ensureSize (dryBuffer, 2, numSamples);

    if (gainRamp.size() < (size_t) numSamples)
        gainRamp.resize ((size_t) numSamples);

    oversampler.prepare (numSamples);

    for (auto& buffer : oversampledBuffers)
        ensureSize (buffer, 2, Oversampler::maxFactor * numSamples);

    dryDelay.prepare (Oversampler::latencyFor (Oversampler::maxFactor));
    switchStep = 1.0f / std::max (1.0f, (float) std::floor (0.005 * sampleRate));
    switchGain = 1.0f;

    dryDcBlocker.prepare (sampleRate);
    switchOversampling();
}

void MultibandEngine::reset() noexcept
{
    for (auto& band : bandChannels)
        band.reset();

    oversampler.reset();
    dryDelay.reset();
    bandActivity.fill (0.0f);
    bandPeak.fill (0.0f);
    dryDcBlocker.reset();
    crossover.reset();
    tone.reset();
    mixSmoother.setCurrentAndTargetValue (mixSmoother.getTargetValue());
    started = false;
}

void MultibandEngine::updateCrossover() noexcept
{
    crossover.setFrequencies (crossoverFrequency);
}

// The bands take the new rate with fresh memories; the filters and the dry delay start empty.
void MultibandEngine::switchOversampling() noexcept
{
    oversampler.setFactor (requestedFactor);
    const auto factor = oversampler.getFactor();

    for (auto& band : bandChannels)
        band.prepare (sampleRate * factor, factor);

    dryDelay.setDelay (Oversampler::latencyFor (factor));
    reset();
}

void MultibandEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (requestedFactor != oversampler.getFactor() && (bypassed || ! started || switchGain <= 0.0f))
        switchOversampling();

    if (bypassed)
        return;

    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    if (numChannels == 0 || numSamples == 0)
        return;

    if (! started)
    {
        mixSmoother.setCurrentAndTargetValue (mix);
        inputGainSmoother.current = decibelsToGain (inputGainDb);
        outputGainSmoother.current = decibelsToGain (outputGainDb);
        started = true;
    }

    if (isSilentWithQuietState (buffer, numChannels, numSamples))
    {
        passSilence (buffer, numChannels, numSamples);
        return;
    }

    prepareBuffers (numSamples);
    applyInputGain (buffer, numChannels, numSamples);

    for (auto& band : bandBuffers)
        ensureSize (band, numChannels, numSamples);

    crossover.split (buffer, bandBuffers, numChannels, numSamples);
    buildDryPath (numChannels, numSamples);
    processBands (numChannels, numSamples);
    sumBands (buffer, numChannels, numSamples);
    tone.process (buffer, numChannels, numSamples);
    applyMix (buffer, numChannels, numSamples);
    applyGain (outputGainSmoother, outputGainDb, buffer, numChannels, numSamples);
    applySwitchFade (buffer, numChannels, numSamples);
    clearNonFiniteState();
}

// Towards silence while a switch waits, back up once it is done; the switch itself happens at
// the start of the block after the fade reaches zero.
void MultibandEngine::applySwitchFade (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (! isSwitching())
        return;

    const auto step = requestedFactor != oversampler.getFactor() ? -switchStep : switchStep;
    auto* ramp = gainRamp.data();

    for (int i = 0; i < numSamples; ++i)
    {
        switchGain = std::clamp (switchGain + step, 0.0f, 1.0f);
        ramp[i] = switchGain;
    }

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), ramp, numSamples);
}

// Every curve maps 0 to 0, so with all memories at zero and no value gliding, every stage of a
// silent block computes zeros and leaves its memory as it was.
bool MultibandEngine::isSilentWithQuietState (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        if (! std::all_of (samples, samples + numSamples, [] (float sample) { return sample == 0.0f; }))
            return false;
    }

    bool bandsQuiet = true;

    for (size_t k = 0; k < bandChannels.size(); ++k)
        bandsQuiet = bandChannels[k].isQuiet (bands[k]) && bandsQuiet;

    const auto oversamplingQuiet = oversampler.getFactor() == 1 || (oversampler.hasZeroState() && dryDelay.hasZeroState());
    return bandsQuiet && ! mixSmoother.isSmoothing() && tone.isQuiet() && crossover.hasZeroState() && dryDcBlocker.hasZeroState()
        && oversamplingQuiet && ! isSwitching();
}

// The gains still glide towards their targets, as they would have over the block.
void MultibandEngine::passSilence (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    prepareBuffers (numSamples);
    inputGainSmoother.fillRamp (decibelsToGain (inputGainDb), gainRamp.data(), numSamples);
    outputGainSmoother.fillRamp (decibelsToGain (outputGainDb), gainRamp.data(), numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), numSamples);

    bandPeak.fill (0.0f);
    bandActivity.fill (0.0f);
}

// Only a block larger than any before allocates; the usual case changes nothing.
void MultibandEngine::prepareBuffers (int numSamples)
{
    if (gainRamp.size() < (size_t) numSamples)
        gainRamp.resize ((size_t) numSamples);

    if (dryBuffer.getNumSamples() < numSamples)
        ensureSize (dryBuffer, 2, numSamples);
}

// A non-finite sample (from upstream, or a gain overflow) enters as silence, so it cannot
// poison the filters and the feedback loops for good.
void MultibandEngine::applyInputGain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    applyGain (inputGainSmoother, inputGainDb, buffer, numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (auto* sample = buffer.getWritePointer (channel), *end = sample + numSamples; sample != end; ++sample)
            if (! std::isfinite (*sample))
                *sample = 0.0f;
}

void MultibandEngine::applyGain (OnePoleSmoother& smoother, float gainDb, juce::AudioBuffer<float>& buffer,
                                 int numChannels, int numSamples) noexcept
{
    auto* ramp = gainRamp.data();
    smoother.fillRamp (decibelsToGain (gainDb), ramp, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), ramp, numSamples);
}

void MultibandEngine::buildDryPath (int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* dry = dryBuffer.getWritePointer (channel);
        juce::FloatVectorOperations::copy (dry, bandBuffers[0].getReadPointer (channel), numSamples);

        for (size_t band = 1; band < bandBuffers.size(); ++band)
            juce::FloatVectorOperations::add (dry, bandBuffers[band].getReadPointer (channel), numSamples);

        dryDcBlocker.processInPlace (channel, dry, numSamples);
        dryDelay.process (channel, dry, numSamples);
    }
}

void MultibandEngine::processBands (int numChannels, int numSamples) noexcept
{
    bandPeak.fill (0.0f);

    if (oversampler.getFactor() > 1)
    {
        processOversampledBands (numChannels, numSamples);
    }
    else
    {
        std::array<float* const*, numBands> samples {};

        for (size_t k = 0; k < (size_t) numBands; ++k)
            samples[k] = bandBuffers[k].getArrayOfWritePointers();

        runBandLoops (samples, numChannels, numSamples);
    }

    silenceAndMeasureBands (numChannels, numSamples);
}

// In pieces short enough for the filters' buffers and for the bands' samples at the top rate to
// stay in the fastest cache between the filters and the band loop.
void MultibandEngine::processOversampledBands (int numChannels, int numSamples) noexcept
{
    Oversampler::LaneChannels host {}, oversampled {};

    for (size_t k = 0; k < (size_t) numBands; ++k)
    {
        host[k] = bandBuffers[k].getArrayOfWritePointers();
        oversampled[k] = oversampledBuffers[k].getArrayOfWritePointers();
    }

    const auto factor = oversampler.getFactor();
    const auto pieceLength = std::min (oversampler.getMaxHostBlock(), maxOversampledPiece / factor);

    for (int offset = 0; offset < numSamples; offset += pieceLength)
    {
        const auto length = std::min (pieceLength, numSamples - offset);
        oversampler.upsample (host, offset, oversampled, numChannels, length);
        runBandLoops (oversampled, numChannels, factor * length);
        oversampler.downsample (oversampled, host, offset, numChannels, length);
    }
}

void MultibandEngine::runBandLoops (std::array<float* const*, numBands>& samples, int numChannels, int numSamples) noexcept
{
    std::array<BandChannel*, numBands> channelsOfBand {};
    std::array<int, numBands> types {}, rampedSamples {};

    for (size_t k = 0; k < (size_t) numBands; ++k)
    {
        channelsOfBand[k] = &bandChannels[k];
        types[k] = bands[k].type;
        rampedSamples[k] = bandChannels[k].processRamp (bands[k], samples[k], numChannels, numSamples, bandPeak[k]);
    }

    // Usually no band glides (or all start together) and the four run side by side.
    if (std::all_of (rampedSamples.begin(), rampedSamples.end(), [&] (int count) { return count == rampedSamples[0]; }))
    {
        BandChannel::processSteady (channelsOfBand.data(), types.data(), samples.data(), bandPeak.data(), numBands,
                                    numChannels, rampedSamples[0], numSamples);
    }
    else
    {
        for (size_t k = 0; k < (size_t) numBands; ++k)
            BandChannel::processSteady (&channelsOfBand[k], &types[k], &samples[k], &bandPeak[k], 1,
                                        numChannels, rampedSamples[k], numSamples);
    }
}

void MultibandEngine::silenceAndMeasureBands (int numChannels, int numSamples) noexcept
{
    bool anySolo = false;

    for (const auto& band : bands)
        anySolo = anySolo || band.solo;

    for (size_t k = 0; k < bandBuffers.size(); ++k)
    {
        auto& buffer = bandBuffers[k];

        if (bands[k].mute || (anySolo && ! bands[k].solo))
        {
            buffer.clear();
            bandPeak[k] = 0.0f;
            bandActivity[k] = 0.0f;
        }
        else
        {
            bandActivity[k] = activityOf (buffer, numChannels, numSamples);
        }
    }
}

void MultibandEngine::sumBands (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* wet = buffer.getWritePointer (channel);
        juce::FloatVectorOperations::clear (wet, numSamples);

        for (const auto& band : bandBuffers)
            if (! band.hasBeenCleared())
                juce::FloatVectorOperations::add (wet, band.getReadPointer (channel), numSamples);
    }
}

void MultibandEngine::applyMix (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    auto* ramp = gainRamp.data();

    for (int i = 0; i < numSamples; ++i)
        ramp[i] = mixSmoother.getNextValue();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* wet = buffer.getWritePointer (channel);
        const auto* dry = dryBuffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
            wet[i] = (1.0f - ramp[i]) * dry[i] + ramp[i] * wet[i];
    }
}

// Only an input beyond the float range can still drive a state to infinity; clearing it lets
// the effect recover instead of playing silence or not-a-number for good.
void MultibandEngine::clearNonFiniteState() noexcept
{
    if (! crossover.hasFiniteState())
    {
        crossover.reset();
        oversampler.reset();
    }

    if (! dryDcBlocker.hasFiniteState())
        dryDcBlocker.reset();

    for (auto& band : bandChannels)
        band.clearNonFiniteState();
}
}
