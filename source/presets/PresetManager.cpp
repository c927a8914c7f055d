#include "presets/PresetManager.h"

#include "processor/AutoGainSetting.h"
#include "processor/OversamplingSetting.h"
#include "shared/UntrustedText.h"

namespace Tarnwhelm
{
namespace
{
    const juce::String presetRootTag { "TarnwhelmPreset" };
    const juce::Identifier versionAttribute { "version" };
    const juce::String fileFormatVersion { "1.0" };
}

PresetManager::PresetManager (PresetTarget& effect)
    : target (effect), apvts (effect.getParameterTree())
{
}

std::unique_ptr<juce::XmlElement> PresetManager::createPresetXml()
{
    auto root = std::make_unique<juce::XmlElement> (presetRootTag);
    root->setAttribute (versionAttribute, fileFormatVersion);

    if (auto parametersElement = apvts.copyState().createXml())
    {
        // How the effect is computed and listened to belongs to the project, not to the sound a
        // preset keeps.
        parametersElement->removeAttribute (oversamplingProperty.toString());
        parametersElement->removeAttribute (autoGainProperty.toString());
        root->addChildElement (parametersElement.release());
    }

    return root;
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    const auto xml = readPresetXml (file);

    if (xml == nullptr || xml->getTagName() != presetRootTag)
        return false;

    const auto parametersType = apvts.state.getType().toString();

    for (auto* child : xml->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (parametersType))
        {
            // The host state restore already guards against missing, unknown and unusable values.
            target.restoreParameterTree (*child);
            break;
        }
    }

    return true;
}

bool PresetManager::savePresetFile (const juce::File& file)
{
    juce::MemoryOutputStream text;
    createPresetXml()->writeTo (text);

    juce::TemporaryFile temporary (file);
    return writeCompletely (temporary.getFile(), text.getMemoryBlock())
        && temporary.overwriteTargetFileWithTemporary();
}

// The stream's buffered flush ignores short writes (a full disk), so the written size is checked
// before the file may replace anything.
bool PresetManager::writeCompletely (const juce::File& target, const juce::MemoryBlock& data)
{
    {
        juce::FileOutputStream out (target);

        if (! out.openedOk() || ! out.write (data.getData(), data.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return target.getSize() == (juce::int64) data.getSize();
}

std::unique_ptr<juce::XmlElement> PresetManager::readPresetXml (const juce::File& file) const
{
    // Checked before reading, so a huge or foreign file never ends up in memory.
    if (! file.existsAsFile() || file.getSize() > maximumFileSize)
        return nullptr;

    return parseExternalXml (file.loadFileAsString());
}
}
