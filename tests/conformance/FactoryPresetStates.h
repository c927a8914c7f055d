#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Tarnwhelm::Conformance
{
/** A factory preset as the effect saves it: the state block and the normalised parameter
    values it holds, in host order. */
struct FactoryPresetState
{
    juce::String name;
    juce::MemoryBlock block;
    std::vector<float> values;
};

/** Applies every factory preset to an in-process processor and saves its state each time. */
std::vector<FactoryPresetState> createFactoryPresetStates();

/** Wraps an effect state block the way JUCE's VST3 hosting stores a plug-in's state. */
juce::MemoryBlock wrapAsHostedVst3State (const juce::MemoryBlock& effectState);

/** The effect state block inside a hosted VST3 state (empty if there is none). */
juce::MemoryBlock unwrapHostedVst3State (const juce::MemoryBlock& hostedState);

/** The effect state block with its oversampling choice set to factor (empty if the block holds
    no state). */
juce::MemoryBlock withOversampling (const juce::MemoryBlock& effectState, int factor);
}
