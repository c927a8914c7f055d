/*
 * Scans the bundle once in the constructor and keeps its description only when exactly one effect
 * is found. createInstance makes instances from that description, enabling every bus and preparing
 * each one before returning it; on failure it leaves the reason in error.
 */
#include "Vst3Host.h"

namespace Tarnwhelm::Conformance
{
Vst3Host::Vst3Host (const juce::File& bundle)
{
    auto format = std::make_unique<juce::VST3PluginFormat>();
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, bundle.getFullPathName());
    // The manager takes ownership of the format here, before the count check, so instances can be
    // created from it later.
    formatManager.addFormat (format.release());

    if (found.size() != 1)
    {
        error = juce::String (found.size()) + " effects found in " + bundle.getFullPathName();
        return;
    }

    description = *found[0];
    loaded = true;
}

std::unique_ptr<juce::AudioPluginInstance> Vst3Host::createInstance (double sampleRate, int blockSize)
{
    auto instance = formatManager.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}
}
