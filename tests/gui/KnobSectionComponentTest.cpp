/*
 * Tests the two knob sections, global controls and body, through their shared KnobSectionComponent
 * interface. It checks the bounds of each knob's rotary, caption and value label, the status hints
 * sent on hover, the value colour that marks the hovered knob, parameter-bound text and styling,
 * and the painted title. Each test builds a processor and hands its parameters to the sections, so
 * values set through Testing::setParameter reach the labels. expectLayout compares each knob's
 * three child bounds per case and reports the knob index on failure.
 */
#include "gui/BodySectionComponent.h"
#include "gui/GlobalControlsComponent.h"
#include "gui/PaintingHelpers.h"
#include "gui/Palette.h"
#include "gui/TarnwhelmLookAndFeel.h"
#include "processor/ParameterIDs.h"
#include "processor/TarnwhelmProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    // Appended to every knob hint; the bypass hint has no suffix.
    const juce::String suffix { "  /  Drag up/down  /  Shift: fine  /  Double-click: reset" };

    juce::MouseEvent eventOn (juce::Component& component)
    {
        // Position and mouse-down point are both (2, 2) on the given component, so a section
        // handler sees the event as coming from that child.
        return Testing::mouseEventAt (component, { 2.0f, 2.0f }, { 2.0f, 2.0f });
    }

    // Text colour of the knob's value label, which the hover test expects to switch between accent
    // and textBright.
    juce::Colour valueColour (KnobSectionComponent& section, int knob)
    {
        return section.getKnob (knob).value.findColour (juce::Label::textColourId);
    }

    struct KnobBoxes
    {
        int knob;
        juce::Rectangle<int> knobBounds, caption, value;
    };

    void expectLayout (KnobSectionComponent& section, std::initializer_list<KnobBoxes> cases)
    {
        for (const auto& c : cases)
        {
            auto& knob = section.getKnob (c.knob);
            EXPECT_EQ (knob.knob.getBounds(), c.knobBounds) << c.knob;
            EXPECT_EQ (knob.caption.getBounds(), c.caption) << c.knob;
            EXPECT_EQ (knob.value.getBounds(), c.value) << c.knob;
        }
    }
}

TEST (GlobalControlsComponent, LayoutInputMixOutputColumnsAndBypass)
{
    TarnwhelmProcessor processor;
    GlobalControlsComponent global (processor.parameters);
    // Child bounds are relative to the section, so the 547/480 origin does not appear in them:
    // columns start 145 px apart at 16, 161 and 306, and each label begins 4 px right of its 64-px
    // knob, caption at y 47 and value at y 69.
    global.setBounds (547, 480, 469, 112);

    using G = GlobalControlsComponent;
    expectLayout (global, { { G::inputKnob, { 16, 32, 64, 72 }, { 84, 47, 77, 20 }, { 84, 69, 77, 20 } },
                            { G::mixKnob, { 161, 32, 64, 72 }, { 229, 47, 77, 20 }, { 229, 69, 77, 20 } },
                            { G::outputKnob, { 306, 32, 64, 72 }, { 374, 47, 77, 20 }, { 374, 69, 77, 20 } } });
    // Top right at y 8, above the knob row that starts at y 32.
    EXPECT_EQ (global.getBypassButton().getBounds(), juce::Rectangle<int> (385, 8, 68, 22));
}

TEST (BodySectionComponent, LayoutTiltBodyAirColumns)
{
    TarnwhelmProcessor processor;
    BodySectionComponent body (processor.parameters);
    body.setBounds (20, 480, 513, 112);

    using B = BodySectionComponent;
    // Same rows as the global section, but at width 513 the columns are 160 px apart and the
    // labels 92 px wide.
    expectLayout (body, { { B::tiltKnob, { 16, 32, 64, 72 }, { 84, 47, 92, 20 }, { 84, 69, 92, 20 } },
                          { B::bodyKnob, { 176, 32, 64, 72 }, { 244, 47, 92, 20 }, { 244, 69, 92, 20 } },
                          { B::airKnob, { 336, 32, 64, 72 }, { 404, 47, 92, 20 }, { 404, 69, 92, 20 } } });

    // At width 20 there is no room: widths collapse to 0 and every child sits at x 16 rather than
    // taking a negative size.
    body.setBounds (0, 0, 20, 112);
    expectLayout (body, { { B::tiltKnob, { 16, 32, 0, 72 }, { 16, 47, 0, 20 }, { 16, 69, 0, 20 } },
                          { B::airKnob, { 16, 32, 0, 72 }, { 16, 47, 0, 20 }, { 16, 69, 0, 20 } } });
}

