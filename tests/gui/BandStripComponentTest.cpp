/*
 * Tests for the band strip and the four-strip row: pixel layout at editor size and when tiny,
 * hover hints, value-label colours, parameter binding, band colours and fonts, and painting. Most
 * tests use StripFixture, which builds a processor and a strip for one band fed from its level
 * field, and records every status message the strip sends. Hover is simulated by calling the
 * strip's mouseEnter and mouseExit with events made on a child control.
 */
#include "gui/BandControlsComponent.h"
#include "gui/HoverHints.h"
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
    // Members are built in declaration order, so processor and level exist before strip's
    // constructor takes processor.parameters and the level lambda.
    struct StripFixture
    {
        // Band 2 is the default, and the hint tests expect its name to read High Mid.
        explicit StripFixture (int band = 2)
            : strip (processor.parameters, band, [this] { return level; })
        {
            // 249 by 204 is the size of the row's first strip; see
            // FourStripsWithFourteenPixelGaps.
            strip.setBounds (0, 0, 249, 204);
            strip.onStatusMessage = [this] (const juce::String& text) { hints.add (text); };
        }

        void enter (juce::Component& control) { strip.mouseEnter (Testing::mouseEventAt (control, { 2.0f, 2.0f }, { 2.0f, 2.0f })); }
        void exit (juce::Component& control) { strip.mouseExit (Testing::mouseEventAt (control, { 2.0f, 2.0f }, { 2.0f, 2.0f })); }

        static juce::Colour textColour (juce::Label& label) { return label.findColour (juce::Label::textColourId); }

        TarnwhelmProcessor processor;
        float level = 0.0f;
        BandStripComponent strip;
        juce::StringArray hints;
    };
}

TEST (BandStripComponent, LayoutAtTheEditorsStripSize)
{
    StripFixture fixture;
    auto& strip = fixture.strip;

    // Right edges end 12 px inside the 249 px strip: mute ends at 215 + 22 = 237 and the meter at
    // 229 + 8 = 237. Solo sits flush against the left of mute, and the type box ends at 193, where
    // solo starts.
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] {
        { &strip.getMuteButton(), { 215, 12, 22, 24 } },
        { &strip.getSoloButton(), { 193, 12, 22, 24 } },
        { &strip.getTypeBox(), { 88, 12, 105, 26 } },
        { &strip.getMeter(), { 229, 62, 8, 122 } },
        { &strip.getDrive().caption, { 12, 58, 92, 20 } },
        { &strip.getDrive().knob, { 12, 74, 92, 92 } },
        { &strip.getDrive().value, { 12, 164, 92, 24 } },
        { &strip.getFeedback().knob, { 110, 61, 48, 60 } },
        { &strip.getFeedback().caption, { 162, 71, 61, 18 } },
        { &strip.getFeedback().value, { 162, 91, 61, 20 } },
        { &strip.getOutput().knob, { 110, 125, 48, 60 } },
        { &strip.getOutput().caption, { 162, 135, 61, 18 } },
        { &strip.getOutput().value, { 162, 155, 61, 20 } },
    };

    for (const auto& [component, bounds] : cases)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
}

TEST (BandStripComponent, ATinyStripCollapsesWithoutNegativeSizes)
{
    StripFixture fixture;
    // At 30 by 20 the mute button keeps its 12 px left margin and takes the 6 px left over, 30 -
    // 12 - 12, while solo gets no width at all.
    fixture.strip.setBounds (0, 0, 30, 20);

    for (auto* child : fixture.strip.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }

    EXPECT_EQ (fixture.strip.getMuteButton().getBounds(), juce::Rectangle<int> (12, 12, 6, 24));
    EXPECT_EQ (fixture.strip.getSoloButton().getWidth(), 0);
}

