#pragma once

#include "gui/HoverHints.h"
#include "gui/LabelledKnob.h"

#include <array>
#include <functional>

namespace Tarnwhelm
{
/** A titled section of three knobs in columns, each with its caption and value beside it,
    hover highlight and hover hints. The editor paints the panel behind it. */
class KnobSectionComponent : public juce::Component,
                             public juce::Slider::Listener
{
public:
    static constexpr int numKnobs = 3;

    ~KnobSectionComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void sliderValueChanged (juce::Slider*) override;

    /** Hover hint to the editor's footer. */
    std::function<void (const juce::String&)> onStatusMessage;

    /** The knobs in the order they were built. */
    LabelledKnob& getKnob (int index)  { return knobs[(size_t) index]; }

protected:
    struct KnobSetup
    {
        const char* parameterID;
        const char* caption;
        const char* hint;
        int column;
    };

    KnobSectionComponent (juce::AudioProcessorValueTreeState&, const juce::String& title,
                          const std::array<KnobSetup, numKnobs>&);

    /** Watches one more control for hover; its hint carries no drag suffix. */
    void watchControl (juce::Component&, const juce::String& hint);

    /** A control's place in the title row, right of the title, ending at rightEdge. */
    static juce::Rectangle<int> titleRowSlot (int rightEdge, int width)  { return { rightEdge - width, 8, width, 22 }; }

    static constexpr int titleRowRightMargin = 16;
    static constexpr int titleRowGap = 6;

private:
    const juce::String title;
    std::array<LabelledKnob, numKnobs> knobs;
    std::array<int, numKnobs> columns {};
    HoverHints hints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSectionComponent)
};
}
