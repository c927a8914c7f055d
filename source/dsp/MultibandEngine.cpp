#include "dsp/MultibandEngine.h"

#include "dsp/LevelMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Tarnwhelm
{
namespace
{
    // Keeps the buffer's memory when it is already large enough; allocates only for a larger block.
    void ensureSize (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        buffer.setSize (numChannels, numSamples, false, false, true);
    }

    float activityOf (double sumOfSquares, int numChannels, int numSamples) noexcept
    {
        if (numChannels < 1 || numSamples < 1)
            return 0.0f;

        const auto rms = (float) std::sqrt (sumOfSquares / (double) (numChannels * numSamples));
        return std::sqrt (std::min (std::max (6.0f * rms, 0.0f), 1.0f));
    }

    void blockDc (DcBlocker& blocker, juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
    {
        if (numChannels == 2)
            blocker.processStereoInPlace (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
        else
            blocker.processInPlace (0, buffer.getWritePointer (0), numSamples);
    }

    // Adds the sources sample by sample in their order, the first one to start.
    template <size_t numSources>
    void sumSources (float* destination, const std::array<const float*, numSources>& sources, float start, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            auto sum = start + sources[0][i];

            for (size_t k = 1; k < numSources; ++k)
                sum += sources[k][i];

            destination[i] = sum;
        }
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
    const auto maxLookBack = 2 * Oversampler::latencyFor (Oversampler::maxFactor);
    // The look-back after a bypass runs as a block of its own, which may be longer than the host's.
    const auto bufferLength = std::max (numSamples, maxLookBack);

    for (auto& buffer : bandBuffers)
        ensureSize (buffer, 2, bufferLength);

    ensureSize (dryBuffer, 2, bufferLength);
    ensureSize (soundingDryBuffer, 2, bufferLength);
    ensureSize (arrivedInput, 2, bufferLength);
    ensureSize (lookBackBuffer, 2, maxLookBack);
    prepareBuffers (bufferLength);

    oversampler.prepare (numSamples);

    for (auto& buffer : oversampledBuffers)
        ensureSize (buffer, 2, Oversampler::maxFactor * numSamples);

    dryDelay.prepare (Oversampler::latencyFor (Oversampler::maxFactor));
    soundingDryDelay.prepare (Oversampler::latencyFor (Oversampler::maxFactor));
    inputHistory.prepare (maxLookBack);
    historyKept = false;
    bypassPlaying = false;
    const auto switchLength = (int) std::floor (0.005 * sampleRate);
    switchFade.setLength (switchLength);
    switchFade.jumpTo (true);
    deltaFade.setLength (switchLength);
    deltaFade.jumpTo (false);
    loudnessMatch.prepare (sampleRate);

    dryDcBlocker.prepare (sampleRate);
    soundingDryDcBlocker.prepare (sampleRate);
    switchOversampling();
}

void MultibandEngine::reset() noexcept
{
    for (auto& band : bandChannels)
        band.reset();

    oversampler.reset();
    dryDelay.reset();
    soundingDryDelay.reset();
    bandActivity.fill (0.0f);
    bandPeak.fill (0.0f);
    dryDcBlocker.reset();
    soundingDryDcBlocker.reset();
    crossover.reset();
    tone.reset();
    mixSmoother.setCurrentAndTargetValue (mixSmoother.getTargetValue());
    started = false;
}

void MultibandEngine::updateCrossover() noexcept
{
    crossover.setFrequencies (crossoverFrequency);
}

void MultibandEngine::setInstructionSet (InstructionSet set) noexcept
{
    crossover.setInstructionSet (set);
    oversampler.setInstructionSet (set);
    outputStage.setInstructionSet (set);
    loudnessMatch.setInstructionSet (set);

    for (auto& band : bandChannels)
        band.setInstructionSet (set);
}

// The bands take the new rate with fresh memories; the filters and the dry delay start empty.
void MultibandEngine::switchOversampling() noexcept
{
    oversampler.setFactor (requestedFactor);
    const auto factor = oversampler.getFactor();

    for (auto& band : bandChannels)
        band.prepare (sampleRate * factor, factor);

    dryDelay.setDelay (Oversampler::latencyFor (factor));
    soundingDryDelay.setDelay (Oversampler::latencyFor (factor));
    reset();
}

void MultibandEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (requestedFactor != oversampler.getFactor() && canSwitchAtOnce())
        switchOversampling();

    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    if (numChannels == 0 || numSamples == 0)
        return;

    if (bypassed)
    {
        playDelayedInput (buffer, numChannels, numSamples);
        return;
    }

    if (std::exchange (bypassPlaying, false))
        hearInputBeforeBlock (numChannels);

    startListeningSwitches (buffer, numChannels, numSamples);
    keepInputHistory (buffer.getArrayOfReadPointers(), numChannels, numSamples);
    processUnbypassed (buffer, numChannels, numSamples, true);
}

// While bypassed neither switch moves and Auto Gain measures nothing, so its correction holds.
// Delta's own dry path starts from the dry path's memories, which are its own whenever every
// band sounds.
void MultibandEngine::startListeningSwitches (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept
{
    loudnessMatch.setEnabled (autoGain);

    // Kept for the meters, which measure it with the output once the block is done.
    if (loudnessMatch.isActive())
    {
        if (arrivedInput.getNumSamples() < numSamples)
            ensureSize (arrivedInput, 2, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            arrivedInput.copyFrom (channel, 0, input, channel, 0, numSamples);
    }

    if (delta && deltaFade.isFullyOff())
    {
        soundingDryDcBlocker = dryDcBlocker;
        soundingDryDelay = dryDelay;
    }

    // Before anything has sounded there is nothing to glide from, as with the oversampling switch.
    if (! started)
        deltaFade.jumpTo (delta);
}

// Only a delay or a look-back reads the history, and at the host rate there is neither: it is
// kept from the moment a switch to oversampling begins, whose fade-out fills it before the new
// delay reads it. Anything older than that reads as silence, never as stale input.
void MultibandEngine::keepInputHistory (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto needed = getLatencyInSamples() > 0 || isSwitching();

    if (needed && ! historyKept)
        inputHistory.clear();

    historyKept = needed;

    if (needed)
        inputHistory.write (channels, numChannels, numSamples);
}

// Nothing sounds yet that a switch could cut: no block since the last reset, or a fade at zero.
bool MultibandEngine::canSwitchAtOnce() const noexcept
{
    return switchFade.isFullyOff() || (bypassed ? ! bypassPlaying : ! started);
}

// The host delays every other track by the latency it was told of, so a bypassed block keeps it:
// the input comes out that much later, from the history every block feeds.
void MultibandEngine::playDelayedInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const auto delay = getLatencyInSamples();

    for (int offset = 0; offset < numSamples; offset += inputHistory.getMaxBlock())
    {
        const auto length = std::min (inputHistory.getMaxBlock(), numSamples - offset);
        std::array<float*, 2> piece {};

        for (int channel = 0; channel < numChannels; ++channel)
            piece[(size_t) channel] = buffer.getWritePointer (channel, offset);

        keepInputHistory (piece.data(), numChannels, length);

        if (delay > 0)
            for (int channel = 0; channel < numChannels; ++channel)
                inputHistory.read (channel, length + delay, piece[(size_t) channel], length);
    }

    prepareBuffers (numSamples);
    applySwitchFade (buffer, numChannels, numSamples);
    bypassPlaying = true;
}

// The first block after a bypass starts from reset filters. The engine first hears the input of
// the last two latencies, which fills the oversampling filters, so the output does not begin
// with their delay's worth of silence; what it plays for that input is dropped.
void MultibandEngine::hearInputBeforeBlock (int numChannels) noexcept
{
    const auto length = lookBackLength();

    // A switch to oversampling that comes with the end of the bypass finds no history to hear.
    if (length == 0 || ! historyKept)
        return;

    for (int channel = 0; channel < numChannels; ++channel)
        inputHistory.read (channel, length, lookBackBuffer.getWritePointer (channel), length);

    juce::AudioBuffer<float> lookBack (lookBackBuffer.getArrayOfWritePointers(), numChannels, length);
    processUnbypassed (lookBack, numChannels, length, false);
}

void MultibandEngine::processUnbypassed (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool heard) noexcept
{
    if (! started)
    {
        mixSmoother.setCurrentAndTargetValue (mix);
        inputGainSmoother.current = decibelsToGain (inputGainDb);
        outputGainSmoother.current = decibelsToGain (outputGainDb);
        started = true;
    }

    // The one place the bands read their values in a block; what follows only asks them.
    for (size_t k = 0; k < bandChannels.size(); ++k)
        bandChannels[k].takeValues (bands[k]);

    if (isSilentWithQuietState (buffer, numChannels, numSamples))
    {
        passSilence (buffer, numChannels, numSamples);

        if (heard && isComposing())
            stepListeningSwitches (buffer, numChannels, numSamples);

        return;
    }

    prepareBuffers (numSamples);
    applyInputGain (buffer, numChannels, numSamples);
    fillOutputRamps (numSamples);

    for (auto& band : bandBuffers)
        ensureSize (band, numChannels, numSamples);

    bandPeak.fill (0.0f);
    const auto composing = heard && isComposing();
    // The delta's fade may end inside the block; the block still has it.
    const auto withDelta = isDeltaActive();
    outputStage.start (outputBlock (buffer, numChannels, numSamples, composing), tone);

    if (canRunBandsAlongsideSplit())
    {
        splitAlongsideBands (buffer, numChannels, numSamples);
    }
    else
    {
        crossover.split (buffer, bandBuffers, numChannels, numSamples);
        buildDryPath (numChannels, numSamples);
        processBands (numChannels, numSamples);
    }

    for (int channel = 0; channel < numChannels; ++channel)
        dryDelay.process (channel, dryBuffer.getWritePointer (channel), numSamples);

    if (withDelta)
        for (int channel = 0; channel < numChannels; ++channel)
            soundingDryDelay.process (channel, soundingDryBuffer.getWritePointer (channel), numSamples);

    measureBands (outputStage.finish(), numChannels, numSamples);

    if (composing)
    {
        stepListeningSwitches (buffer, numChannels, numSamples);
        composeHeardOutput (buffer, numChannels, numSamples, withDelta);
    }

    applySwitchFade (buffer, numChannels, numSamples);
    clearNonFiniteState();
}

// Towards silence while a switch waits, back up once it is done; the switch itself happens at
// the start of the block after the fade reaches zero.
void MultibandEngine::applySwitchFade (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (! isSwitching())
        return;

    auto* ramp = gainRamp.data();
    switchFade.fillRamp (requestedFactor == oversampler.getFactor(), ramp, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), ramp, numSamples);
}

// Every curve maps 0 to 0, so with all memories at zero and no value gliding, every stage of a
// silent block computes zeros and leaves its memory as it was.
bool MultibandEngine::isSilentWithQuietState (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (! isSilent (buffer.getReadPointer (channel), numSamples))
            return false;
    }

    bool bandsQuiet = true;

    for (size_t k = 0; k < bandChannels.size(); ++k)
        bandsQuiet = bandChannels[k].isQuiet() && bandsQuiet;

    const auto oversamplingQuiet = oversampler.getFactor() == 1 || (oversampler.hasZeroState() && dryDelay.hasZeroState());
    const auto deltaQuiet = ! isDeltaActive() || (soundingDryDcBlocker.hasZeroState() && soundingDryDelay.hasZeroState());
    return bandsQuiet && ! mixSmoother.isSmoothing() && tone.isQuiet() && crossover.hasZeroState() && dryDcBlocker.hasZeroState()
        && oversamplingQuiet && deltaQuiet && ! isSwitching();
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

    if (mixRamp.size() < (size_t) numSamples)
        mixRamp.resize ((size_t) numSamples);

    if (unitRamp.size() < (size_t) numSamples)
    {
        unitRamp.resize ((size_t) numSamples, 1.0f);
        correctionRamp.resize ((size_t) numSamples);
        deltaRamp.resize ((size_t) numSamples);
    }

    if (dryBuffer.getNumSamples() < numSamples)
        ensureSize (dryBuffer, 2, numSamples);

    if (soundingDryBuffer.getNumSamples() < numSamples)
        ensureSize (soundingDryBuffer, 2, numSamples);
}

// A non-finite sample (from upstream, or a gain overflow) enters as silence, so it cannot
// poison the filters and the feedback loops for good.
void MultibandEngine::applyInputGain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    auto* ramp = gainRamp.data();
    inputGainSmoother.fillRamp (decibelsToGain (inputGainDb), ramp, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto gained = samples[i] * ramp[i];
            samples[i] = std::abs (gained) <= std::numeric_limits<float>::max() ? gained : 0.0f;
        }
    }
}

