#pragma once

#include "presets/PresetItemIds.h"

#include <juce_core/juce_core.h>

namespace Tarnwhelm
{
/** What the preset selector shows: an item (its ID and text), a free-text name with no item
    selected, or nothing. */
struct PresetSelection
{
    int id = PresetItemIds::none;
    juce::String text;

    bool isItem() const noexcept     { return id != PresetItemIds::none; }
    bool isFreeText() const noexcept { return ! isItem() && text.isNotEmpty(); }
    bool isEmpty() const noexcept    { return ! isItem() && text.isEmpty(); }
};
}
