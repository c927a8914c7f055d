/*
 * Produces reference states for the factory presets from an in-process processor, and converts
 * effect state blocks to and from the XML wrapper that JUCE's VST3 hosting stores.
 */
#include "FactoryPresetStates.h"

#include "presets/ApplyPreset.h"
#include "presets/FactoryPresets.h"
#include "processor/OversamplingSetting.h"
#include "processor/TarnwhelmProcessor.h"

namespace Tarnwhelm::Conformance
{
namespace
{
const juce::String hostedStateTag ("VST3PluginState");
const juce::String componentTag ("IComponent");
}

std::vector<FactoryPresetState> createFactoryPresetStates()
{
    TarnwhelmProcessor processor;
    std::vector<FactoryPresetState> states;

    for (const auto& preset : getFactoryPresets())
    {
        applyPreset (processor.parameters, preset);
        FactoryPresetState state { preset.name, {}, {} };
        // State and parameter values are read right after each preset is applied, with the values
        // in the order getParameters returns them.
        processor.getStateInformation (state.block);

        for (auto* parameter : processor.getParameters())
            state.values.push_back (parameter->getValue());

        states.push_back (std::move (state));
    }

    return states;
}

juce::MemoryBlock wrapAsHostedVst3State (const juce::MemoryBlock& effectState)
{
    juce::XmlElement hosted (hostedStateTag);
    // The effect's bytes go in as base64 text under the component child, which
    // unwrapHostedVst3State reads back.
    hosted.createNewChildElement (componentTag)->addTextElement (effectState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (hosted, block);
    return block;
}

juce::MemoryBlock unwrapHostedVst3State (const juce::MemoryBlock& hostedState)
{
    juce::MemoryBlock effectState;

    // Unreadable XML or a missing component child leaves the result empty.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostedState.getData(), (int) hostedState.getSize()))
        if (const auto* component = xml->getChildByName (componentTag))
            effectState.fromBase64Encoding (component->getAllSubText());

    return effectState;
}

juce::MemoryBlock withOversampling (const juce::MemoryBlock& effectState, int factor)
{
    juce::MemoryBlock changed;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (effectState.getData(), (int) effectState.getSize()))
    {
        // Only the root element's oversampling attribute changes; the rest of the state is written
        // back as it was read.
        xml->setAttribute (oversamplingProperty.toString(), factor);
        juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    }

    return changed;
}
}