// The mix and the output gain of every sample, for the output stage; the gains take the place of
// the input gain's, which the block has had by now.
void MultibandEngine::fillOutputRamps (int numSamples) noexcept
{
    auto* mixValues = mixRamp.data();

    if (mixSmoother.isSmoothing())
        for (int i = 0; i < numSamples; ++i)
            mixValues[i] = mixSmoother.getNextValue();
    else
        std::fill (mixValues, mixValues + numSamples, mixSmoother.getTargetValue());

    outputGainSmoother.fillRamp (decibelsToGain (outputGainDb), gainRamp.data(), numSamples);
}

// Muted bands, and with any band soloed the others, are left out of the wet sum.
OutputStage::Block MultibandEngine::outputBlock (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool composing) noexcept
{
    OutputStage::Block block;

    for (size_t k = 0; k < (size_t) numBands; ++k)
    {
        block.bands[k] = bandBuffers[k].getArrayOfReadPointers();
        block.sounding[k] = isSounding ((int) k);
    }

    block.dry = dryBuffer.getArrayOfReadPointers();
    block.mix = mixRamp.data();
    block.gain = composing ? unitRamp.data() : gainRamp.data();
    block.output = buffer.getArrayOfWritePointers();
    block.numChannels = numChannels;
    block.numSamples = numSamples;
    return block;
}

