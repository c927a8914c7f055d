/*
 * Splits parameter text into value and unit at the first space, or just before a trailing percent
 * sign.
 */
#include "gui/ValueAndUnit.h"

namespace Tarnwhelm
{
ValueAndUnit ValueAndUnit::fromText (const juce::String& text)
{
    auto valueLength = text.indexOfChar (' ');

    if (valueLength < 0)
        valueLength = text.length() - (text.endsWithChar ('%') ? 1 : 0);

    return { text.substring (0, valueLength), text.substring (valueLength).trim() };
}
}
