#pragma once

#include "presets/FactoryPreset.h"

#include <vector>

namespace Tarnwhelm
{
/** The 58 factory presets in table order; a preset's menu item ID is its position from 1.
    Built once on first use from any thread. */
const std::vector<FactoryPreset>& getFactoryPresets();

/** The nine category names in menu order. */
const juce::StringArray& getPresetCategories();

/** The setting Init resets to. */
FactoryPreset createInitPreset();
}