void MultibandEngine::buildDryPath (int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        std::array<const float*, numBands> sources {};

        for (size_t k = 0; k < (size_t) numBands; ++k)
            sources[k] = bandBuffers[k].getReadPointer (channel);

        // Negative zero adds nothing, not even to a negative zero: the first band is as if copied.
        sumSources (dryBuffer.getWritePointer (channel), sources, -0.0f, numSamples);
    }

    blockDc (dryDcBlocker, dryBuffer, numChannels, numSamples);

    if (isDeltaActive())
        buildSoundingDryPath (numChannels, numSamples);
}

// Muted bands, and with any band soloed the others, add nothing, as in the wet sum.
void MultibandEngine::buildSoundingDryPath (int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* sum = soundingDryBuffer.getWritePointer (channel);
        juce::FloatVectorOperations::clear (sum, numSamples);

        for (int k = 0; k < numBands; ++k)
            if (isSounding (k))
                juce::FloatVectorOperations::add (sum, bandBuffers[(size_t) k].getReadPointer (channel), numSamples);
    }

    blockDc (soundingDryDcBlocker, soundingDryBuffer, numChannels, numSamples);
}

// Auto Gain reads the normal mix the output stage has left in the block; both switches take
// their next steps.
void MultibandEngine::stepListeningSwitches (const juce::AudioBuffer<float>& mixed, int numChannels, int numSamples) noexcept
{
    if (loudnessMatch.isActive())
    {
        loudnessMatch.measure (arrivedInput.getArrayOfReadPointers(), mixed.getArrayOfReadPointers(), numChannels, numSamples);
        loudnessMatch.fillCorrectionRamp (correctionRamp.data(), numSamples);
    }
    else
    {
        std::fill (correctionRamp.begin(), correctionRamp.begin() + numSamples, 1.0f);
    }

    deltaFade.fillRamp (delta, deltaRamp.data(), numSamples);
}