TEST (BandControlsComponent, FourStripsWithFourteenPixelGaps)
{
    TarnwhelmProcessor processor;
    BandControlsComponent row (processor.parameters, {});
    row.setBounds (20, 256, 1040, 204);

    // 1040 minus three 14 px gaps leaves 998, or 249.5 per strip, so widths alternate 249 and 250.
    // The strips start at 0, 263, 527 and 790, and the last ends exactly at 1040. Bounds are
    // relative to the row, so the row's x of 20 does not show.
    const juce::Rectangle<int> expected[] { { 0, 0, 249, 204 }, { 263, 0, 250, 204 }, { 527, 0, 249, 204 }, { 790, 0, 250, 204 } };

    for (int band = 0; band < 4; ++band)
        EXPECT_EQ (row.getStrip (band).getBounds(), expected[band]) << band;
}

TEST (BandControlsComponent, PassesStripHintsOnAndFeedsEachStripItsOwnBandLevel)
{
    TarnwhelmProcessor processor;
    // Band 0 gets silence, bands 1 and 2 get 0.1 and 0.2, and band 3 gets full scale.
    BandControlsComponent row (processor.parameters, [] (int band) { return band == 3 ? 1.0f : 0.1f * (float) band; });
    juce::StringArray hints;
    row.onStatusMessage = [&hints] (const juce::String& text) { hints.add (text); };

    auto& muteOfLow = row.getStrip (0).getMuteButton();
    row.getStrip (0).mouseEnter (Testing::mouseEventAt (muteOfLow, {}, {}));
    EXPECT_EQ (hints, juce::StringArray { "Low Mute - Mute this band" });

    // The meter position is (dB + 60) / 66. A level of 0.1 is -20 dB and gives 40/66, 1.0 is 0 dB
    // and gives 60/66, and silence clamps to 0.
    const float expectedPositions[] { 0.0f, 40.0f / 66.0f, (20.0f * std::log10 (0.2f) + 60.0f) / 66.0f, 60.0f / 66.0f };

    for (int band = 0; band < 4; ++band)
    {
        auto& strip = row.getStrip (band);
        // Both timers are run by hand, the strip's first and then the meter's, before the display
        // level is read.
        strip.timerCallback();
        strip.getMeter().timerCallback();
        EXPECT_NEAR (strip.getMeter().getDisplayLevel (0), expectedPositions[band], 1.0e-5f) << band;
        EXPECT_NEAR (strip.getMeter().getDisplayLevel (1), expectedPositions[band], 1.0e-5f) << band;
    }
}

TEST (BandStripComponent, LevelsBecomeMeterDecibels)
{
    // Levels at or below 1e-6, negative levels and NaN all read -60 dB, and anything above unity,
    // such as 4.0, is capped at 0 dB.
    const std::pair<float, float> cases[] { { 0.0f, -60.0f }, { 1.0e-6f, -60.0f }, { 0.1f, -20.0f }, { 1.0f, 0.0f }, { 4.0f, 0.0f },
                                            { -1.0f, -60.0f }, { std::numeric_limits<float>::quiet_NaN(), -60.0f } };

    for (const auto& [level, db] : cases)
        EXPECT_NEAR (BandStripComponent::levelToMeterDb (level), db, 1.0e-4f) << level;
}

TEST (BandStripComponent, HoverHintsCarryTheBandNameAndTheDragSuffixOnKnobs)
{
    StripFixture fixture;
    auto& strip = fixture.strip;
    // Knob hints end with this suffix; the hints for the type box and the buttons carry none.
    const auto suffix = "  /  Drag up/down  /  Shift: fine  /  Double-click: reset";

    const std::pair<juce::Component*, juce::String> cases[] {
        { &strip.getDrive().knob, juce::String ("High Mid Drive - Saturation intensity") + suffix },
        { &strip.getTypeBox(), "High Mid Type - Saturation algorithm" },
        { &strip.getOutput().knob, juce::String ("High Mid Output - Post-saturation gain") + suffix },
        { &strip.getFeedback().knob, juce::String ("High Mid Feedback - Route output back to input") + suffix },
        { &strip.getSoloButton(), "High Mid Solo - Solo this band" },
        { &strip.getMuteButton(), "High Mid Mute - Mute this band" },
    };

    EXPECT_EQ (HoverHints::dragSuffix, suffix);

    for (const auto& [control, hint] : cases)
    {
        fixture.hints.clear();
        fixture.enter (*control);
        fixture.exit (*control);
        // Entering sends the hint, and leaving sends an empty string.
        EXPECT_EQ (fixture.hints, (juce::StringArray { hint, "" }));
    }

    fixture.hints.clear();
    // Entering the strip itself or a caption label sends no hint at all.
    fixture.enter (strip);
    fixture.enter (strip.getDrive().caption);
    EXPECT_TRUE (fixture.hints.isEmpty());
}

