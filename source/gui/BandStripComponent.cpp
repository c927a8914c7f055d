/*
 * One band's strip of controls: a drive knob, feedback and output knobs, a type box, solo and mute
 * toggles and a level meter, each tied to that band's parameters. The constructor styles the
 * controls, attaches them to the parameter tree, registers hover hints along with slider and mouse
 * listeners, and starts a timer that polls levelSource for the meter; the destructor stops the
 * timer and removes those listeners. Hovering a control highlights the matching knob and sends its
 * hint through onStatusMessage, and leaving restores the colours and sends an empty message.
 */
#include "gui/BandStripComponent.h"

#include "gui/Fonts.h"
#include "gui/Palette.h"
#include "gui/TarnwhelmLookAndFeel.h"
#include "processor/ParameterIDs.h"

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    constexpr const char* bandTitles[] { "LOW", "LOW MID", "HIGH MID", "HIGH" };
    constexpr const char* bandHintNames[] { "Low", "Low Mid", "High Mid", "High" };

    constexpr int margin = 12;
    constexpr int headerHeight = 34;
    constexpr int buttonWidth = 22;
    constexpr int titleWidth = 76;
    constexpr int driveColumnWidth = 92;
    constexpr int meterWidth = 8;
    constexpr int smallKnobWidth = 48;
    constexpr int smallKnobHeight = 60;
    constexpr int smallTextOffset = 52;

    // Unknown indices get the last band's look rather than reading past the tables.
    size_t tableIndex (int bandIndex)
    {
        // Out-of-range indices are clamped to 0..3, so -1 gets the LOW look and 7 gets the HIGH
        // look.
        return (size_t) juce::jlimit (0, 3, bandIndex);
    }
}

juce::String BandStripComponent::bandTitle (int index)
{
    return bandTitles[tableIndex (index)];
}

juce::String BandStripComponent::bandHintName (int index)
{
    return bandHintNames[tableIndex (index)];
}

float BandStripComponent::levelToMeterDb (float level)
{
    const auto clamped = juce::jlimit (0.0f, 1.0f, level);
    // Levels at or below 1e-5 (-100 dB) show silentDb, so zero never reaches log10; a level of 0.5
    // gives about -6.02 dB.
    return clamped > 1.0e-5f ? 20.0f * std::log10 (clamped) : silentDb;
}

// mutedBandColour is computed from bandColour in the initialiser list, so bandColour must stay
// declared before it in the class.
BandStripComponent::BandStripComponent (juce::AudioProcessorValueTreeState& parameters, int index,
                                        std::function<float()> levelSourceToUse)
    : bandIndex (index),
      levelSource (std::move (levelSourceToUse)),
      bandColour (Palette::bandColours[tableIndex (index)]),
      mutedBandColour (bandColour.interpolatedWith (Palette::textSecondary, 0.65f))
{
    drive.addTo (*this, "Drive");
    output.addTo (*this, "Output");
    feedback.addTo (*this, "Feedback");
    styleLabels();

    setUpTypeBox (parameters);
    setUpButton (soloButton, "solo");
    setUpButton (muteButton, "mute");

    meter.showScale = false;
    meter.repaint();
    addAndMakeVisible (meter);

    attachControls (parameters);
    watchControls();
    startTimer (timerMilliseconds);
}

BandStripComponent::~BandStripComponent()
{
    // This undoes what the constructor set up: the meter timer, the knob listeners and the mouse
    // listeners.
    stopTimer();

    for (auto* knob : { &drive, &output, &feedback })
        knob->knob.removeListener (this);

    // watchedControls returns the same six components that watchControls registered, so every
    // mouse listener added there is removed here.
    for (auto* control : watchedControls())
        control->removeMouseListener (this);
}

void BandStripComponent::styleLabels()
{
    styleParameterLabels (drive.caption, drive.value);
    styleParameterLabels (feedback.caption, feedback.value);
    styleParameterLabels (output.caption, output.value);

    drive.caption.setJustificationType (juce::Justification::centred);
    drive.value.setJustificationType (juce::Justification::centred);
    drive.value.setFont (Fonts::bold (20.0f));
    feedback.caption.setFont (Fonts::regular (12.0f));
    output.caption.setFont (Fonts::regular (12.0f));
    feedback.value.setFont (Fonts::bold (15.0f));
    output.value.setFont (Fonts::bold (15.0f));

    drive.knob.setColour (juce::Slider::rotarySliderFillColourId, bandColour);
    output.knob.setColour (juce::Slider::rotarySliderFillColourId, mutedBandColour);
    feedback.knob.setColour (juce::Slider::rotarySliderFillColourId, mutedBandColour);
    // restoreValueColours sets the value labels' resting colours; mouseExit calls it again to undo
    // any hover highlight.
    restoreValueColours();
}

