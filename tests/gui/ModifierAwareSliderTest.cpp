/*
 * Tests ModifierAwareSlider: its constructor defaults, how snapValue rounds and clamps, and how
 * vertical drags map to value changes at a normal or fine rate chosen by modifier keys.
 * DragFixture gives a continuous 0-to-1 range starting at 0.5 on a 92-px knob, and press and
 * dragTo send mouseDown and mouseDrag straight to the knob, always with pressPoint as the drag
 * origin.
 */
#include "gui/ModifierAwareSlider.h"
#include "gui/PaintingHelpers.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    constexpr juce::Point<float> pressPoint { 46.0f, 120.0f };

    struct DragFixture
    {
        DragFixture()
        {
            knob.setRange (0.0, 1.0, 0.0);
            knob.setValue (0.5, juce::dontSendNotification);
            knob.setBounds (0, 0, 92, 92);
        }

        void press() { knob.mouseDown (Testing::mouseEventAt (knob, pressPoint, pressPoint)); }

        void dragTo (float y, juce::ModifierKeys modifiers = {})
        {
            knob.mouseDrag (Testing::mouseEventAt (knob, { pressPoint.x, y }, pressPoint, modifiers));
        }

        ModifierAwareSlider knob;
    };
}

TEST (ModifierAwareSlider, ConstructorSettings)
{
    ModifierAwareSlider knob;
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getMouseDragSensitivity(), 240);
    EXPECT_FALSE (knob.getVelocityBasedMode());
    EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd);
}

TEST (ModifierAwareSlider, SnapsToTheIntervalFromTheMinimumAndClamps)
{
    ModifierAwareSlider knob;
    knob.setRange (-24.0, 24.0, 0.5);

    // Interval 0.5 counted from the minimum -24: 3.3 rounds to 3.5, 3.2 to 3.0, -0.25 up to 0.0,
    // and values outside the range clamp to -24 or 24.
    const std::pair<double, double> cases[] {
        { -23.8, -24.0 }, { 3.3, 3.5 }, { 3.2, 3.0 }, { -0.25, 0.0 }, { 30.0, 24.0 }, { -31.0, -24.0 },
    };

    for (const auto& [attempted, snapped] : cases)
        EXPECT_DOUBLE_EQ (knob.snapValue (attempted, juce::Slider::absoluteDrag), snapped) << attempted;

    knob.setRange (0.0, 1.0, 0.0);
    // With a zero interval the value passes through unsnapped.
    EXPECT_DOUBLE_EQ (knob.snapValue (0.1234, juce::Slider::absoluteDrag), 0.1234);
}

TEST (ModifierAwareSlider, TwentyFourPixelsUpMoveATenthOrAHundredthOfTheRange)
{
    // 24 px up moves a tenth of the range, so the full range takes 240 px, the drag sensitivity;
    // shift or ctrl make it ten times finer, while alt keeps the normal rate.
    const std::pair<juce::ModifierKeys, double> cases[] {
        { {}, 0.1 },
        { juce::ModifierKeys::shiftModifier, 0.01 },
        { juce::ModifierKeys::ctrlModifier, 0.01 },
        { juce::ModifierKeys::altModifier, 0.1 },
    };

    for (const auto& [modifiers, change] : cases)
    {
        DragFixture fixture;
        fixture.press();
        fixture.dragTo (pressPoint.y - 24.0f, modifiers);
        // The raw modifier flags in the message tell the cases apart.
        EXPECT_NEAR (fixture.knob.getValue(), 0.5 + change, 1.0e-6) << modifiers.getRawFlags();
    }
}

TEST (ModifierAwareSlider, ChangingTheModifierMidDragChangesTheRateWithoutAJump)
{
    DragFixture fixture;
    fixture.press();
    fixture.dragTo (pressPoint.y - 24.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (fixture.knob.getValue(), 0.51, 1.0e-6);

    // After 24 fine pixels the next 24 add a normal 0.1 to 0.51, giving 0.61 rather than 0.5 +
    // 48/240 = 0.7: the new rate applies from the current value, with no jump.
    fixture.dragTo (pressPoint.y - 48.0f);
    EXPECT_NEAR (fixture.knob.getValue(), 0.61, 1.0e-6);

    // Moving 24 px back down at the fine rate takes off 0.01, giving 0.60.
    fixture.dragTo (pressPoint.y - 24.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (fixture.knob.getValue(), 0.60, 1.0e-6);
}

TEST (ModifierAwareSlider, DisabledKnobIgnoresDrags)
{
    DragFixture fixture;
    fixture.knob.setEnabled (false);
    fixture.press();
    fixture.dragTo (pressPoint.y - 24.0f);
    // The value stays at its starting 0.5 after press and drag.
    EXPECT_DOUBLE_EQ (fixture.knob.getValue(), 0.5);
}
}
