/*
 * Pixel tests for TarnwhelmLookAndFeel's drawing of value labels, role buttons, rotary knobs,
 * popup menu items and combo boxes, plus ValueAndUnit's text split. Most tests paint one control
 * over a known background and check pixels at computed places against Palette colours within a
 * channel tolerance. Knob positions come from startAngle, endAngle and pixelOnCircle, so they
 * follow the slider's own value-to-proportion mapping.
 */
#include "gui/Fonts.h"
#include "gui/ModifierAwareSlider.h"
#include "gui/Palette.h"
#include "gui/TarnwhelmLookAndFeel.h"
#include "gui/ValueAndUnit.h"
#include "gui/PaintingHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    using Testing::countPixelsNear;
    using Testing::isNear;
    using Testing::paintOver;

    // The knob sweeps 1.6π radians clockwise, from 216° at lower left to 504°, which is 144° at
    // lower right; the top, at 360°, is the middle of the range.
    constexpr float startAngle = 1.2f * juce::MathConstants<float>::pi;
    constexpr float endAngle = 2.8f * juce::MathConstants<float>::pi;

    // Angle 0 points straight up and grows clockwise, hence sin for x and minus cos for y, with y
    // growing downwards; the result is truncated to whole pixels.
    juce::Point<int> pixelOnCircle (juce::Point<float> centre, float radius, float angle)
    {
        return juce::Point<float> (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle)).toInt();
    }

    /** The pixel of a 3 x 3 neighbourhood closest to a colour. */
    juce::Colour closestAround (const juce::Image& image, juce::Point<int> point, juce::Colour target)
    {
        // The search starts from the centre pixel and swaps in any neighbour nearer the target, so
        // a position that is off by one pixel after truncation still passes.
        auto best = image.getPixelAt (point.x, point.y);

        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const auto c = image.getPixelAt (point.x + dx, point.y + dy);
                    Testing::channelDistance (c, target) < Testing::channelDistance (best, target))
                    best = c;

        return best;
    }

    /** A bold 16 accent value label with the value/unit split, 24 px tall, painted over the panel. */
    juce::Image paintValueLabel (const juce::String& text, int width, juce::Justification justification)
    {
        TarnwhelmLookAndFeel lookAndFeel;
        juce::Label label ({}, text);
        // The look and feel outlives the label and is detached before the function returns.
        label.setLookAndFeel (&lookAndFeel);
        label.setFont (Fonts::bold (16.0f));
        label.setColour (juce::Label::textColourId, Palette::accent);
        label.setJustificationType (justification);
        // This property marks the label as a parameter value, and the tests below expect such a
        // label to be drawn as a value followed by a unit.
        label.getProperties().set ("parameterValue", true);
        label.setBounds (0, 0, width, 24);

        auto image = paintOver (label, Palette::panel);
        label.setLookAndFeel (nullptr);
        return image;
    }

    struct Knob
    {
        // The slider is 92 px square, so its centre is at 46, 46.
        explicit Knob (double minimum, double maximum, double interval, double value)
        {
            slider.setLookAndFeel (&lookAndFeel);
            slider.setRange (minimum, maximum, interval);
            slider.setValue (value, juce::dontSendNotification);
            slider.setBounds (0, 0, 92, 92);
        }

        ~Knob() { slider.setLookAndFeel (nullptr); }

        // Maps a value to its angle through the slider's own proportion: on a 0 to 5 range, a
        // value of 2 gives 0.4, and 1.2π + 0.4 × 1.6π = 1.84π.
        float angleOf (double value) { return startAngle + (float) slider.valueToProportionOfLength (value) * (endAngle - startAngle); }
        juce::Image paint() { return paintOver (slider, Palette::panel); }

        TarnwhelmLookAndFeel lookAndFeel;
        ModifierAwareSlider slider;
        const juce::Point<float> centre { 46.0f, 46.0f };
        const float arcRadius = 35.0f; // 46 - min (92 * 0.12, 11)
    };

    struct RoleButton
    {
        RoleButton (const juce::String& role, bool on)
        {
            button.setLookAndFeel (&lookAndFeel);
            button.getProperties().set ("buttonRole", role);
            button.setToggleState (on, juce::dontSendNotification);
            button.setBounds (0, 0, 40, 24);
        }

        ~RoleButton() { button.setLookAndFeel (nullptr); }

        TarnwhelmLookAndFeel lookAndFeel;
        juce::TextButton button { "M" };
    };
}

