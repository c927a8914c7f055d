#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Tarnwhelm
{
/** The effect as the preset operations see it: the tree they read, set and save, and the
    restore that checks a loaded tree as a host state restore does. */
class PresetTarget
{
public:
    virtual ~PresetTarget() = default;

    virtual juce::AudioProcessorValueTreeState& getParameterTree() = 0;

    /** Replaces the parameter tree with one read from XML: missing or unusable values keep the
        current ones, and the undo history is cleared. */
    virtual void restoreParameterTree (const juce::XmlElement& xml) = 0;
};
}
