#pragma once

#include "dsp/BandLayout.h"
#include "dsp/LevelMath.h"
#include "dsp/MultibandEngine.h"
#include "dsp/SpectrumAnalyser.h"
#include "presets/PresetTarget.h"
#include "processor/MessageThreadHold.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace Tarnwhelm
{
/** The effect as a host sees it: parameters, state, the per-block pipeline and the values
    published for the editor. */
class TarnwhelmProcessor : public juce::AudioProcessor,
                           public juce::AudioProcessorValueTreeState::Listener,
                           public juce::ValueTree::Listener,
                           public PresetTarget,
                           private juce::Timer
{
public:
    TarnwhelmProcessor();
    ~TarnwhelmProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** The host's own bypass (VST3's bypass parameter, LV2's enabled port): the same as the
        effect's Bypass switch, latency and all. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Restores a host state block; false (and nothing changed) when the block is not one. */
    bool restoreState (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Applies the solo rule for a solo switched on since the last call; the message thread
        calls it on a timer, and a tool without a message loop may call it directly. */
    void applyPendingSolo();

    /** Leaves at most one band soloed: bandToKeep, or the lowest soloed band when it is
        outside 0 to 3. */
    void enforceExclusiveSolo (int bandToKeep, bool asUndoTransaction);

    juce::AudioProcessorValueTreeState& getParameterTree() override  { return parameters; }

    /** Also what a host state restore ends in. */
    void restoreParameterTree (const juce::XmlElement& xml) override;

    /** 1 (Off), 2, 4 or 8; any other value changes nothing. Not an undo step: the host only
        learns that the state changed, and the latency follows. */
    void setOversampling (int factor);
    int getOversampling() const noexcept  { return oversamplingFactor.load (std::memory_order_relaxed); }

    /** Keeps the output as loud as the input. Stored like the oversampling choice: not an undo
        step, the host only learns that the state changed. */
    void setAutoGain (bool on);
    bool isAutoGainOn() const noexcept  { return autoGainOn.load (std::memory_order_relaxed); }

    /** Plays only what the saturation adds. A monitoring switch: saved nowhere, off when the
        effect is created. */
    void setDelta (bool on) noexcept  { deltaOn.store (on, std::memory_order_relaxed); }
    bool isDeltaOn() const noexcept  { return deltaOn.load (std::memory_order_relaxed); }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

private:
    // First member, so it is destroyed last: see the destructor.
    MessageThreadHold messageThreadHold;

public:
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;

    std::array<std::atomic<float>, 2> inputLevelDb { -60.0f, -60.0f };
    std::array<std::atomic<float>, 2> outputLevelDb { -60.0f, -60.0f };
    std::array<std::atomic<float>, MultibandEngine::numBands> bandActivity {};
    std::array<std::atomic<float>, MultibandEngine::numBands> bandPeak {};
    std::atomic<float> outputPeak { 0.0f };

    SpectrumAnalyser analyser;

private:
    struct BandParameterValues
    {
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* type = nullptr;
        std::atomic<float>* output = nullptr;
        std::atomic<float>* feedback = nullptr;
        std::atomic<float>* solo = nullptr;
        std::atomic<float>* mute = nullptr;
    };

    struct ParameterValues
    {
        std::atomic<float>* inputGain = nullptr;
        std::atomic<float>* outputGain = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* bypass = nullptr;
        std::array<std::atomic<float>*, BandLayout::numCrossovers> crossovers {};
        std::atomic<float>* tilt = nullptr;
        std::atomic<float>* body = nullptr;
        std::atomic<float>* air = nullptr;
        std::array<BandParameterValues, MultibandEngine::numBands> bands {};
    };

    void process (juce::AudioBuffer<float>& buffer, bool bypassedByHost);
    void detectTransportJump();
    void applyDeclick (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
    void readParametersIntoEngine (bool bypassedByHost);
    void publishLevels (const juce::AudioBuffer<float>& buffer, int numOut, int numSamples,
                        const StereoLevels& inputLevels, int numInputLevels);
    bool isSoloOn (int band) const;
    void replaceParameterTree (const juce::XmlElement& xml, int oversamplingToKeep, bool autoGainToKeep);
    void takeOversamplingFromTree();
    void takeAutoGainFromTree();
    void tellHostStateChanged();
    void timerCallback() override;

    MultibandEngine engine;
    double currentSampleRate = 48000.0;
    ParameterValues values;

    // Built once: the listener compares against these on the audio thread, where building
    // a text would allocate.
    std::array<juce::String, MultibandEngine::numBands> soloParameterIds;
    // Handed from the audio thread to the message thread without a lock or a message.
    std::atomic<int> pendingSoloBand { -1 };
    std::atomic<int> oversamplingFactor { 1 };
    std::atomic<bool> autoGainOn { false };
    std::atomic<bool> deltaOn { false };
    bool replacingTree = false;

    // The host saves and restores state on its own thread, while a plug-in's own message thread
    // (Linux VST3 before the host lends its run loop) applies the solo rule: whatever touches
    // the parameter tree or the undo history from outside the tree's own lock holds this.
    juce::CriticalSection treeLock;

    juce::int64 lastTimeInSamples = -1;
    int declickLength = 0;
    int declickRemaining = 0;
    int declickPosition = 0;
    std::array<float, 2> declickStart {};
    std::array<float, 2> lastInputSample {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwhelmProcessor)
};
}
