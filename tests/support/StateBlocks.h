#pragma once

#include "processor/TarnwhelmProcessor.h"

namespace Tarnwhelm::Testing
{
/** The processor's host state block. */
inline juce::MemoryBlock saveState (TarnwhelmProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Restores a host state block made from XML text. */
inline void restoreStateXml (TarnwhelmProcessor& processor, const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** Counts what the processor tells the host about changes outside its parameters. */
struct HostDisplayWatcher : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        nonParameterStateChanges += details.nonParameterStateChanged ? 1 : 0;
        latencyChanges += details.latencyChanged ? 1 : 0;
    }

    int nonParameterStateChanges = 0;
    int latencyChanges = 0;
};
}
