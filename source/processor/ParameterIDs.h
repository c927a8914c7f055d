/*
 * Gathers every parameter ID: fixed names for the global controls, and per-band IDs built from a
 * band index and a suffix. The layout, the processor and anything else that looks up a parameter
 * build their IDs from these functions, so one ID can't be spelled two ways. The per-band names
 * use zero-based indexes, and the crossover names use one-based ones.
 */
#pragma once

#include "dsp/BandLayout.h"
#include "dsp/SaturationCurves.h"

#include <juce_core/juce_core.h>

namespace Tarnwhelm
{
// The one place that knows the parameter IDs. Everything else refers to these names.
namespace ParameterIDs
{
    // Repeats the band count here so that loops over band parameters don't need BandLayout
    // directly.
    inline constexpr int numBands = BandLayout::numBands;

    // These strings are the IDs that saved states and presets record, so renaming one means older
    // states no longer restore that value.
    inline constexpr const char* inputGain  = "inputGain";
    inline constexpr const char* outputGain = "outputGain";
    inline constexpr const char* mix        = "mix";
    inline constexpr const char* bypass     = "bypass";
    inline constexpr const char* crossover1 = "crossover1";
    inline constexpr const char* crossover2 = "crossover2";
    inline constexpr const char* crossover3 = "crossover3";
    inline constexpr const char* tilt       = "tilt";
    inline constexpr const char* body       = "body";
    inline constexpr const char* air        = "air";

    // Added after "band" and the index; bandParameter (0, driveSuffix) gives "band0_drive".
    inline constexpr const char* driveSuffix    = "_drive";
    inline constexpr const char* typeSuffix     = "_type";
    inline constexpr const char* outputSuffix   = "_output";
    inline constexpr const char* feedbackSuffix = "_feedback";
    inline constexpr const char* soloSuffix     = "_solo";
    inline constexpr const char* muteSuffix     = "_mute";

    /** "band" + zero-based band index + suffix, e.g. band2_drive. */
    inline juce::String bandParameter (int band, const char* suffix)  { return "band" + juce::String (band) + suffix; }

    // Each wrapper fixes one suffix; bandMute (3), for example, gives "band3_mute".
    inline juce::String bandDrive    (int band) { return bandParameter (band, driveSuffix); }
    inline juce::String bandType     (int band) { return bandParameter (band, typeSuffix); }
    inline juce::String bandOutput   (int band) { return bandParameter (band, outputSuffix); }
    inline juce::String bandFeedback (int band) { return bandParameter (band, feedbackSuffix); }
    inline juce::String bandSolo     (int band) { return bandParameter (band, soloSuffix); }
    inline juce::String bandMute     (int band) { return bandParameter (band, muteSuffix); }

    // Turns a zero-based index into the one-based name: crossover (0) is "crossover1", which
    // matches the constant above.
    inline juce::String crossover (int index) { return "crossover" + juce::String (index + 1); }
}

/** The choice names of a band's type parameter, in `SaturationType` order. */
inline juce::StringArray saturationTypeNames()
{
    // Builds the list from the curve table's name array and its size, so the choice indexes follow
    // the table's order.
    return juce::StringArray (SaturationCurveTable::names.data(), SaturationCurveTable::size);
}
}