TEST (ValueAndUnit, SplitsNumbersFromUnits)
{
    struct Case { const char* text; const char* value; const char* unit; };
    // A trailing space is dropped, and text without a number comes back whole as the value with an
    // empty unit.
    const Case cases[] {
        { "12.5 dB", "12.5", "dB" },
        { "50%", "50", "%" },
        { "-100%", "-100", "%" },
        { "1.2 kHz", "1.2", "kHz" },
        { "Wavefolder", "Wavefolder", "" },
        { "200 Hz ", "200", "Hz" },
    };

    for (const auto& c : cases)
    {
        const auto split = ValueAndUnit::fromText (c.text);
        EXPECT_EQ (split.value, c.value) << c.text;
        EXPECT_EQ (split.unit, c.unit) << c.text;
    }
}

TEST (ControlDrawing, ParameterValueLabelDrawsValueThenUnitThreePixelsApart)
{
    const auto image = paintValueLabel ("12.5 dB", 100, juce::Justification::centredLeft);

    // The value's width is rounded up and one pixel is added; the unit, in regular 12, begins
    // after a 3 px gap.
    const auto valueWidth = (int) std::ceil (Fonts::bold (16.0f).getStringWidthFloat ("12.5")) + 1;
    const auto unitStart = valueWidth + 3;
    const auto unitWidth = (int) std::ceil (Fonts::regular (12.0f).getStringWidthFloat ("dB"));

    EXPECT_GT (countPixelsNear (image, { 0, 0, valueWidth, 24 }, Palette::accent), 10);
    EXPECT_EQ (countPixelsNear (image, { 0, 0, valueWidth, 24 }, Palette::textSecondary), 0);
    // With tolerance 0, all 72 pixels of the 3 by 24 gap must be exactly the panel colour.
    EXPECT_EQ (countPixelsNear (image, { valueWidth, 0, 3, 24 }, Palette::panel, 0), 3 * 24);
    EXPECT_GT (countPixelsNear (image, { unitStart, 0, unitWidth, 24 }, Palette::textSecondary), 3);
    EXPECT_EQ (countPixelsNear (image, { unitStart, 0, 100 - unitStart, 24 }, Palette::accent), 0);
}

TEST (ControlDrawing, CentredValueLabelNarrowerThanItsTextStartsAtTheLeftEdge)
{
    // Text far wider than 30 px must begin at the left edge instead of being centred off to
    // negative x, and no unit-coloured pixels may appear anywhere.
    const auto image = paintValueLabel ("-12345.6 dB", 30, juce::Justification::centred);

    EXPECT_GT (countPixelsNear (image, { 0, 0, 6, 24 }, Palette::accent, 60), 0);
    EXPECT_EQ (countPixelsNear (image, image.getBounds(), Palette::textSecondary), 0);
}

TEST (ControlDrawing, MuteButtonToggledOnHasRedTintBarAndText)
{
    RoleButton mute ("mute", true);
    const auto image = paintOver (mute.button, Palette::panel);

    // Rows 8 and 20 carry the 22% mute tint, rows 21 and 22 carry the solid bar, and row 23 is
    // plain panel.
    EXPECT_TRUE (isNear (image.getPixelAt (4, 8), Palette::panel.overlaidWith (Palette::mute.withAlpha (0.22f))));
    EXPECT_TRUE (isNear (image.getPixelAt (4, 20), Palette::panel.overlaidWith (Palette::mute.withAlpha (0.22f))));
    EXPECT_TRUE (isNear (image.getPixelAt (4, 21), Palette::mute));
    EXPECT_TRUE (isNear (image.getPixelAt (35, 22), Palette::mute));
    EXPECT_TRUE (isNear (image.getPixelAt (4, 23), Palette::panel));
    EXPECT_GT (countPixelsNear (image, { 10, 4, 20, 16 }, Palette::mute, 40), 6);
}

