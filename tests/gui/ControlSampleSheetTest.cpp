/*
 * Builds one component holding every TarnwhelmLookAndFeel control in typical states, and paints
 * panels, a section title and a popup menu onto it straight through the look-and-feel. The
 * constructor installs the look-and-feel, then adds the knobs, buttons, meters and remaining
 * controls. Owned arrays and members keep all children alive as long as the sheet. The test paints
 * the sheet, doubles it, writes it as a PNG to the test output folder and checks that every child
 * component drew something where it sits.
 */
#include "gui/EditableValueLabel.h"
#include "gui/Fonts.h"
#include "gui/IconButton.h"
#include "gui/Icons.h"
#include "gui/LevelMeterComponent.h"
#include "gui/ModifierAwareSlider.h"
#include "gui/Palette.h"
#include "gui/TarnwhelmLookAndFeel.h"
#include "gui/PaintingHelpers.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    /** Every control of the look-and-feel in its typical states, for a person to look at. */
    class SampleSheet : public juce::Component
    {
    public:
        SampleSheet()
        {
            // Children without a look-and-feel of their own use their parent's, so this one call
            // styles every control added below.
            setLookAndFeel (&lookAndFeel);
            addKnobs();
            addButtons();
            addMeters();
            addOthers();
            setSize (760, 420);
        }

        // The look-and-feel member is destroyed before the juce::Component base, so the pointer is
        // cleared here first; otherwise the base would still refer to a destroyed object.
        ~SampleSheet() override { setLookAndFeel (nullptr); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (Palette::background);
            g.setColour (Palette::panel);
            g.fillRoundedRectangle (10.0f, 10.0f, 740.0f, 190.0f, 8.0f);
            g.fillRoundedRectangle (10.0f, 210.0f, 470.0f, 200.0f, 8.0f);
            g.setColour (Palette::bandHighMid);
            g.setFont (Fonts::sectionTitle());
            g.drawText ("HIGH MID", 24, 16, 100, 24, juce::Justification::centredLeft, true);
            // The menu is painted rather than added as a child, so the per-child check in the test
            // does not cover it.
            paintPopupMenu (g, { 500, 210, 250, 200 });
        }

    private:
        struct KnobWithLabels
        {
            ModifierAwareSlider knob;
            juce::Label caption;
            EditableValueLabel value;
        };

        // Stacks the three parts inside bounds from the top: a knob square as wide as bounds, then
        // 18 px of caption and 22 px of value. With { 130, 60, 60, 100 } the knob takes y 60 to
        // 120, the caption 120 to 138 and the value 138 to 160, filling the box exactly.
        void addKnob (const juce::String& name, double minimum, double maximum, double interval, double value,
                      std::function<juce::String (double)> toText, juce::Colour fill, juce::Rectangle<int> bounds)
        {
            auto& item = *knobs.add (new KnobWithLabels());
            item.knob.setRange (minimum, maximum, interval);
            item.knob.setValue (value, juce::dontSendNotification);
            item.knob.textFromValueFunction = std::move (toText);
            item.knob.setColour (juce::Slider::rotarySliderFillColourId, fill);
            item.knob.setBounds (bounds.removeFromTop (bounds.getWidth()));
            item.caption.setText (name, juce::dontSendNotification);
            // Centring is applied after the shared styling, so it overrides any justification that
            // call sets.
            styleParameterLabels (item.caption, item.value);
            item.caption.setJustificationType (juce::Justification::centred);
            item.value.setJustificationType (juce::Justification::centred);
            item.value.setColour (juce::Label::textColourId, fill);
            item.value.slider = &item.knob;
            // Called only once the slider pointer is set, because the value text is taken from the
            // knob.
            item.value.updateFromSlider();
            item.caption.setBounds (bounds.removeFromTop (18));
            item.value.setBounds (bounds.removeFromTop (22));

            // The three members have different types, so each is cast to juce::Component* to give
            // the braced list one element type.
            for (juce::Component* child : { (juce::Component*) &item.knob, (juce::Component*) &item.caption, (juce::Component*) &item.value })
                addAndMakeVisible (child);
        }

        void addKnobs()
        {
            // 0.62 shows as "62%", and Tilt's -1 to 1 range gives "-100%" to "100%".
            const auto percent = [] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + "%"; };
            const auto decibels = [] (double v) { return juce::String (v, 1) + " dB"; };
            // The value indexes the six names, so Type's step of 1 over 0 to 5 keeps it in range;
            // its value 2 shows "Overdrive".
            const auto types = [] (double v) { return juce::StringArray { "Tape", "Tube", "Overdrive", "Fuzz", "Digital", "Wavefolder" }[(int) v]; };

            addKnob ("Drive", 0.0, 1.0, 0.01, 0.62, percent, Palette::bandHighMid, { 20, 44, 92, 136 });
            addKnob ("Output", -24.0, 24.0, 0.1, -6.5, decibels, Palette::bandHighMid.interpolatedWith (Palette::textSecondary, 0.65f), { 130, 60, 60, 100 });
            addKnob ("Tilt", -1.0, 1.0, 0.01, 0.35, percent, Palette::accent, { 210, 60, 60, 100 });
            addKnob ("Type", 0.0, 5.0, 1.0, 2.0, types, Palette::accent, { 290, 60, 60, 100 });
            addKnob ("Mix", 0.0, 1.0, 0.01, 1.0, percent, Palette::accent, { 370, 60, 60, 100 });
        }

        void addButtons()
        {
            // Each case is the button text, the role stored under the look-and-feel's button role
            // property (empty for two of them), and the initial toggle state.
            const std::tuple<const char*, const char*, bool> buttonCases[] {
                { "S", "solo", true }, { "M", "mute", true }, { "S", "solo", false }, { "Save", "", false }, { "Init", "", true },
            };
            auto x = 460;

            for (const auto& [text, role, on] : buttonCases)
            {
                auto* button = textButtons.add (new juce::TextButton (text));
                button->getProperties().set (TarnwhelmLookAndFeel::buttonRoleProperty, role);
                button->setToggleState (on, juce::dontSendNotification);
                // Texts longer than one character get 52 px, single letters 22 px; from x 460 with
                // 8 px gaps the buttons start at 460, 490, 520, 550 and 610, and the last ends at
                // 722.
                button->setBounds (x, 20, juce::String (text).length() > 1 ? 52 : 22, 24);
                addAndMakeVisible (button);
                x += button->getWidth() + 8;
            }

            for (auto [index, on] : { std::pair { 0, true }, { 1, false } })
            {
                auto* bypass = toggles.add (new juce::ToggleButton ("Bypass"));
                bypass->setToggleState (on, juce::dontSendNotification);
                bypass->setBounds (460 + 76 * index, 56, 68, 22);
                addAndMakeVisible (bypass);
            }

            const std::pair<const char*, size_t> iconCases[] {
                { Icons::document, Icons::documentSize }, { Icons::download, Icons::downloadSize },
                { Icons::upload, Icons::uploadSize }, { Icons::undo, Icons::undoSize }, { Icons::redo, Icons::redoSize },
                { Icons::chevronLeft, Icons::chevronLeftSize }, { Icons::chevronRight, Icons::chevronRightSize },
            };

            for (const auto& [svg, size] : iconCases)
            {
                auto* icon = iconButtons.add (new IconButton (svg, size));
                // After the add, size () - 1 is this button's index, so the seven icons sit 40 px
                // apart from x 460, the last at 700 to 736.
                icon->setBounds (460 + 40 * (iconButtons.size() - 1), 90, 36, 36);
                addAndMakeVisible (icon);
            }

            iconButtons[1]->setState (juce::Button::buttonOver);
            iconButtons[2]->setState (juce::Button::buttonDown);
            iconButtons[3]->setEnabled (false);
        }

        void addMeters()
        {
            // Each case is bounds, whether the scale shows, and the left and right levels in dB: a
            // scaled meter with split levels, a tall narrow one with equal levels and a wide flat
            // one.
            const std::tuple<juce::Rectangle<int>, bool, float, float> meterCases[] {
                { { 30, 230, 32, 70 }, true, -3.0f, -18.0f },
                { { 80, 230, 8, 122 }, false, -9.0f, -9.0f },
                { { 110, 230, 120, 14 }, false, -1.0f, -30.0f },
            };

            for (const auto& [bounds, scale, left, right] : meterCases)
            {
                auto* meter = meters.add (new LevelMeterComponent());
                meter->showScale = scale;
                meter->setLevels (left, right);
                // Called by hand once after setLevels, so the painted meter reflects the levels
                // without waiting for a timer.
                meter->timerCallback();
                meter->setBounds (bounds);
                addAndMakeVisible (meter);
            }
        }

        void addOthers()
        {
            typeBox.addItemList ({ "Tape", "Tube", "Overdrive", "Fuzz", "Digital", "Wavefolder" }, 1);
            // Item IDs start at 1, so ID 3 is "Overdrive", matching the Type knob.
            typeBox.setSelectedId (3, juce::dontSendNotification);
            typeBox.setColour (juce::ComboBox::arrowColourId, Palette::bandHighMid);
            typeBox.setColour (juce::ComboBox::textColourId, Palette::bandHighMid);
            typeBox.setJustificationType (juce::Justification::centred);
            typeBox.setBounds (130, 14, 110, 26);
            addAndMakeVisible (typeBox);

            presetBox.addItem ("Init", 1);
            presetBox.setSelectedId (1, juce::dontSendNotification);
            presetBox.setBounds (260, 14, 180, 26);
            addAndMakeVisible (presetBox);

            for (auto [index, style] : { std::pair { 0, juce::Slider::LinearHorizontal }, { 1, juce::Slider::LinearVertical } })
            {
                auto* slider = linearSliders.add (new juce::Slider (style, juce::Slider::NoTextBox));
                slider->setRange (0.0, 1.0);
                slider->setValue (0.4 + 0.3 * index, juce::dontSendNotification);
                slider->setBounds (index == 0 ? juce::Rectangle<int> (260, 240, 180, 24) : juce::Rectangle<int> (250, 270, 24, 120));
                addAndMakeVisible (slider);
            }

            scrollBar.setRangeLimits (0.0, 100.0);
            scrollBar.setCurrentRange (30.0, 25.0);
            scrollBar.setBounds (300, 280, 10, 110);
            addAndMakeVisible (scrollBar);

            plainLabel.setText ("Hover hint text in Inter Regular 13", juce::dontSendNotification);
            plainLabel.setFont (Fonts::regular (13.0f));
            plainLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
            plainLabel.setBounds (110, 260, 130, 40);
            addAndMakeVisible (plainLabel);
        }

        void paintPopupMenu (juce::Graphics& g, juce::Rectangle<int> area)
        {
            // Restores the clip region and origin when the function returns, so the changes below
            // stay out of the rest of paint.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area);
            g.setOrigin (area.getPosition());
            lookAndFeel.drawPopupMenuBackground (g, area.getWidth(), area.getHeight());

            const auto icon = juce::Drawable::createFromImageData (Icons::document, Icons::documentSize);
            // Rows are 30 px tall from y 6, in coordinates local to the menu area because the
            // origin was moved.
            const auto row = [&area] (int index) { return juce::Rectangle<int> (0, 6 + 30 * index, area.getWidth(), 30); };
            lookAndFeel.drawPopupMenuSectionHeader (g, row (0), "Drums");
            // The boolean arguments are separator, active, highlighted, ticked and has-submenu, in
            // that order; this row is active and ticked.
            lookAndFeel.drawPopupMenuItem (g, row (1), false, true, false, true, false, "Punchy Kick", {}, nullptr, nullptr);
            lookAndFeel.drawPopupMenuItem (g, row (2), false, true, true, false, false, "Snare Crack", "Ctrl+S", nullptr, nullptr);
            lookAndFeel.drawPopupMenuItem (g, row (3), false, true, true, true, false, "Ticked and highlighted", {}, nullptr, nullptr);
            lookAndFeel.drawPopupMenuItem (g, row (4), true, true, false, false, false, {}, {}, nullptr, nullptr);
            // These two rows are shifted 10 px down and end at y 196, inside the 200 px area; the
            // icon Drawable lives until the function returns.
            lookAndFeel.drawPopupMenuItem (g, { 0, 6 + 30 * 4 + 10, area.getWidth(), 30 }, false, false, false, false, false, "Disabled with icon", {}, icon.get(), nullptr);
            lookAndFeel.drawPopupMenuItem (g, { 0, 6 + 30 * 5 + 10, area.getWidth(), 30 }, false, true, false, false, true, "Bass", {}, nullptr, nullptr);
        }

        TarnwhelmLookAndFeel lookAndFeel;
        juce::OwnedArray<KnobWithLabels> knobs;
        juce::OwnedArray<juce::TextButton> textButtons;
        juce::OwnedArray<juce::ToggleButton> toggles;
        juce::OwnedArray<IconButton> iconButtons;
        juce::OwnedArray<LevelMeterComponent> meters;
        juce::OwnedArray<juce::Slider> linearSliders;
        juce::ComboBox typeBox, presetBox;
        juce::ScrollBar scrollBar { true };
        juce::Label plainLabel;
    };
}

TEST (ControlSampleSheet, WritesAPngOfEveryControl)
{
    SampleSheet sheet;
    // The image is doubled with low-quality resampling for easier viewing; the loop below doubles
    // each child's bounds to match.
    const auto image = Testing::paintOver (sheet, Palette::background).rescaled (sheet.getWidth() * 2, sheet.getHeight() * 2,
                                                                                  juce::Graphics::lowResamplingQuality);
    const auto file = Testing::testOutputFolder().getChildFile ("control-sample-sheet.png");
    // Deleting first keeps an earlier run's file from passing the size check if this run writes
    // nothing.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    stream.flush();
    EXPECT_GT (file.getSize(), 1000);

    // Every control leaves its mark where it was placed.
    for (auto* control : sheet.getChildren())
    {
        // More differing pixels than the doubled width are required, so a single stray line across
        // the area is not enough.
        const auto area = control->getBounds() * 2;
        EXPECT_GT (Testing::countPixelsDiffering (image, area, Palette::background), area.getWidth())
            << "nothing drawn at " << control->getBounds().toString();
    }
}
}
