#include "presets/UserPresetFiles.h"

namespace Tarnwhelm
{
namespace
{
    juce::File& presetsRootOverride()
    {
        static juce::File root;
        return root;
    }

    juce::File getPresetsRoot()
    {
        const auto& root = presetsRootOverride();
        return root != juce::File() ? root
                                    : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    // The platform's file-name order on Windows: full paths, case ignored.
    struct PathOrderIgnoringCase
    {
        static int compareElements (const juce::File& first, const juce::File& second)
        {
            return first.getFullPathName().compareIgnoreCase (second.getFullPathName());
        }
    };
}

juce::File getPresetsFolder()
{
    const auto folder = getPresetsRoot().getChildFile ("Tarnwhelm").getChildFile ("Presets");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

void setPresetsRootForTesting (const juce::File& root)
{
    presetsRootOverride() = root;
}

juce::Array<juce::File> findUserPresetFiles (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};

    // Hidden files are listed too: the ignoreHiddenFiles flag is deliberately left out.
    auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetFileExtension);
    PathOrderIgnoringCase order;
    files.sort (order, true);
    return files;
}

juce::String getPresetDisplayName (const juce::File& file)
{
    // Unlike File::getFileNameWithoutExtension, a leading dot starts the extension too, so a
    // file named just ".tarnwhelm" has no name and gets no menu item.
    const auto fileName = file.getFileName();
    const auto lastDot = fileName.lastIndexOfChar ('.');
    return lastDot >= 0 ? fileName.substring (0, lastDot) : fileName;
}

juce::File withPresetFileExtension (const juce::File& chosenFile)
{
    return chosenFile.withFileExtension (presetFileExtension);
}
}
