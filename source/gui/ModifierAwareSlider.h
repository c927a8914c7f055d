#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Tarnwhelm
{
/** The rotary knob: vertical drag over 240 px for the whole range, ten times finer while Shift
    or Ctrl is held, and values snapped to the slider's interval. */
class ModifierAwareSlider : public juce::Slider
{
public:
    static constexpr int pixelsForFullRange = 240;
    static constexpr float fineDragFactor = 0.1f;

    ModifierAwareSlider();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    double snapValue (double attemptedValue, DragMode) override;

private:
    float lastDragY = 0.0f;
    float virtualDragY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModifierAwareSlider)
};
}
