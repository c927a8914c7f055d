#pragma once

#include "presets/UserPresetFiles.h"
#include "processor/TarnwhelmProcessor.h"

#include <map>

#include <unistd.h>

namespace Tarnwhelm::Testing
{
using ParameterSnapshot = std::map<juce::String, float>;

/** Every parameter's real-world value, by ID. */
inline ParameterSnapshot snapshotParameters (TarnwhelmProcessor& processor)
{
    ParameterSnapshot snapshot;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            snapshot[ranged->paramID] = processor.parameters.getRawParameterValue (ranged->paramID)->load();

    return snapshot;
}

/** The value a parameter ends up holding when set to this real-world value. */
inline float storedValue (TarnwhelmProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
}

/** A fresh folder standing in for the user's documents folder while it lives. Its name holds
    the process ID, so test programs running side by side never share or delete each other's. */
class TemporaryPresetsRoot
{
public:
    TemporaryPresetsRoot()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("tarnwhelm-presets-test-" + juce::String ((int) getpid()), {}, false))
    {
        root.createDirectory();
        setPresetsRootForTesting (root);
    }

    ~TemporaryPresetsRoot()
    {
        setPresetsRootForTesting ({});
        root.deleteRecursively();
    }

    const juce::File& getRoot() const noexcept { return root; }

    /** The presets folder under this root, created. */
    juce::File getPresetsFolder() const { return Tarnwhelm::getPresetsFolder(); }

    /** A file in the presets folder with the given content. */
    juce::File writePresetsFile (const juce::String& name, const juce::String& content = "x") const
    {
        const auto file = getPresetsFolder().getChildFile (name);
        file.replaceWithText (content);
        return file;
    }

private:
    juce::File root;

    JUCE_DECLARE_NON_COPYABLE (TemporaryPresetsRoot)
};
}
