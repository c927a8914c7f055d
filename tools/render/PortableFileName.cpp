/*
 * Rewrites a name character by character into a form usable as a single path component, then
 * patches a trailing dot or space and a reserved device stem, and never returns an empty string.
 */
#include "render/PortableFileName.h"

namespace Tarnwhelm
{
namespace
{
    bool isForbidden (juce::juce_wchar character)
    {
        return character < 32 || juce::String ("<>:\"/\\|?*").containsChar (character);
    }

    bool isReservedDeviceName (const juce::String& stem)
    {
        const auto upper = stem.toUpperCase();
        const auto isNumberedDevice = upper.length() == 4 && (upper.startsWith ("COM") || upper.startsWith ("LPT"))
                                      && upper.getLastCharacter() >= '1' && upper.getLastCharacter() <= '9';

        return isNumberedDevice || juce::StringArray { "CON", "PRN", "AUX", "NUL" }.contains (upper);
    }
}

juce::String makePortableFileName (const juce::String& name)
{
    juce::String portable;

    for (auto character = name.getCharPointer(); ! character.isEmpty(); ++character)
        portable << (isForbidden (*character) ? juce::juce_wchar ('_') : *character);

    if (portable.endsWithChar ('.') || portable.endsWithChar (' '))
        portable = portable.dropLastCharacters (1) + "_";

    const auto stem = portable.upToFirstOccurrenceOf (".", false, false);

    // The stem runs up to the first dot, so "con.txt" becomes "con_.txt" and "LPT1" becomes
    // "LPT1_". "COM0" and "CONSOLE" are left unchanged.
    if (isReservedDeviceName (stem))
        portable = stem + "_" + portable.substring (stem.length());

    return portable.isEmpty() ? juce::String ("_") : portable;
}
}