TEST (BandStripComponent, HoveringAKnobBrightensItsValueAndLeavingRestoresEveryValueColour)
{
    StripFixture fixture;
    auto& strip = fixture.strip;
    const auto colourOf = StripFixture::textColour;

    fixture.enter (strip.getOutput().knob);
    // Only the hovered knob's value turns bright, while Drive's value keeps the band colour.
    EXPECT_EQ (colourOf (strip.getOutput().value), Palette::textBright);
    EXPECT_EQ (colourOf (strip.getDrive().value), Palette::bandHighMid);

    // Drive's value is forced bright here to show that leaving resets it to the band colour, not
    // to whatever colour it held.
    strip.getDrive().value.setColour (juce::Label::textColourId, Palette::textBright);
    fixture.exit (strip.getOutput().knob);
    EXPECT_EQ (colourOf (strip.getOutput().value), Palette::textSecondary);
    EXPECT_EQ (colourOf (strip.getFeedback().value), Palette::textSecondary);
    EXPECT_EQ (colourOf (strip.getDrive().value), Palette::bandHighMid);

    // Hovering the type box or a button leaves every value colour unchanged.
    fixture.enter (strip.getTypeBox());
    fixture.enter (strip.getSoloButton());
    EXPECT_EQ (colourOf (strip.getOutput().value), Palette::textSecondary);
    EXPECT_EQ (colourOf (strip.getDrive().value), Palette::bandHighMid);

    // With no status listener set, hovering a knob still brightens its value.
    strip.onStatusMessage = nullptr;
    fixture.enter (strip.getFeedback().knob);
    EXPECT_EQ (colourOf (strip.getFeedback().value), Palette::textBright);
}

TEST (BandStripComponent, ControlsFollowTheirBandsParameters)
{
    StripFixture fixture (1);
    auto& strip = fixture.strip;

    Testing::setParameter (fixture.processor, ParameterIDs::bandDrive (1), 0.42f);
    Testing::setParameter (fixture.processor, ParameterIDs::bandOutput (1), -3.5f);
    Testing::setParameter (fixture.processor, ParameterIDs::bandFeedback (1), 0.12f);
    // Type 3 reads Fuzz, because item ids run one above their index; see StyledInTheBandsColours.
    Testing::setParameter (fixture.processor, ParameterIDs::bandType (1), 3.0f);
    Testing::setParameter (fixture.processor, ParameterIDs::bandMute (1), 1.0f);

    EXPECT_EQ (strip.getDrive().value.getText(), "42%");
    EXPECT_EQ (strip.getOutput().value.getText(), "-3.5 dB");
    EXPECT_EQ (strip.getFeedback().value.getText(), "12%");
    EXPECT_EQ (strip.getTypeBox().getText(), "Fuzz");
    EXPECT_TRUE (strip.getMuteButton().getToggleState());
    EXPECT_FALSE (strip.getSoloButton().getToggleState());

    strip.getSoloButton().triggerClick();
    // The click reaches the parameter only after queued messages have run, and band 0's solo must
    // stay at 0.
    Testing::runMessageLoop();
    EXPECT_EQ (Testing::getParameter (fixture.processor, ParameterIDs::bandSolo (1)), 1.0f);
    EXPECT_EQ (Testing::getParameter (fixture.processor, ParameterIDs::bandSolo (0)), 0.0f);
}