TEST (ControlDrawing, ButtonRoleColoursAndIdleState)
{
    struct Case { const char* role; bool on; juce::Colour bar; };
    // Unknown and empty roles fall back to the accent colour, and a button that is off shows
    // neither tint nor bar, so both pixels read as panel.
    const Case cases[] {
        { "solo", true, Palette::solo },
        { "", true, Palette::accent },
        { "other", true, Palette::accent },
        { "mute", false, Palette::panel },
    };

    for (const auto& c : cases)
    {
        RoleButton button (c.role, c.on);
        const auto image = paintOver (button.button, Palette::panel);
        EXPECT_TRUE (isNear (image.getPixelAt (4, 21), c.bar)) << c.role;
        EXPECT_TRUE (isNear (image.getPixelAt (4, 8), c.on ? Palette::panel.overlaidWith (c.bar.withAlpha (0.22f)) : Palette::panel))
            << c.role;
    }
}

TEST (ControlDrawing, DisabledButtonTextIsFaded)
{
    RoleButton enabled ("mute", true);
    RoleButton disabled ("mute", true);
    disabled.button.setEnabled (false);

    const auto textArea = juce::Rectangle<int> (10, 4, 20, 16);
    // Counts strongly red pixels in the text area; the disabled copy must have none within a
    // distance of 40.
    const auto strongRed = [&] (juce::TextButton& button) { return countPixelsNear (paintOver (button, Palette::panel), textArea, Palette::mute, 40); };

    EXPECT_GT (strongRed (enabled.button), 6);
    EXPECT_EQ (strongRed (disabled.button), 0);
}

TEST (ControlDrawing, SteppedKnobShowsOneDotPerStepWithTheCurrentOneInAccent)
{
    Knob knob (0.0, 5.0, 1.0, 2.0);
    const auto image = knob.paint();
    const auto dimDot = Palette::panel.overlaidWith (Palette::textSecondary.withAlpha (0.45f));

    for (int step = 0; step <= 5; ++step)
    {
        // The dots sit 4 px outside the arc radius, 39 px from the centre.
        const auto point = pixelOnCircle (knob.centre, knob.arcRadius + 4.0f, knob.angleOf (step));

        if (step == 2)
            EXPECT_LT (Testing::channelDistance (closestAround (image, point, Palette::accent), Palette::accent), 60) << step;
        else
            EXPECT_LT (Testing::channelDistance (closestAround (image, point, dimDot), dimDot), 16) << step;
    }

    // Halfway between steps 2 and 3 there is no dot, only panel.
    const auto between = pixelOnCircle (knob.centre, knob.arcRadius + 4.0f, knob.angleOf (2.5));
    EXPECT_TRUE (isNear (image.getPixelAt (between.x, between.y), Palette::panel));
}

TEST (ControlDrawing, BipolarKnobArcGrowsFromZeroAndHasAZeroTick)
{
    struct Case { double value; double litValue; double unlitValue; };
    // The range is -12 to 12 with no step, and the arc runs from zero to the value, so the point
    // halfway to the value is lit and its mirror point is unlit. For value 0, a litValue of 100
    // lies outside the range, which skips the lit check.
    const Case cases[] {
        { 6.0, 3.0, -3.0 },
        { -6.0, -3.0, 3.0 },
        { 0.0, 100.0, 3.0 }, // on the reference: no arc at all
    };

    for (const auto& c : cases)
    {
        Knob knob (-12.0, 12.0, 0.0, c.value);
        const auto image = knob.paint();
        const auto unlit = pixelOnCircle (knob.centre, knob.arcRadius, knob.angleOf (c.unlitValue));
        EXPECT_TRUE (isNear (image.getPixelAt (unlit.x, unlit.y), Palette::knobTrack, 12)) << c.value;

        if (c.litValue <= 12.0)
        {
            const auto lit = pixelOnCircle (knob.centre, knob.arcRadius, knob.angleOf (c.litValue));
            EXPECT_TRUE (isNear (image.getPixelAt (lit.x, lit.y), Palette::panel.overlaidWith (Palette::accent.withAlpha (0.85f)), 12))
                << c.value;
        }

        // Zero sits at proportion 0.5, which is angle 2π, straight up; pixel (45, 6), 40 px above
        // the centre, must differ from the panel.
        EXPECT_GT (Testing::channelDistance (image.getPixelAt (45, 6), Palette::panel), 20) << "zero tick, value " << c.value;
    }
}