// The block holds the normal mix. Delta is that mix less the mix it would be with every sounding
// band unprocessed: mix x (wet - sounding dry). The heard output crossfades the corrected normal
// mix with it, then takes the output gain.
void MultibandEngine::composeHeardOutput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool withDelta) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* output = buffer.getWritePointer (channel);
        const auto* dry = dryBuffer.getReadPointer (channel);
        const auto* soundingDry = soundingDryBuffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto normal = output[i];
            const auto deltaSample = withDelta ? normal - mixSignals (dry[i], soundingDry[i], mixRamp[(size_t) i]) : 0.0f;
            output[i] = mixOutput (normal * correctionRamp[(size_t) i], deltaSample, deltaRamp[(size_t) i], gainRamp[(size_t) i]);
        }
    }
}

void MultibandEngine::processBands (int numChannels, int numSamples) noexcept
{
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
}

// At the host rate, with every band's values holding still and a feedback loop to run, the
// split runs inside the loops, a few samples ahead of them: the loops' long chains of dependent
// steps leave the processor room for the split's, which would otherwise run on their own. The
// same goes for the output stage behind them, whose chain is tone's.
bool MultibandEngine::canRunBandsAlongsideSplit() const noexcept
{
    // Delta's dry path needs the unprocessed bands, which the loops overwrite as the split goes.
    if (oversampler.getFactor() != 1 || isDeltaActive())
        return false;

    bool holdStill = true, anyLoop = false;

    for (size_t k = 0; k < bandChannels.size(); ++k)
    {
        holdStill = bandChannels[k].holdsStill() && holdStill;
        anyLoop = anyLoop || bandChannels[k].steadyFeedbackAmount() != 0.0f;
    }

    return holdStill && anyLoop;
}

