#include "gui/ModifierAwareSlider.h"

#include <cmath>

namespace Tarnwhelm
{
ModifierAwareSlider::ModifierAwareSlider()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setMouseDragSensitivity (pixelsForFullRange);
    setVelocityModeParameters (1.0, 1, 0.0, false);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void ModifierAwareSlider::mouseDown (const juce::MouseEvent& e)
{
    lastDragY = virtualDragY = e.position.y;
    juce::Slider::mouseDown (e);
}

void ModifierAwareSlider::mouseDrag (const juce::MouseEvent& e)
{
    // The drag logic measures from the mouse-down point, so feeding it a position that only
    // moves a tenth as far gives fine mode, and switching modifiers mid-drag never jumps.
    const auto dy = e.position.y - lastDragY;
    lastDragY = e.position.y;

    const auto isFine = e.mods.isShiftDown() || e.mods.isCtrlDown();
    virtualDragY += dy * (isFine ? fineDragFactor : 1.0f);

    if (isEnabled())
        juce::Slider::mouseDrag (e.withNewPosition (juce::Point<float> (e.position.x, virtualDragY)));
}

double ModifierAwareSlider::snapValue (double attemptedValue, DragMode)
{
    const auto interval = getInterval();

    if (interval <= 0.0)
        return attemptedValue;

    const auto minimum = getMinimum();
    const auto snapped = std::round ((attemptedValue - minimum) / interval) * interval + minimum;
    return juce::jlimit (minimum, getMaximum(), snapped);
}
}