void BandStripComponent::restoreValueColours()
{
    drive.value.setColour (juce::Label::textColourId, bandColour);
    output.value.setColour (juce::Label::textColourId, Palette::textSecondary);
    feedback.value.setColour (juce::Label::textColourId, Palette::textSecondary);
}

void BandStripComponent::setUpTypeBox (juce::AudioProcessorValueTreeState& parameters)
{
    typeBox.setColour (juce::ComboBox::outlineColourId, bandColour);
    typeBox.setColour (juce::ComboBox::textColourId, bandColour);
    typeBox.setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    typeBox.setColour (juce::ComboBox::arrowColourId, bandColour);
    typeBox.setJustificationType (juce::Justification::centred);

    // The items come from the parameter's own choices, with IDs starting at 1 because a ComboBox
    // reserves 0 for no selection; if the parameter is absent or not a choice, the box stays
    // empty.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (ParameterIDs::bandType (bandIndex))))
        typeBox.addItemList (choice->choices, 1);

    addAndMakeVisible (typeBox);
}

void BandStripComponent::setUpButton (juce::TextButton& button, const char* role)
{
    button.setClickingTogglesState (true);
    // The role string is stored in the button's properties under the look-and-feel's property
    // name.
    button.getProperties().set (TarnwhelmLookAndFeel::buttonRoleProperty, role);
    addAndMakeVisible (button);
}

void BandStripComponent::attachControls (juce::AudioProcessorValueTreeState& parameters)
{
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    drive.attach (parameters, ParameterIDs::bandDrive (bandIndex));

    // The type box is attached only when its parameter exists, while the other controls are
    // attached unconditionally.
    if (parameters.getParameter (ParameterIDs::bandType (bandIndex)) != nullptr)
        typeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (parameters, ParameterIDs::bandType (bandIndex), typeBox);

    output.attach (parameters, ParameterIDs::bandOutput (bandIndex));
    feedback.attach (parameters, ParameterIDs::bandFeedback (bandIndex));
    soloAttachment = std::make_unique<ButtonAttachment> (parameters, ParameterIDs::bandSolo (bandIndex), soloButton);
    muteAttachment = std::make_unique<ButtonAttachment> (parameters, ParameterIDs::bandMute (bandIndex), muteButton);
}

std::array<juce::Component*, 6> BandStripComponent::watchedControls()
{
    return { &drive.knob, &output.knob, &feedback.knob, &typeBox, &soloButton, &muteButton };
}

void BandStripComponent::watchControls()
{
    const auto name = bandHintName (bandIndex);
    hints.addKnob (drive.knob, name + " Drive - Saturation intensity");
    hints.add (typeBox, name + " Type - Saturation algorithm");
    hints.addKnob (output.knob, name + " Output - Post-saturation gain");
    hints.addKnob (feedback.knob, name + " Feedback - Route output back to input");
    hints.add (soloButton, name + " Solo - Solo this band");
    hints.add (muteButton, name + " Mute - Mute this band");

    for (auto* knob : { &drive, &output, &feedback })
        knob->knob.addListener (this);

    // Passing false means only events on the control itself arrive, not events on its child
    // components.
    for (auto* control : watchedControls())
        control->addMouseListener (this, false);
}

void BandStripComponent::paint (juce::Graphics& g)
{
    const auto width = getWidth();

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    g.setColour (bandColour.withAlpha (0.65f));
    // A 2-px accent bar runs along the top edge inside the side margins.
    g.fillRoundedRectangle ((float) margin, 0.0f, (float) (width - 2 * margin), 2.0f, 1.0f);

    g.setColour (bandColour);
    g.setFont (Fonts::sectionTitle());
    g.drawText (bandTitle (bandIndex), 16, 12, 72, 24, juce::Justification::centredLeft, true);

    // The separator is drawn only while the strip is wider than both margins, so its width stays
    // positive.
    if (width - margin > margin)
    {
        g.setColour (Palette::textSecondary.withAlpha (0.09f));
        g.fillRect (margin, 46, width - 2 * margin, 1);
    }
}