TEST (BandStripComponent, StyledInTheBandsColours)
{
    StripFixture fixture (0);
    auto& strip = fixture.strip;
    // The Output and Feedback knobs use the band colour moved 65% towards textSecondary, while
    // Drive keeps the full colour.
    const auto muted = Palette::bandLow.interpolatedWith (Palette::textSecondary, 0.65f);

    EXPECT_EQ (strip.getDrive().knob.findColour (juce::Slider::rotarySliderFillColourId), Palette::bandLow);
    EXPECT_EQ (strip.getOutput().knob.findColour (juce::Slider::rotarySliderFillColourId), muted);
    EXPECT_EQ (strip.getFeedback().knob.findColour (juce::Slider::rotarySliderFillColourId), muted);
    EXPECT_EQ (strip.getTypeBox().findColour (juce::ComboBox::arrowColourId), Palette::bandLow);
    EXPECT_EQ (strip.getTypeBox().getNumItems(), 6);
    EXPECT_EQ (strip.getTypeBox().getItemText (5), "Wavefolder");
    EXPECT_EQ (strip.getTypeBox().getItemId (5), 6);
    EXPECT_EQ (strip.getSoloButton().getProperties()[TarnwhelmLookAndFeel::buttonRoleProperty].toString(), "solo");
    EXPECT_EQ (strip.getMuteButton().getProperties()[TarnwhelmLookAndFeel::buttonRoleProperty].toString(), "mute");
    EXPECT_TRUE (strip.getMuteButton().getClickingTogglesState());

    EXPECT_EQ (strip.getDrive().value.getFont().getHeight(), 20.0f);
    EXPECT_TRUE (strip.getDrive().value.getFont().isBold());
    EXPECT_EQ (strip.getDrive().value.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (strip.getDrive().caption.getFont().getHeight(), 13.0f);
    EXPECT_EQ (strip.getOutput().caption.getFont().getHeight(), 12.0f);
    EXPECT_EQ (strip.getFeedback().value.getFont().getHeight(), 15.0f);
    EXPECT_TRUE (strip.getFeedback().value.getProperties()[TarnwhelmLookAndFeel::parameterValueProperty]);
    EXPECT_FALSE (strip.getMeter().showScale);
}

TEST (BandStripComponent, WithoutATypeParameterTheTypeBoxStaysEmptyAndTheRestWorks)
{
    juce::AudioProcessorGraph host;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIDs::bandDrive (0), 1 }, "Drive",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f), 0.25f));
    // The parameter state holds only band 0's drive, so the strip has no type, output, feedback,
    // solo or mute parameter to attach to.
    juce::AudioProcessorValueTreeState parameters (host, nullptr, "Parameters", std::move (layout));

    BandStripComponent strip (parameters, 0, {});
    strip.timerCallback();
    EXPECT_EQ (strip.getTypeBox().getNumItems(), 0);
    // Drive follows the parameter both at its 0.25 default and after a host change; the range is 0
    // to 1, so a normalised 0.5 reads as 0.5.
    EXPECT_DOUBLE_EQ (strip.getDrive().knob.getValue(), 0.25);

    parameters.getParameter (ParameterIDs::bandDrive (0))->setValueNotifyingHost (0.5f);
    EXPECT_DOUBLE_EQ (strip.getDrive().knob.getValue(), 0.5);
}

TEST (BandStripComponent, PaintsPanelAccentBarTitleAndSeparator)
{
    StripFixture fixture (3);
    TarnwhelmLookAndFeel lookAndFeel;
    fixture.strip.setLookAndFeel (&lookAndFeel);
    const auto image = Testing::paintOver (fixture.strip, Palette::background);
    fixture.strip.setLookAndFeel (nullptr);

    // The top-left pixel stays background because the panel corner is rounded. At x 120, the top
    // row is the band accent bar at 65% alpha, row 46 is a faint separator and row 48 is plain
    // panel.
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (0, 0), Palette::background, 2));   // rounded corner
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (8, 100), Palette::panel, 1));
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (120, 0), Palette::panel.overlaidWith (Palette::bandHigh.withAlpha (0.65f)), 3));
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (120, 46), Palette::panel.overlaidWith (Palette::textSecondary.withAlpha (0.09f)), 2));
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (120, 48), Palette::panel, 1));
    EXPECT_GT (Testing::countPixelsNear (image, { 16, 12, 60, 24 }, Palette::bandHigh, 40), 10);   // "HIGH"
}
}
