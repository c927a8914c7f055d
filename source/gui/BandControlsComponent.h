#pragma once

#include "dsp/BandLayout.h"
#include "gui/BandStripComponent.h"

#include <array>
#include <functional>
#include <memory>

namespace Tarnwhelm
{
/** The row of the four band strips, LOW to HIGH, with 14-px gaps. */
class BandControlsComponent : public juce::Component
{
public:
    static constexpr int numBands = BandLayout::numBands;
    static constexpr int stripGap = 14;

    /** bandLevel gives band i's activity (0..1) for its strip's meter. */
    BandControlsComponent (juce::AudioProcessorValueTreeState&, std::function<float (int)> bandLevel);

    void resized() override;

    /** Hover hint to the editor's footer, from any strip. */
    std::function<void (const juce::String&)> onStatusMessage;

    BandStripComponent& getStrip (int band)  { return *strips[(size_t) band]; }

private:
    std::array<std::unique_ptr<BandStripComponent>, numBands> strips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandControlsComponent)
};
}