void BandStripComponent::resized()
{
    const auto innerWidth = juce::jmax (0, getWidth() - 2 * margin);
    const auto innerHeight = juce::jmax (0, getHeight() - margin);
    const auto header = juce::jmin (headerHeight, innerHeight);

    const auto muteWidth = juce::jmin (buttonWidth, innerWidth);
    // Mute takes its width first, then solo, and the type box gets the rest, minus up to 76 px
    // kept for the title: at width 200 the inner width is 176, typeSpace is 132, and the box
    // starts at x 88 with width 56.
    const auto soloWidth = juce::jmin (buttonWidth, innerWidth - muteWidth);
    const auto typeSpace = innerWidth - muteWidth - soloWidth;
    const auto titleSpace = juce::jmin (titleWidth, typeSpace);
    muteButton.setBounds (margin + innerWidth - muteWidth, margin, muteWidth, 24);
    soloButton.setBounds (margin + innerWidth - muteWidth - soloWidth, margin, soloWidth, 24);
    typeBox.setBounds (margin + titleSpace, margin, typeSpace - titleSpace, 26);

    const auto headerGap = juce::jmin (8, innerHeight - header);
    const auto bodyTop = margin + header + headerGap;
    const auto belowHeader = innerHeight - header - headerGap;
    // The bottom margin comes out of the space below the header, but never more than that space.
    const auto bodyHeight = belowHeader - juce::jmin (margin, belowHeader);

    const auto stripMeterWidth = juce::jmin (meterWidth, innerWidth);
    meter.setBounds (margin + innerWidth - stripMeterWidth, bodyTop + 8, stripMeterWidth, juce::jmax (0, bodyHeight - 16));
    // leftOfMeter keeps a gap of up to 6 px before the meter, and less when the strip is too
    // narrow for it.
    const auto leftOfMeter = innerWidth - stripMeterWidth - juce::jmin (6, innerWidth - stripMeterWidth);

    const auto driveWidth = juce::jmin (driveColumnWidth, leftOfMeter);
    const auto columnGap = juce::jmin (6, leftOfMeter - driveWidth);
    const auto smallX = margin + driveWidth + columnGap;
    const auto textWidth = juce::jmax (0, leftOfMeter - driveWidth - columnGap - smallTextOffset);
    const auto centreY = bodyTop + bodyHeight / 2;

    drive.caption.setBounds (margin, centreY - 65, driveWidth, 20);
    // The drive knob's size is fixed at 92 px and its x is driveWidth / 2 - 34; at the full width
    // of 92 it lands at 12, the margin.
    drive.knob.setBounds (driveWidth / 2 - 34, centreY - 49, driveColumnWidth, driveColumnWidth);
    drive.value.setBounds (margin, centreY + 41, driveWidth, 24);

    // Feedback sits above the body's centre and output below it, each with its caption and value
    // smallTextOffset px to the right of the knob.
    feedback.knob.setBounds (smallX, centreY - 62, smallKnobWidth, smallKnobHeight);
    feedback.caption.setBounds (smallX + smallTextOffset, centreY - 52, textWidth, 18);
    feedback.value.setBounds (smallX + smallTextOffset, centreY - 32, textWidth, 20);
    output.knob.setBounds (smallX, centreY + 2, smallKnobWidth, smallKnobHeight);
    output.caption.setBounds (smallX + smallTextOffset, centreY + 12, textWidth, 18);
    output.value.setBounds (smallX + smallTextOffset, centreY + 32, textWidth, 20);
}

void BandStripComponent::mouseEnter (const juce::MouseEvent& e)
{
    for (auto* knob : { &drive, &output, &feedback })
        knob->highlightIfHovered (e.eventComponent);

    // A hint is sent only when the hovered control has one and a callback is set.
    if (const auto* hint = hints.find (e.eventComponent); hint != nullptr && onStatusMessage)
        onStatusMessage (*hint);
}

void BandStripComponent::mouseExit (const juce::MouseEvent&)
{
    restoreValueColours();

    // The empty message is sent on every exit, even when the control had no hint.
    if (onStatusMessage)
        onStatusMessage ({});
}

void BandStripComponent::sliderValueChanged (juce::Slider* slider)
{
    // Only the value label of the knob that moved is refreshed.
    for (auto* knob : { &drive, &output, &feedback })
        if (slider == &knob->knob)
            knob->value.updateFromSlider();
}

void BandStripComponent::timerCallback()
{
    // Both meter channels get the same level, and silentDb when there is no level source.
    const auto levelDb = levelSource ? levelToMeterDb (levelSource()) : silentDb;
    meter.setLevels (levelDb, levelDb);
}
}
