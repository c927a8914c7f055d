#pragma once

#include "presets/PresetTarget.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Tarnwhelm
{
/** Reads and writes user preset files: the parameter tree wrapped in a "TarnwhelmPreset"
    root element with version "1.0". */
class PresetManager
{
public:
    /** Files larger than this are refused unread; a real preset is a few kilobytes. */
    static constexpr juce::int64 maximumFileSize = 1024 * 1024;

    explicit PresetManager (PresetTarget& effect);

    /** The preset file's element tree, from a fresh copy of the parameter tree. */
    std::unique_ptr<juce::XmlElement> createPresetXml();

    /** True when the file is a preset file; its "Parameters" child, if any, then replaces the
        parameter tree (clearing the undo history). On false nothing has changed. */
    bool loadPresetFile (const juce::File& file);

    /** Writes the preset file through a temporary file moved over the target, so a failed
        write leaves any earlier file whole. */
    bool savePresetFile (const juce::File& file);

private:
    std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file) const;
    static bool writeCompletely (const juce::File& target, const juce::MemoryBlock& data);

    PresetTarget& target;
    juce::AudioProcessorValueTreeState& apvts;
};
}
