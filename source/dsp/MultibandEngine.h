#pragma once

#include "dsp/AutoGain.h"
#include "dsp/BandChannel.h"
#include "dsp/BandLayout.h"
#include "dsp/BandParameters.h"
#include "dsp/CrossoverNetwork.h"
#include "dsp/DcBlocker.h"
#include "dsp/InputHistory.h"
#include "dsp/InstructionSet.h"
#include "dsp/LinearFade.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/OutputStage.h"
#include "dsp/Oversampler.h"
#include "dsp/SampleDelay.h"
#include "dsp/SteadyBands.h"
#include "dsp/ToneSection.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace Tarnwhelm
{
/** The signal path: input gain, band split, four band channels, tone, mix and output gain. */
class MultibandEngine
{
public:
    static constexpr int numBands = CrossoverNetwork::numBands;

    void prepare (double newSampleRate, int blockSize);
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;
    void updateCrossover() noexcept;

    /** The vector instructions the kernels run (by default the widest this machine has). */
    void setInstructionSet (InstructionSet set) noexcept;

    void setToneValues (float tilt, float body, float air) noexcept  { tone.setValues (tilt, body, air); }

    /** The rate factor (1, 2, 4 or 8) the bands run at. While audio runs, the output fades out,
        the engine switches and fades back in; before the first block it switches at once. */
    void setOversampling (int factor) noexcept  { requestedFactor = factor; }
    int getOversampling() const noexcept        { return oversampler.getFactor(); }

    /** The delay the active oversampling adds, in host samples. */
    int getLatencyInSamples() const noexcept    { return dryDelay.getDelay(); }

    /** The loudness correction Auto Gain steers to, in dB (applied only while it is on). */
    double getAutoGainCorrectionDb() const noexcept  { return loudnessMatch.getCorrectionDb(); }

    /** True while a block leaves the engine exactly as it came in: bypassed, with no latency to
        keep and no oversampling switch fading. */
    bool passesInputUnchanged() const noexcept  { return bypassed && getLatencyInSamples() == 0 && ! isSwitching(); }

    std::array<float, BandLayout::numCrossovers> crossoverFrequency = BandLayout::defaultCrossovers;
    ToneSection tone;
    std::array<BandParameters, numBands> bands {};
    std::array<float, numBands> bandActivity {};
    std::array<float, numBands> bandPeak {};
    juce::SmoothedValue<float> mixSmoother { 1.0f };

    float inputGainDb = 0.0f;
    float outputGainDb = 0.0f;
    float mix = 1.0f;
    bool bypassed = false;
    // Match the output's loudness to the input's.
    bool autoGain = false;
    // Play only what the saturation adds to the sounding bands.
    bool delta = false;

private:
    /** A block the listener hears, or (not heard) one played only to fill the filters. */
    void processUnbypassed (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool heard) noexcept;
    void playDelayedInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void hearInputBeforeBlock (int numChannels) noexcept;
    void keepInputHistory (const float* const* channels, int numChannels, int numSamples) noexcept;
    int lookBackLength() const noexcept  { return 2 * getLatencyInSamples(); }
    bool canSwitchAtOnce() const noexcept;
    bool isSilentWithQuietState (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept;
    void passSilence (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void prepareBuffers (int numSamples);
    void applyInputGain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void fillOutputRamps (int numSamples) noexcept;
    OutputStage::Block outputBlock (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool composing) noexcept;
    void buildDryPath (int numChannels, int numSamples) noexcept;
    void buildSoundingDryPath (int numChannels, int numSamples) noexcept;
    void startListeningSwitches (const juce::AudioBuffer<float>& input, int numChannels, int numSamples) noexcept;
    bool isDeltaActive() const noexcept  { return deltaFade.isActive (delta); }
    bool isComposing() const noexcept    { return loudnessMatch.isActive() || isDeltaActive(); }
    void stepListeningSwitches (const juce::AudioBuffer<float>& mixed, int numChannels, int numSamples) noexcept;
    void composeHeardOutput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool withDelta) noexcept;
    void processBands (int numChannels, int numSamples) noexcept;
    bool canRunBandsAlongsideSplit() const noexcept;
    bool canRunOutputBehindBands() const noexcept;
    void splitAlongsideBands (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void processOversampledBands (int numChannels, int numSamples) noexcept;
    void runBandLoops (std::array<float* const*, numBands>& samples, int numChannels, int numSamples) noexcept;

    /** All bands side by side from sample start, their values holding still. */
    void runSteadyBands (float* const* const* samples, int numChannels, int start, int numSamples, LoopNeighbours neighbours) noexcept;
    void switchOversampling() noexcept;
    void applySwitchFade (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    bool isSwitching() const noexcept  { return requestedFactor != oversampler.getFactor() || ! switchFade.isFullyOn(); }
    bool isSounding (int band) const noexcept;
    void measureBands (const std::array<double, numBands>& sumsOfSquares, int numChannels, int numSamples) noexcept;
    void clearNonFiniteState() noexcept;

    /** Samples per channel and band at the top rate in one piece of a block. */
    static constexpr int maxOversampledPiece = 512;

    CrossoverNetwork crossover;
    std::array<juce::AudioBuffer<float>, numBands> bandBuffers;
    juce::AudioBuffer<float> dryBuffer;
    std::vector<float> gainRamp, mixRamp;
    /** The output stage's gain while the heard output is composed after it: it then leaves the
        normal mix as it is. */
    std::vector<float> unitRamp;
    std::vector<float> correctionRamp, deltaRamp;
    std::array<BandChannel, numBands> bandChannels;
    Oversampler oversampler;
    OutputStage outputStage;
    std::array<juce::AudioBuffer<float>, numBands> oversampledBuffers;
    SampleDelay dryDelay;
    InputHistory inputHistory;
    juce::AudioBuffer<float> lookBackBuffer;
    /** The last block went into the history. */
    bool historyKept = false;
    /** A bypassed block has played since the last unbypassed one. */
    bool bypassPlaying = false;
    int requestedFactor = 1;
    LinearFade switchFade { 1.0f };
    DcBlocker dryDcBlocker;
    /** The unprocessed sum of the bands that sound, for Delta, built like the dry path. */
    juce::AudioBuffer<float> soundingDryBuffer;
    /** The block as it arrived, for Auto Gain to measure with the output. */
    juce::AudioBuffer<float> arrivedInput;
    DcBlocker soundingDryDcBlocker;
    SampleDelay soundingDryDelay;
    LinearFade deltaFade;
    AutoGain loudnessMatch;
    OnePoleSmoother inputGainSmoother, outputGainSmoother;
    bool started = false;
    double sampleRate = 44100.0;
};
}
