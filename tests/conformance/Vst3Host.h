#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Tarnwhelm::Conformance
{
/** Loads a VST3 bundle through JUCE's VST3 hosting and creates instances of its effect. */
class Vst3Host
{
public:
    explicit Vst3Host (const juce::File& bundle);

    bool isLoaded() const noexcept  { return loaded; }
    const juce::PluginDescription& getDescription() const noexcept  { return description; }
    const juce::String& getError() const noexcept  { return error; }

    /** A new instance, prepared for the rate and block size; nullptr when creation failed. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize);

private:
    juce::AudioPluginFormatManager formatManager;
    juce::PluginDescription description;
    juce::String error;
    bool loaded = false;
};
}
