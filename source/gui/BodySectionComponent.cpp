/*
 * Builds the BODY section: a knob section with the Tilt, Body and Air knobs plus two toggle
 * switches in its title row. A click on either switch hands the new toggle state to the owner's
 * callback instead of writing a parameter. Auto Gain's shown state follows a property on the
 * parameter tree's root state, which is read again whenever the watcher reports a change. resized
 * lets the base class lay out the knobs first, then places Delta at the right of the title row and
 * Auto Gain to its left.
 */
#include "gui/BodySectionComponent.h"

#include "processor/AutoGainSetting.h"
#include "processor/ParameterIDs.h"

namespace Tarnwhelm
{
// Members are built in declaration order: parameterTree and both buttons exist before
// autoGainWatcher, whose callback reads the tree and sets autoGainButton.
BodySectionComponent::BodySectionComponent (juce::AudioProcessorValueTreeState& parameters)
    : KnobSectionComponent (parameters, "BODY",
                            { { { ParameterIDs::tilt, "Tilt", "Tilt - Shift tonal balance dark/bright", 0 },
                                { ParameterIDs::body, "Body", "Body - Add or remove low-mid warmth", 1 },
                                { ParameterIDs::air, "Air", "Air - Add or remove high frequency shimmer", 2 } } }),
      parameterTree (parameters),
      autoGainWatcher (parameters, autoGainProperty, [this] { showAutoGainFromTree(); })
{
    addSwitch (autoGainButton, onAutoGainChosen, "Auto Gain - Keeps the output as loud as the input, so comparisons are fair");
    addSwitch (deltaButton, onDeltaChosen, "Delta - Plays only what the saturation adds");
    // Shows the stored setting at once rather than waiting for a change; a missing or unreadable
    // property shows as off.
    showAutoGainFromTree();
}

BodySectionComponent::~BodySectionComponent()
{
    // Stops this section getting the switches' mouse events before the buttons are destroyed.
    deltaButton.removeMouseListener (this);
    autoGainButton.removeMouseListener (this);
}

void BodySectionComponent::addSwitch (juce::ToggleButton& button, std::function<void (bool)>& onChosen, const juce::String& hint)
{
    button.setClickingTogglesState (true);
    // The callback is captured by reference, so the owner can assign onAutoGainChosen or
    // onDeltaChosen after construction; while it is null a click only flips the button.
    button.onClick = [&button, &onChosen]
    {
        if (onChosen != nullptr)
            onChosen (button.getToggleState());
    };
    addAndMakeVisible (button);
    watchControl (button, hint);
}

void BodySectionComponent::showAutoGainFromTree()
{
    const auto on = readAutoGain (parameterTree.state.getProperty (autoGainProperty)).value_or (false);
    // dontSendNotification keeps this update from reaching onClick, so showing the tree's value
    // never calls onAutoGainChosen back.
    autoGainButton.setToggleState (on, juce::dontSendNotification);
}

// The title row right of the title: Delta where GLOBAL has Bypass, Auto Gain before it.
void BodySectionComponent::resized()
{
    KnobSectionComponent::resized();
    const auto delta = titleRowSlot (getWidth() - titleRowRightMargin, 68);
    deltaButton.setBounds (delta);
    // Auto Gain's slot is placed from Delta's left edge minus the gap, so the two stay side by
    // side at any width.
    autoGainButton.setBounds (titleRowSlot (delta.getX() - titleRowGap, 84));
}
}
