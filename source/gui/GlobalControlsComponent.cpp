/*
 * Builds the GLOBAL section on KnobSectionComponent's three-knob layout and adds two title-row
 * controls: a Bypass toggle tied to the bypass parameter through a ButtonAttachment, and an
 * oversampling box that mirrors a property of the tree's state rather than a parameter. The box is
 * refreshed from that property at setup and whenever RootSettingWatcher reports a change. A user's
 * pick is not written back here; it is only passed to onOversamplingChosen.
 */
#include "gui/GlobalControlsComponent.h"

#include "gui/Fonts.h"
#include "gui/Palette.h"
#include "processor/OversamplingSetting.h"
#include "processor/ParameterIDs.h"

namespace Tarnwhelm
{
GlobalControlsComponent::GlobalControlsComponent (juce::AudioProcessorValueTreeState& parameters)
    : KnobSectionComponent (parameters, "GLOBAL",
                            { { { ParameterIDs::inputGain, "Input", "Input Gain - Adjust input level before saturation", 0 },
                                { ParameterIDs::outputGain, "Output", "Output Gain - Adjust output level after saturation", 2 },
                                { ParameterIDs::mix, "Mix", "Mix - Blend between dry and saturated signal", 1 } } }),
      parameterTree (parameters),
      oversamplingWatcher (parameters, oversamplingProperty, [this] { showOversamplingFromTree(); })
{
    bypassButton.setClickingTogglesState (true);
    addAndMakeVisible (bypassButton);
    // The attachment keeps the toggle state and the bypass parameter in step in both directions.
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, ParameterIDs::bypass, bypassButton);
    watchControl (bypassButton, "Bypass - Pass audio through unprocessed");
    setUpOversampling();
}

GlobalControlsComponent::~GlobalControlsComponent()
{
    // Undoes the mouse listeners that watchControl added, since each control holds a pointer to
    // this section.
    oversamplingBox.removeMouseListener (this);
    bypassButton.removeMouseListener (this);
}

// Styled like the bands' type selectors, in the panel's text colour; each item's ID is its factor.
void GlobalControlsComponent::setUpOversampling()
{
    oversamplingBox.setColour (juce::ComboBox::outlineColourId, Palette::textSecondary);
    oversamplingBox.setColour (juce::ComboBox::textColourId, Palette::textPrimary);
    oversamplingBox.setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    oversamplingBox.setColour (juce::ComboBox::arrowColourId, Palette::textSecondary);
    oversamplingBox.setJustificationType (juce::Justification::centred);

    for (const auto factor : oversamplingFactors)
        oversamplingBox.addItem (oversamplingChoiceName (factor), factor);

    // Runs before onChange is assigned, and without notification, so the initial selection is
    // never reported as a user choice.
    showOversamplingFromTree();
    oversamplingBox.onChange = [this]
    {
        // An ID of 0 means no item is selected, so an empty box never reports a factor.
        if (onOversamplingChosen != nullptr && oversamplingBox.getSelectedId() != 0)
            onOversamplingChosen (oversamplingBox.getSelectedId());
    };

    oversamplingCaption.setFont (Fonts::regular (13.0f));
    oversamplingCaption.setColour (juce::Label::textColourId, Palette::textSecondary);
    oversamplingCaption.setJustificationType (juce::Justification::centredRight);
    // Lets clicks pass through the caption so it never takes mouse events from what lies beneath
    // it.
    oversamplingCaption.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (oversamplingBox);
    addAndMakeVisible (oversamplingCaption);
    watchControl (oversamplingBox, "Oversampling - Runs the saturation at a higher rate to keep aliasing out; costs CPU and adds latency");
}

void GlobalControlsComponent::showOversamplingFromTree()
{
    // A missing or unreadable property shows as factor 1.
    const auto factor = readOversamplingFactor (parameterTree.state.getProperty (oversamplingProperty)).value_or (1);
    oversamplingBox.setSelectedId (factor, juce::dontSendNotification);
}

// The title row: the box right-aligned just left of Bypass, its caption before it where the
// title leaves room.
void GlobalControlsComponent::resized()
{
    KnobSectionComponent::resized();
    const auto bypass = titleRowSlot (getWidth() - titleRowRightMargin, 68);
    bypassButton.setBounds (bypass);

    const auto box = titleRowSlot (bypass.getX() - titleRowGap, 58);
    oversamplingBox.setBounds (box);

    // Worked example at width 400: Bypass spans x 316 to 384, the box starts at 252 and the
    // caption at 164. The caption's x is width minus 236, so it is shown only when the width is at
    // least 326.
    constexpr int titleEnd = 90;
    const auto caption = titleRowSlot (box.getX() - 4, 84);
    oversamplingCaption.setVisible (caption.getX() >= titleEnd);
    oversamplingCaption.setBounds (caption);
}
}
