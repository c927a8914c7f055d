/*
 * Builds one strip per band, gives each a level source bound to its own band index, forwards every
 * strip's hover messages to onStatusMessage, and lays the strips out side by side.
 */
#include "gui/BandControlsComponent.h"

namespace Tarnwhelm
{
BandControlsComponent::BandControlsComponent (juce::AudioProcessorValueTreeState& parameters, std::function<float (int)> bandLevel)
{
    for (int band = 0; band < numBands; ++band)
    {
        // An empty bandLevel gives every meter a constant zero.
        auto levelSource = [bandLevel, band] { return bandLevel ? bandLevel (band) : 0.0f; };
        auto& strip = strips[(size_t) band];
        strip = std::make_unique<BandStripComponent> (parameters, band, std::move (levelSource));
        strip->onStatusMessage = [this] (const juce::String& text)
        {
            if (onStatusMessage)
                onStatusMessage (text);
        };
        addAndMakeVisible (*strip);
    }
}

void BandControlsComponent::resized()
{
    // Four equal shares of what the gaps leave, rounded down at each boundary.
    const auto shared = juce::jmax (0, getWidth() - (numBands - 1) * stripGap);
    // Example: width 600 leaves 558 after the three 14-px gaps; the boundaries fall at 0, 139,
    // 279, 418 and 558, so the strips are 139, 140, 139 and 140 px wide.
    const auto boundary = [shared] (int i) { return i * shared / numBands; };

    for (int i = 0; i < numBands; ++i)
        strips[(size_t) i]->setBounds (stripGap * i + boundary (i), 0, boundary (i + 1) - boundary (i), getHeight());
}
}