TEST (GlobalControlsComponent, HintsForEveryControl)
{
    TarnwhelmProcessor processor;
    GlobalControlsComponent global (processor.parameters);
    BodySectionComponent body (processor.parameters);
    juce::StringArray hints;
    // One collector for both sections; every message is appended in the order sent.
    global.onStatusMessage = body.onStatusMessage = [&hints] (const juce::String& text) { hints.add (text); };

    using G = GlobalControlsComponent;
    using B = BodySectionComponent;
    // Each case: the section that handles the event, the child hovered, and the hint that child
    // should produce.
    const std::tuple<KnobSectionComponent*, juce::Component*, juce::String> cases[] {
        { &global, &global.getKnob (G::inputKnob).knob, "Input Gain - Adjust input level before saturation" + suffix },
        { &global, &global.getKnob (G::outputKnob).knob, "Output Gain - Adjust output level after saturation" + suffix },
        { &global, &global.getKnob (G::mixKnob).knob, "Mix - Blend between dry and saturated signal" + suffix },
        { &global, &global.getBypassButton(), "Bypass - Pass audio through unprocessed" },
        { &body, &body.getKnob (B::tiltKnob).knob, "Tilt - Shift tonal balance dark/bright" + suffix },
        { &body, &body.getKnob (B::bodyKnob).knob, "Body - Add or remove low-mid warmth" + suffix },
        { &body, &body.getKnob (B::airKnob).knob, "Air - Add or remove high frequency shimmer" + suffix },
    };

    for (const auto& [section, control, hint] : cases)
    {
        hints.clear();
        // The section gets the events with the child as event component; it must send the hint on
        // enter and an empty string on exit, exactly two messages.
        section->mouseEnter (eventOn (*control));
        section->mouseExit (eventOn (*control));
        EXPECT_EQ (hints, (juce::StringArray { hint, "" }));
    }

    hints.clear();
    // Entering the section's own background or a caption label sends nothing: only the knobs and
    // the bypass button have hints.
    global.mouseEnter (eventOn (global));
    global.mouseEnter (eventOn (global.getKnob (G::mixKnob).caption));
    EXPECT_TRUE (hints.isEmpty());
}

TEST (GlobalControlsComponent, HoverBrightensOnlyTheHoveredKnobsValue)
{
    TarnwhelmProcessor processor;
    GlobalControlsComponent global (processor.parameters);
    using G = GlobalControlsComponent;

    global.mouseEnter (eventOn (global.getKnob (G::mixKnob).knob));   // no callback set: still brightens
    EXPECT_EQ (valueColour (global, G::mixKnob), Palette::textBright);
    EXPECT_EQ (valueColour (global, G::inputKnob), Palette::accent);

    // Hovering the bypass button leaves every knob's value colour as it was.
    global.mouseEnter (eventOn (global.getBypassButton()));
    EXPECT_EQ (valueColour (global, G::inputKnob), Palette::accent);

    global.mouseExit (eventOn (global.getBypassButton()));
    // Exiting restores accent on all three; the loop takes the knob indices to run 0 to 2.
    for (int knob = 0; knob < 3; ++knob)
        EXPECT_EQ (valueColour (global, knob), Palette::accent) << knob;
}

TEST (GlobalControlsComponent, ControlsFollowTheirParametersAndWearTheSectionStyle)
{
    TarnwhelmProcessor processor;
    GlobalControlsComponent global (processor.parameters);
    BodySectionComponent body (processor.parameters);
    using G = GlobalControlsComponent;

    // Mix starts at its default, shown as 100%.
    EXPECT_EQ (global.getKnob (G::mixKnob).value.getText(), "100%");
    // The labels are read straight after these writes, with no message loop run, so they must
    // already show the new values.
    Testing::setParameter (processor, ParameterIDs::mix, 0.12f);
    Testing::setParameter (processor, ParameterIDs::outputGain, -3.5f);
    Testing::setParameter (processor, ParameterIDs::tilt, -1.0f);
    EXPECT_EQ (global.getKnob (G::mixKnob).value.getText(), "12%");
    EXPECT_EQ (global.getKnob (G::outputKnob).value.getText(), "-3.5 dB");
    // Tilt -1.0 reads as -100%: the value is shown scaled by 100.
    EXPECT_EQ (body.getKnob (BodySectionComponent::tiltKnob).value.getText(), "-100%");

    // triggerClick posts the click as a message, so the loop has to run before the bypass
    // parameter reads 1.0.
    global.getBypassButton().triggerClick();
    Testing::runMessageLoop();
    EXPECT_EQ (Testing::getParameter (processor, ParameterIDs::bypass), 1.0f);
    // The caption stays "Bypass" when bypass is on.
    EXPECT_EQ (global.getBypassButton().getButtonText(), "Bypass");

    auto& input = global.getKnob (G::inputKnob);
    EXPECT_EQ (input.caption.getText(), "Input");
    EXPECT_EQ (input.caption.getFont().getHeight(), 13.0f);
    EXPECT_EQ (input.caption.findColour (juce::Label::textColourId), Palette::textSecondary);
    EXPECT_EQ (input.value.getFont().getHeight(), 16.0f);
    EXPECT_TRUE (input.value.getFont().isBold());
    // Flag stored on the label's properties for the look-and-feel to read.
    EXPECT_TRUE (input.value.getProperties()[TarnwhelmLookAndFeel::parameterValueProperty]);
    EXPECT_EQ (input.value.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    EXPECT_TRUE (input.value.isEditableOnDoubleClick());
    EXPECT_FALSE (input.value.isEditableOnSingleClick());
}

TEST (KnobSectionComponent, PaintsOnlyItsTitle)
{
    TarnwhelmProcessor processor;
    BodySectionComponent body (processor.parameters);
    body.setBounds (0, 0, 513, 112);
    // Calls the section's own paint() rather than paintEntireComponent, so children are not drawn
    // and only what the section itself paints is seen.
    juce::Image image (juce::Image::ARGB, 513, 112, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (Palette::panel);
        body.paint (g);
    }

    // More than 10 pixels within 40 of textSecondary in the 60x18 area from (20, 10): the title
    // text.
    EXPECT_GT (Testing::countPixelsNear (image, { 20, 10, 60, 18 }, Palette::textSecondary, 40), 10);
    // Everything from y 30 down, 513 * 82 pixels, must be untouched panel: the section draws no
    // frames or backgrounds there.
    EXPECT_EQ (Testing::countPixelsNear (image, { 0, 30, 513, 82 }, Palette::panel, 0), 513 * 82);
}
}