// With every band in a loop, the loops finish all bands as they go; with no dry delay, the dry
// path is final as the split writes it. The output stage can then take each group the loops finish.
bool MultibandEngine::canRunOutputBehindBands() const noexcept
{
    const auto inLoop = [] (const BandChannel& band) { return band.steadyFeedbackAmount() != 0.0f; };
    return dryDelay.getDelay() == 0 && std::all_of (bandChannels.begin(), bandChannels.end(), inLoop);
}

// The loops split the block a group ahead of them as they go, with the dry path, and hand each
// group they finish to the output stage when it can run behind them.
void MultibandEngine::splitAlongsideBands (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    auto split = crossover.startSplitAlongside (buffer, bandBuffers, dryBuffer, dryDcBlocker, numChannels, numSamples);
    std::array<float* const*, numBands> samples {};

    for (size_t k = 0; k < (size_t) numBands; ++k)
        samples[k] = bandBuffers[k].getArrayOfWritePointers();

    runSteadyBands (samples.data(), numChannels, 0, numSamples, { &split, canRunOutputBehindBands() ? &outputStage : nullptr });
    crossover.endSplitAlongside (numChannels);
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
    std::array<int, numBands> rampedSamples {};

    for (size_t k = 0; k < (size_t) numBands; ++k)
        rampedSamples[k] = bandChannels[k].processRamp (samples[k], numChannels, numSamples, bandPeak[k]);

    // Usually no band glides (or all start together) and the four run side by side.
    if (std::all_of (rampedSamples.begin(), rampedSamples.end(), [&] (int count) { return count == rampedSamples[0]; }))
    {
        runSteadyBands (samples.data(), numChannels, rampedSamples[0], numSamples, {});
    }
    else
    {
        for (size_t k = 0; k < (size_t) numBands; ++k)
        {
            auto* band = &bandChannels[k];
            SteadyBands::process (&band, &samples[k], &bandPeak[k], 1, numChannels, rampedSamples[k], numSamples);
        }
    }
}

void MultibandEngine::runSteadyBands (float* const* const* samples, int numChannels, int start, int numSamples,
                                      LoopNeighbours neighbours) noexcept
{
    std::array<BandChannel*, numBands> channelsOfBand {};

    for (size_t k = 0; k < (size_t) numBands; ++k)
        channelsOfBand[k] = &bandChannels[k];

    SteadyBands::process (channelsOfBand.data(), samples, bandPeak.data(), numBands, numChannels, start, numSamples,
                                neighbours);
}

bool MultibandEngine::isSounding (int band) const noexcept
{
    const auto anySolo = std::any_of (bands.begin(), bands.end(), [] (const BandParameters& b) { return b.solo; });
    const auto& parameters = bands[(size_t) band];
    return ! parameters.mute && (parameters.solo || ! anySolo);
}

void MultibandEngine::measureBands (const std::array<double, numBands>& sumsOfSquares, int numChannels, int numSamples) noexcept
{
    for (size_t k = 0; k < (size_t) numBands; ++k)
    {
        if (isSounding ((int) k))
        {
            bandActivity[k] = activityOf (sumsOfSquares[k], numChannels, numSamples);
        }
        else
        {
            bandActivity[k] = 0.0f;
            bandPeak[k] = 0.0f;
        }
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

    if (! soundingDryDcBlocker.hasFiniteState())
        soundingDryDcBlocker.reset();

    for (auto& band : bandChannels)
        band.clearNonFiniteState();
}
}
