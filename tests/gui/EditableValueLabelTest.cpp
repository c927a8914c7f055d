/*
 * Tests EditableValueLabel on a ModifierAwareSlider attached to the processor's output gain, wired
 * the way a section builds them. BoundLabel constructs the processor, knob, attachment and label
 * in declaration order and counts the parameter's gestures and value changes. Its type method
 * drives the label's text editor directly. The tests check the shown text, that a typed value
 * commits as one gesture and is reformatted, and that rejected, escaped, unchanged or non-finite
 * input leaves value and text alone.
 */
#include "gui/EditableValueLabel.h"
#include "gui/ModifierAwareSlider.h"
#include "processor/ParameterIDs.h"
#include "processor/TarnwhelmProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <limits>

namespace Tarnwhelm
{
namespace
{
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++valueChanges; }
        // A starting gesture counts as a begin, anything else as an end.
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

        int begins = 0;
        int ends = 0;
        int valueChanges = 0;
    };

    /** A knob bound to the output gain parameter with its value label, as a section builds them. */
    struct BoundLabel
    {
        BoundLabel()
        {
            label.slider = &knob;
            // Edits open on double-click only, and losing focus does not discard typed text.
            label.setEditable (false, true, false);
            label.updateFromSlider();
            parameter.addListener (&gestures);
        }

        // Removed in the body, which runs before the members are destroyed, so the parameter never
        // keeps a pointer to a dead counter.
        ~BoundLabel() { parameter.removeListener (&gestures); }

        /** Opens the editor as a double-click would, leaves the text in it and closes it with a key.
            The text goes in without change messages: off screen the label never holds the focus,
            so a change message would already count as focus loss and commit. */
        void type (const juce::String& text, int closingKey)
        {
            label.showEditor();
            auto* editor = label.getCurrentTextEditor();
            ASSERT_NE (editor, nullptr);

            editor->setText (text, false);
            editor->keyPressed (juce::KeyPress (closingKey));
            // Lets anything the key press posted run before the test checks the result.
            Testing::runMessageLoop (30);
        }

        TarnwhelmProcessor processor;
        juce::AudioProcessorParameter& parameter = *processor.parameters.getParameter (ParameterIDs::outputGain);
        ModifierAwareSlider knob;
        // Declared after the processor and knob because it needs both; the attachment gives the
        // knob the parameter's range, value and text conversion, which is where "0.0 dB" comes
        // from.
        juce::AudioProcessorValueTreeState::SliderAttachment attachment { processor.parameters, ParameterIDs::outputGain, knob };
        EditableValueLabel label;
        GestureCounter gestures;
    };
}

TEST (EditableValueLabel, ShowsTheParameterText)
{
    BoundLabel bound;
    EXPECT_EQ (bound.label.getText(), "0.0 dB");

    bound.knob.setValue (-3.5, juce::sendNotificationSync);
    bound.label.updateFromSlider();
    EXPECT_EQ (bound.label.getText(), "-3.5 dB");
}

TEST (EditableValueLabel, TypedNumberIsCommittedAsOneGestureAndReformatted)
{
    BoundLabel bound;
    bound.type ("6", juce::KeyPress::returnKey);

    EXPECT_DOUBLE_EQ (bound.knob.getValue(), 6.0);
    EXPECT_EQ (bound.label.getText(), "6.0 dB");
    EXPECT_EQ (bound.gestures.begins, 1);
    EXPECT_EQ (bound.gestures.ends, 1);
}

TEST (EditableValueLabel, RejectedTextsRestoreThePreviousText)
{
    struct Case { juce::String typed; int key; };
    const Case cases[] {
        { "loud", juce::KeyPress::returnKey },  // no digit
        { "6", juce::KeyPress::escapeKey },     // discarded
        { "0.0 dB", juce::KeyPress::returnKey }, // unchanged: nothing happens
    };

    for (const auto& c : cases)
    {
        // A fresh fixture per case keeps the counters at zero.
        BoundLabel bound;
        bound.type (c.typed, c.key);

        EXPECT_EQ (bound.label.getText(), "0.0 dB") << c.typed;
        EXPECT_DOUBLE_EQ (bound.knob.getValue(), 0.0) << c.typed;
        EXPECT_EQ (bound.gestures.begins, 0) << c.typed;
        EXPECT_EQ (bound.gestures.valueChanges, 0) << c.typed;
    }
}

TEST (EditableValueLabel, UnparsableNumbersRestoreThePreviousText)
{
    for (auto parsed : { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
    {
        BoundLabel bound;
        // Forces the parse to give infinity, then NaN, whatever the typed text.
        bound.knob.valueFromTextFunction = [parsed] (const juce::String&) { return parsed; };
        bound.type ("1e999", juce::KeyPress::returnKey);

        EXPECT_EQ (bound.label.getText(), "0.0 dB");
        EXPECT_DOUBLE_EQ (bound.knob.getValue(), 0.0);
        EXPECT_EQ (bound.gestures.begins, 0);
    }
}

TEST (EditableValueLabel, EditorTakesTheLabelsLook)
{
    BoundLabel bound;
    bound.label.setColour (juce::Label::textColourId, juce::Colour (0xff65ddcd));
    bound.label.setJustificationType (juce::Justification::centredLeft);
    bound.label.showEditor();

    const auto* editor = bound.label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "0.0 dB");
    // Six characters: all of "0.0 dB" is selected when the editor opens.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 6));
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xff65ddcd));
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), juce::Colour (0xff65ddcd).withAlpha (0.25f));
    EXPECT_EQ (editor->getJustificationType().getFlags(), juce::Justification::centredLeft);
    // Closes the editor and drops its text before the fixture is destroyed.
    bound.label.hideEditor (true);
}
}
