#pragma once

#include "AudioThreadTally.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace Tarnwhelm::Conformance
{
/** A named value of a parameter (lv2:scalePoint). */
struct Lv2ScalePoint
{
    float value;
    juce::String label;
};

/** One parameter as the LV2 bundle describes it (patch:writable lv2:Parameter). */
struct Lv2Parameter
{
    juce::String uri;
    juce::String label;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    std::vector<Lv2ScalePoint> scalePoints;
    juce::String range; ///< the values' atom type (rdfs:range): a host sends and reads values of this type
    juce::String unit;  ///< units:unit, empty when none
};

/** A parameter change at a frame inside the next run call, sent as the parameter's atom type. */
struct Lv2ParameterChange
{
    int frame;
    int parameter;
    float value;
};

/** One property an effect stored through the LV2 state extension. Keys and types are kept as
    URIs, as a host writes them to a session, so the state can go to any other instance. */
struct Lv2StateProperty
{
    juce::String key;
    juce::String type;
    juce::MemoryBlock value;
    uint32_t flags = 0;

    bool operator== (const Lv2StateProperty& other) const
    {
        return key == other.key && type == other.type && value == other.value && flags == other.flags;
    }
};

using Lv2State = std::vector<Lv2StateProperty>;

/** Loads an LV2 bundle through lilv as an LV2 host does and runs one instance of its effect,
    sending parameter changes as patch:Set events on its control atom port. */
class Lv2Host
{
public:
    Lv2Host (const juce::File& bundle, double sampleRate, int maximumBlockSize);
    ~Lv2Host();

    bool isLoaded() const noexcept;
    juce::String getPluginUri() const;
    juce::String getName() const;

    int countPorts (const char* portClass, bool input) const;
    const std::vector<Lv2Parameter>& getParameters() const noexcept;
    float getReportedLatency() const noexcept;

    /** Asks the effect to store its state, as a host does when saving a session. */
    Lv2State saveState();

    /** Hands the state to the effect; returns its status (LV2_STATE_SUCCESS is 0). */
    int restoreState (const Lv2State& state);

    /** Saves the effect's state as a state folder through lilv, as hosts save presets and
        sessions (jalv loads one with -l); false when that fails. */
    bool saveStateFolder (const juce::File& folder);

    /** Runs numSamples frames of the stereo buffer in place, after the given changes. */
    void run (juce::AudioBuffer<float>& buffer, int numSamples, const std::vector<Lv2ParameterChange>& changes);

    /** Sets the port designated lv2:enabled, through which hosts bypass an effect; false when
        the effect has none. */
    bool setEnabled (bool shouldBeEnabled) noexcept;

    /** Makes the next run call start with a patch:Get, as hosts ask for every parameter's value. */
    void requestValues() noexcept;

    /** The last value the effect announced with patch:Set for each parameter (in the order of
        getParameters()) since the previous call; empty where it announced none or sent a value of
        another type than the parameter's range. */
    std::vector<std::optional<float>> takeAnnouncedValues();

    /** What the effect's run calls did on the audio thread so far. */
    const AudioThreadTally& getAudioThreadTally() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
}
