/*
 * Builds a titled section from three KnobSetup entries: each LabelledKnob gets its caption,
 * parameter attachment, slider listener, hover hint and mouse listener. Slider changes refresh the
 * matching value label. Mouse enter and exit on a watched child set the highlight and send hints
 * through onStatusMessage. resized places each knob by its setup's column, not by its index.
 */
#include "gui/KnobSectionComponent.h"

#include "gui/Fonts.h"
#include "gui/Palette.h"
#include "gui/TarnwhelmLookAndFeel.h"

namespace Tarnwhelm
{
namespace
{
    constexpr int sideMargin = 16;
    constexpr int topMargin = 32;
    constexpr int maximumKnobWidth = 64;
}

KnobSectionComponent::KnobSectionComponent (juce::AudioProcessorValueTreeState& parameters, const juce::String& titleText,
                                            const std::array<KnobSetup, numKnobs>& setups)
    : title (titleText)
{
    // All knobs are added as children before any is attached to a parameter, and listeners are
    // added only after all are attached.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i].addTo (*this, setups[i].caption);
        columns[i] = setups[i].column;
    }

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].attach (parameters, setups[i].parameterID);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i].knob.addListener (this);
        hints.addKnob (knobs[i].knob, setups[i].hint);
        // With false, only events on the knob itself arrive here, and e.eventComponent is that
        // knob.
        knobs[i].knob.addMouseListener (this, false);
        styleParameterLabels (knobs[i].caption, knobs[i].value);
    }
}

KnobSectionComponent::~KnobSectionComponent()
{
    for (auto& knob : knobs)
    {
        knob.knob.removeListener (this);
        knob.knob.removeMouseListener (this);
    }
}

void KnobSectionComponent::watchControl (juce::Component& control, const juce::String& hint)
{
    hints.add (control, hint);
    control.addMouseListener (this, false);
}

void KnobSectionComponent::paint (juce::Graphics& g)
{
    g.setColour (Palette::textSecondary);
    g.setFont (Fonts::sectionTitle());
    // The title sits in a fixed 120 x 18 box at (20, 10).
    g.drawText (title, 20, 10, 120, 18, juce::Justification::centredLeft, true);
}

void KnobSectionComponent::resized()
{
    const auto areaWidth = juce::jmax (0, getWidth() - 2 * sideMargin);
    const auto areaHeight = juce::jmax (0, getHeight() - 40);
    // Worked example at 400 x 120: areaWidth 368 gives columnWidth 122, knobWidth 64, rest 58, gap
    // 4 and centreY 72. The column-2 knob sits at x 260, with its 54-px-wide caption at y 51 and
    // its value at y 73.
    const auto columnWidth = areaWidth / numKnobs;
    const auto knobWidth = juce::jmin (columnWidth, maximumKnobWidth);
    const auto rest = columnWidth - knobWidth;
    const auto gap = juce::jmin (rest, 4);
    const auto centreY = topMargin + areaHeight / 2;

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto x = sideMargin + columns[i] * columnWidth;
        const auto textX = x + knobWidth + gap;
        knobs[i].knob.setBounds (x, topMargin, knobWidth, areaHeight);
        knobs[i].caption.setBounds (textX, centreY - 21, rest - gap, 20);
        knobs[i].value.setBounds (textX, centreY + 1, rest - gap, 20);
    }
}

void KnobSectionComponent::mouseEnter (const juce::MouseEvent& e)
{
    for (auto& knob : knobs)
        knob.highlightIfHovered (e.eventComponent);

    // The section itself has no hint, so entering it sends nothing.
    if (const auto* hint = hints.find (e.eventComponent); hint != nullptr && onStatusMessage)
        onStatusMessage (*hint);
}

void KnobSectionComponent::mouseExit (const juce::MouseEvent&)
{
    // Every value label goes back to the accent colour, not just the one that was highlighted.
    for (auto& knob : knobs)
        knob.value.setColour (juce::Label::textColourId, Palette::accent);

    if (onStatusMessage)
        onStatusMessage ({});
}

void KnobSectionComponent::sliderValueChanged (juce::Slider* slider)
{
    for (auto& knob : knobs)
        if (slider == &knob.knob)
            knob.value.updateFromSlider();
}
}