TEST (ControlDrawing, ContinuousUnipolarKnobHasNoTickAndArcFromTheStart)
{
    Knob knob (0.0, 1.0, 0.0, 0.5);
    const auto image = knob.paint();
    const auto lit = pixelOnCircle (knob.centre, knob.arcRadius, knob.angleOf (0.25));
    const auto unlit = pixelOnCircle (knob.centre, knob.arcRadius, knob.angleOf (0.75));
    // The start angle, 4.5 px outside the arc, is where a tick would be, and both it and the top
    // must stay plain panel.
    const auto tickPlace = pixelOnCircle (knob.centre, knob.arcRadius + 4.5f, startAngle);

    EXPECT_TRUE (isNear (image.getPixelAt (lit.x, lit.y), Palette::panel.overlaidWith (Palette::accent.withAlpha (0.85f)), 12));
    EXPECT_TRUE (isNear (image.getPixelAt (unlit.x, unlit.y), Palette::knobTrack, 12));
    EXPECT_TRUE (isNear (image.getPixelAt (tickPlace.x, tickPlace.y), Palette::panel));
    EXPECT_TRUE (isNear (image.getPixelAt (45, 6), Palette::panel));
}

TEST (ControlDrawing, TickedHighlightedPopupItemHasAccentTintTickAndText)
{
    TarnwhelmLookAndFeel lookAndFeel;
    juce::Image image (juce::Image::ARGB, 240, 30, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (Palette::panelTop);
    // The arguments mean: not a separator, active, highlighted, ticked, no submenu, and no
    // shortcut text, icon or text colour.
    lookAndFeel.drawPopupMenuItem (g, { 0, 0, 240, 30 }, false, true, true, true, false, "Punchy Kick", {}, nullptr, nullptr);

    // Mark zone: the last 20 px of the row (16 .. 224), centre x 214, y 15.
    const auto tint = Palette::panelTop.overlaidWith (Palette::accent.withAlpha (0.12f));
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (8, 4), tint, 2));
    // The highlight tint is inset: x 2 stays untouched while x 8 is tinted.
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (2, 4), Palette::panelTop, 0));
    EXPECT_GT (Testing::countPixelsNear (image, { 210, 15, 3, 3 }, Palette::accent, 60), 0);   // first stroke of the tick
    EXPECT_GT (Testing::countPixelsNear (image, { 216, 12, 3, 3 }, Palette::accent, 60), 0);   // second stroke
    EXPECT_GT (Testing::countPixelsNear (image, { 16, 5, 100, 20 }, Palette::accent, 40), 20); // the text
}

TEST (ControlDrawing, ComboBoxArrowAndUnderlineUseTheBoxAccentWhenHot)
{
    TarnwhelmLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setColour (juce::ComboBox::arrowColourId, Palette::bandLow);

    const auto draw = [&] (bool down)
    {
        juce::Image image (juce::Image::ARGB, 120, 26, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (Palette::panel);
        // isButtonDown stands for the hot state, and the button area is passed as zeros.
        lookAndFeel.drawComboBox (g, 120, 26, down, 0, 0, 0, 0, box);
        return image;
    };

    const auto idle = draw (false);
    // When idle, the bottom row is an outline underline that stops short of x 4, and the arrow is
    // drawn in textSecondary.
    EXPECT_TRUE (Testing::isNear (idle.getPixelAt (60, 25), Palette::outline, 1));
    EXPECT_TRUE (Testing::isNear (idle.getPixelAt (4, 25), Palette::panel, 0));
    EXPECT_GT (Testing::countPixelsNear (idle, { 101, 11, 3, 3 }, Palette::textSecondary, 50), 0); // down stroke
    EXPECT_GT (Testing::countPixelsNear (idle, { 104, 11, 3, 3 }, Palette::textSecondary, 50), 0); // up stroke

    const auto hot = draw (true);
    // When down, the box gets a 6% wash of its arrow colour plus a 70% underline in that colour,
    // and the arrow turns the same colour.
    EXPECT_TRUE (Testing::isNear (hot.getPixelAt (60, 25), Palette::panel.overlaidWith (Palette::bandLow.withAlpha (0.06f))
                                                                         .overlaidWith (Palette::bandLow.withAlpha (0.7f)), 2));
    EXPECT_GT (Testing::countPixelsNear (hot, { 104, 11, 3, 3 }, Palette::bandLow, 50), 0);
}
}
