#pragma once

#include "dsp/BandLayout.h"
#include "presets/PresetBand.h"

#include <juce_core/juce_core.h>

#include <array>

namespace Tarnwhelm
{
/** A complete setting of the plug-in in real-world units. Bypass, solo and mute are not part
    of it: applying a preset always switches them off. The defaults are the Init setting. */
struct FactoryPreset
{
    juce::String name;
    juce::String category;
    float inputGain = 0.0f;
    float outputGain = 0.0f;
    float mix = 1.0f;
    float crossover1 = 200.0f;
    float crossover2 = 1000.0f;
    float crossover3 = 5000.0f;
    std::array<PresetBand, BandLayout::numBands> bands {};
    float tilt = 0.0f;
    float body = 0.5f;
    float air = 0.5f;
    juce::String description;
};
}
