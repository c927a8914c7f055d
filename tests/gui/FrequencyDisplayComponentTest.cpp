/*
 * Tests FrequencyDisplayComponent on a real processor's parameters with its own SpectrumAnalyser
 * feed. DisplayFixture sizes the display at 1040 × 176, collects its status hints, turns
 * crossovers into handle x positions, sends synthetic mouse events and advances the display in 16
 * ms update ticks, optionally after publishing a single-bin tone. The tests cover curve easing and
 * the no-frame timeout, label layout and text, hover and drag on the handles with their gestures
 * and undo, and the colours painted for tints, grid, handles, glow, solo and mute.
 */
#include "dsp/BinSignals.h"
#include "dsp/SpectrumScale.h"
#include "gui/FrequencyDisplayComponent.h"
#include "gui/PaintingHelpers.h"
#include "gui/Palette.h"
#include "processor/ParameterIDs.h"
#include "processor/TarnwhelmProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    using Display = FrequencyDisplayComponent;

    // One update tick in seconds, so settle (8) advances 128 ms of display time.
    constexpr float frameStep = 0.016f;

    /** A display at the editor's size on a real processor's parameters and its own analyser feed. */
    struct DisplayFixture
    {
        DisplayFixture()
        {
            display.setBounds (0, 0, 1040, 176);
            display.onStatusMessage = [this] (const juce::String& text) { hints.add (text); };
        }

        float handleX (int crossover) const
        {
            return SpectrumScale::frequencyToX (display.getCrossoverFrequency (crossover), display.getPlotArea().getX(), display.getPlotArea().getWidth());
        }

        juce::MouseEvent eventAt (float x, float y = 99.0f) { return Testing::mouseEventAt (display, { x, y }, { x, y }); }

        void hoverAt (float x) { display.mouseMove (eventAt (x)); }

        // Presses on the handle's own x, drags through each x at y 20 with the press point kept at
        // the handle, and releases at the last x, or at the start if the list is empty.
        void drag (int crossover, std::initializer_list<float> xs)
        {
            const auto start = handleX (crossover);
            display.mouseDown (eventAt (start));

            for (auto x : xs)
                display.mouseDrag (Testing::mouseEventAt (display, { x, 20.0f }, { start, 99.0f }));

            display.mouseUp (eventAt (xs.size() > 0 ? *std::prev (xs.end()) : start));
        }

        // The same bin cosine goes into both frames given to publishFrame, then one tick lets the
        // display read it.
        void showTone (int bin, float amplitude)
        {
            const auto tone = Testing::binCosine (bin, amplitude);
            Testing::publishFrame (analyser, tone, tone);
            display.updateFromProcessor (frameStep);
        }

        void settle (int ticks)
        {
            for (int i = 0; i < ticks; ++i)
                display.updateFromProcessor (frameStep);
        }

        juce::Image paint() { return Testing::paintOver (display, Palette::background); }

        TarnwhelmProcessor processor;
        SpectrumAnalyser analyser;
        Display display { processor.parameters, analyser };
        juce::StringArray hints;
    };

    // A colour laid over a base at the given alpha, the blend the painting tests expect from
    // translucent fills.
    juce::Colour tinted (juce::Colour base, juce::Colour colour, float alpha)
    {
        return base.overlaidWith (colour.withAlpha (alpha));
    }
}

TEST (FrequencyDisplayUpdate, EasesTowardsANewFrameAndALongStallCountsAsOneTenthOfASecond)
{
    DisplayFixture fixture;
    const auto bin = 43;   // about 1 kHz
    fixture.showTone (bin, 1.0f);

    // Maps the tone to one of 256 log-spaced curve points spanning three decades from 20 Hz: bin
    // 43 is 43 × 48000 / 2048 ≈ 1008 Hz, log (50.4) / log (1000) ≈ 0.567, and 255 × 0.567 rounds
    // to point 145.
    const auto point = juce::roundToInt (255.0 * std::log ((bin * 48000.0 / 2048.0) / 20.0) / std::log (1000.0));
    const auto target = fixture.display.getOutputTarget()[(size_t) point];
    ASSERT_GT (target, -12.0f);
    // A full-scale cosine reads 0 dB in its own bin.
    EXPECT_NEAR (fixture.display.getOutputBinsDb()[bin], 0.0f, 0.01f);

    const auto afterFirstTick = fixture.display.getOutputCurve()[(size_t) point];
    // The curve starts at the -84 dB floor and closes 1 - exp (-0.016 / 0.028) ≈ 43% of the gap to
    // the target per 16 ms tick.
    EXPECT_NEAR (afterFirstTick, -84.0f + (target + 84.0f) * (1.0f - std::exp (-frameStep / 0.028f)), 0.01f);

    // A 10 s step is limited to 0.1 s, so this tick closes about 97% of the remaining gap rather
    // than all of it.
    fixture.display.updateFromProcessor (10.0f);
    const auto expected = afterFirstTick + (target - afterFirstTick) * (1.0f - std::exp (-0.1f / 0.028f));
    EXPECT_NEAR (fixture.display.getOutputCurve()[(size_t) point], expected, 0.01f);
}

TEST (FrequencyDisplayUpdate, WithoutFramesTheCurvesSinkToTheFloor)
{
    DisplayFixture fixture;
    fixture.showTone (43, 1.0f);
    fixture.settle (8);   // 128 ms without a new frame: within the 150 ms timeout
    const auto peakBefore = *std::max_element (fixture.display.getOutputTarget().begin(), fixture.display.getOutputTarget().end());
    EXPECT_GT (peakBefore, -12.0f);

    // The frame is now 160 ms old, past the timeout, so every target point drops to the -84 dB
    // floor.
    fixture.settle (2);   // 160 ms
    for (auto db : fixture.display.getOutputTarget())
        ASSERT_FLOAT_EQ (db, -84.0f);

    // 200 more ticks, 3.2 s, bring both smoothed curves down onto the floor.
    fixture.settle (200);
    for (auto db : fixture.display.getOutputCurve())
        ASSERT_FLOAT_EQ (db, -84.0f);
    for (auto db : fixture.display.getInputCurve())
        ASSERT_FLOAT_EQ (db, -84.0f);
}

TEST (FrequencyDisplayLabels, CrossoverLabelsKeep80PixelsApartInsideTheComponent)
{
    struct Case
    {
        std::array<float, 3> handles;
        std::array<float, 3> expected;
    };

    // An uncrowded label sits 38 px left of its handle (200 → 162). Crowded labels are pushed
    // right to stay 80 px apart (500, 510, 520 → 462, 542, 622); at the left edge the first is
    // clamped to 0, and at the right edge the last stops at 964 and the others are pushed left.
    const Case cases[] {
        { { 200.0f, 500.0f, 800.0f }, { 162.0f, 462.0f, 762.0f } },
        { { 500.0f, 510.0f, 520.0f }, { 462.0f, 542.0f, 622.0f } },
        { { 20.0f, 22.0f, 25.0f }, { 0.0f, 80.0f, 160.0f } },
        { { 1015.0f, 1018.0f, 1020.0f }, { 804.0f, 884.0f, 964.0f } },
    };

    for (const auto& c : cases)
    {
        const auto labels = Display::crossoverLabelPositions (c.handles, 1040);
        EXPECT_EQ (labels, c.expected) << c.handles[0];
    }
}

TEST (FrequencyDisplayLabels, HandleLabelsRoundWhileHintsTruncate)
{
    struct Case
    {
        float frequency;
        const char* label;
        const char* hint;
    };

    // Handle labels round, so 999.6 Hz gives "1000 Hz" and 1234 Hz "1.23 kHz", while hints cut
    // digits off, giving "999 Hz" and "1.2 kHz". Index 1 is shown as crossover 2.
    const Case cases[] {
        { 999.6f, "1000 Hz", "Crossover 2 - 999 Hz" },
        { 1234.0f, "1.23 kHz", "Crossover 2 - 1.2 kHz" },
        { 1000.0f, "1.00 kHz", "Crossover 2 - 1.0 kHz" },
        { 199.6f, "200 Hz", "Crossover 2 - 199 Hz" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (SpectrumScale::frequencyLabel (c.frequency), c.label);
        EXPECT_EQ (Display::crossoverHint (1, c.frequency), c.hint);
    }
}

TEST (FrequencyDisplayMouse, HoverFindsTheNearestHandleAndReportsIt)
{
    DisplayFixture fixture;
    // Crossovers 2 and 3 share one frequency, so a single hover must choose between them.
    Testing::setParameter (fixture.processor, ParameterIDs::crossover (1), 1234.0f);
    Testing::setParameter (fixture.processor, ParameterIDs::crossover (2), 1234.0f);
    // One tick lets the display take the new parameter values.
    fixture.settle (1);

    fixture.hoverAt (fixture.handleX (1) + 3.0f);   // crossovers 2 and 3 coincide: the lower wins
    // 9.5 px from the 200 Hz handle still reports it, while 10.5 px gives an empty hint and the
    // normal cursor.
    fixture.hoverAt (fixture.handleX (0) - 9.5f);
    fixture.hoverAt (fixture.handleX (0) - 10.5f);
    EXPECT_EQ (fixture.hints, (juce::StringArray { "Crossover 2 - 1.2 kHz", "Crossover 1 - 200 Hz", "" }));
    EXPECT_EQ (fixture.display.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    fixture.hoverAt (fixture.handleX (0));
    EXPECT_EQ (fixture.display.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    // Leaving the component clears the hint with an empty message and restores the cursor.
    fixture.display.mouseExit (fixture.eventAt (0.0f));
    EXPECT_EQ (fixture.hints[fixture.hints.size() - 1], "");
    EXPECT_EQ (fixture.display.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (FrequencyDisplayMouse, DraggingStopsAtTheLimitsAndShortOfTheNeighbours)
{
    struct Case
    {
        int crossover;
        float mouseX;
        float expectedHz;
    };

    // Mouse x -500 and 2000 lie beyond the plot, so each drag reaches a limit: 20 Hz or 20 kHz at
    // the ends, otherwise a neighbour's default (200, 1000 or 5000 Hz) divided or multiplied by
    // 1.26.
    const Case cases[] {
        { 0, -500.0f, 20.0f },
        { 0, 2000.0f, 794.0f },     // 1000 / 1.26
        { 1, -500.0f, 252.0f },     // 200 * 1.26
        { 1, 2000.0f, 3968.0f },    // 5000 / 1.26
        { 2, -500.0f, 1260.0f },    // 1000 * 1.26
        { 2, 2000.0f, 20000.0f },
    };

    for (const auto& c : cases)
    {
        DisplayFixture fixture;
        // Each drag passes x 300 before the extreme, so the handle moves in more than one step.
        fixture.drag (c.crossover, { 300.0f, c.mouseX });
        const auto id = ParameterIDs::crossover (c.crossover);
        EXPECT_NEAR (Testing::getParameter (fixture.processor, id), c.expectedHz, 0.5f) << id << " to " << c.mouseX;
        EXPECT_NEAR (fixture.display.getCrossoverFrequency (c.crossover), c.expectedHz, 0.5f) << id;
    }
}

TEST (FrequencyDisplayMouse, OneDragIsOneGestureAndOneUndoStep)
{
    struct GestureCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.add (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.add (index); }
        juce::Array<int> begun, ended;
    };

    DisplayFixture fixture;
    GestureCounter gestures;
    fixture.processor.addListener (&gestures);

    // Crossover 3 starts at 5000 Hz and is dragged right through three positions, which must still
    // make one gesture.
    fixture.drag (2, { 700.0f, 760.0f, 820.0f });
    Testing::runMessageLoop (250);
    fixture.processor.removeListener (&gestures);

    const auto index = fixture.processor.parameters.getParameter (ParameterIDs::crossover (2))->getParameterIndex();
    EXPECT_EQ (gestures.begun, juce::Array<int> { index });
    EXPECT_EQ (gestures.ended, juce::Array<int> { index });

    auto& undo = fixture.processor.undoManager;
    EXPECT_EQ (undo.getUndoDescription(), "Adjust crossover 3");
    EXPECT_GT (Testing::getParameter (fixture.processor, ParameterIDs::crossover (2)), 5000.0f);
    // One undo returns to the 5000 Hz default and leaves nothing more to undo, so all drag steps
    // formed one transaction.
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (Testing::getParameter (fixture.processor, ParameterIDs::crossover (2)), 5000.0f);
    EXPECT_FALSE (undo.canUndo());
}

TEST (FrequencyDisplayMouse, AClickAwayFromTheHandlesChangesNothing)
{
    DisplayFixture fixture;
    // If the plot runs from x 20 over 1000 px, as the glow test assumes, x 400 is about 47 px from
    // the 200 Hz handle, so the press picks no handle.
    fixture.display.mouseDown (fixture.eventAt (400.0f));
    fixture.display.mouseDrag (fixture.eventAt (900.0f));
    fixture.display.mouseUp (fixture.eventAt (900.0f));

    const float defaults[] { 200.0f, 1000.0f, 5000.0f };

    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ (Testing::getParameter (fixture.processor, ParameterIDs::crossover (k)), defaults[k]);
}

//==============================================================================
TEST (FrequencyDisplayPainting, IdleShowsTintsGridLegendAndHandles)
{
    DisplayFixture fixture;
    const auto plot = fixture.display.getPlotArea();
    const auto image = fixture.paint();
    const auto bg = Palette::background;

    const auto midY = (int) SpectrumScale::levelToY (-36.0f, plot.getBottom(), plot.getHeight());
    const auto highX = (int) SpectrumScale::frequencyToX (10000.0f, plot.getX(), plot.getWidth());
    // At 10 kHz and -36 dB only the HIGH band's 4.5% tint lies over the background.
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (highX, midY), tinted (bg, Palette::bandHigh, 0.045f), 2));

    const auto gridY = juce::roundToInt (SpectrumScale::levelToY (-24.0f, plot.getBottom(), plot.getHeight()));
    // The -24 dB grid line adds the secondary text colour at 10% over that tint.
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (highX, gridY),
                                  tinted (tinted (bg, Palette::bandHigh, 0.045f), Palette::textSecondary, 0.1f), 2));

    EXPECT_GT (Testing::countPixelsNear (image, { 20, 7, 17, 4 }, Palette::textSecondary, 70), 8);   // input legend line
    EXPECT_GT (Testing::countPixelsNear (image, { 98, 7, 17, 4 }, Palette::accent, 70), 8);          // output legend line

    // Idle handle of crossover 2 (1 kHz): dark body, grey grips.
    const auto handleX = juce::roundToInt (fixture.handleX (1));
    const auto centreY = (int) plot.getCentreY();
    // Three pixels left of the centre is the handle body; one pixel left is a grip.
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (handleX - 3, centreY), Palette::handleFill, 2));
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (handleX - 1, centreY), Palette::textSecondary, 2));

    // Frequency labels below the plot.
    EXPECT_GT (Testing::countPixelsNear (image, { handleX - 20, (int) plot.getBottom() + 2, 40, 14 }, Palette::textDisabled, 20), 5);
}

TEST (FrequencyDisplayPainting, AHoveredHandleTurnsAccent)
{
    DisplayFixture fixture;
    fixture.hoverAt (fixture.handleX (1));
    const auto image = fixture.paint();
    const auto handleX = juce::roundToInt (fixture.handleX (1));
    const auto centreY = (int) fixture.display.getPlotArea().getCentreY();

    // Hovered, the body turns accent and the grip takes the background colour.
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (handleX - 3, centreY), Palette::accent, 2));
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (handleX - 1, centreY), Palette::background, 2));
}

TEST (FrequencyDisplayPainting, ASpectrumGlowsInItsBandUnderTheOutputCurve)
{
    DisplayFixture quiet, loud;
    // 21 × 48000 / 2048 ≈ 492 Hz.
    loud.showTone (21, 1.0f);   // about 500 Hz, in the LOW MID band
    loud.settle (5);
    const auto plot = loud.display.getPlotArea();
    const auto x = (int) SpectrumScale::frequencyToX (21 * 48000.0f / 2048.0f, plot.getX(), plot.getWidth());
    const auto y = (int) SpectrumScale::levelToY (-60.0f, plot.getBottom(), plot.getHeight());

    const auto withGlow = loud.paint().getPixelAt (x, y);
    const auto without = quiet.paint().getPixelAt (x, y);
    EXPECT_GT (Testing::channelDistance (withGlow, without), 10);
    // The glow must move the pixel towards the LOW MID colour, not merely change it.
    EXPECT_LT (Testing::channelDistance (withGlow, Palette::bandLowMid), Testing::channelDistance (without, Palette::bandLowMid));

    // Turns x back into a curve point, assuming the plot starts at x 20 and is 1000 px wide, then
    // looks for accent pixels within 3 px of the curve there.
    const auto curveY = (int) SpectrumScale::levelToY (loud.display.getOutputCurve()[(size_t) juce::roundToInt (255.0f * (float) (x - 20) / 1000.0f)], plot.getBottom(), plot.getHeight());
    EXPECT_GT (Testing::countPixelsNear (loud.paint(), { x - 3, curveY - 3, 7, 7 }, Palette::accent, 40), 0);
}

TEST (FrequencyDisplayPainting, SoloDimsTheOtherBandsAndMuteShowsRed)
{
    DisplayFixture fixture;
    Testing::setParameter (fixture.processor, ParameterIDs::bandSolo (1), 1.0f);
    Testing::setParameter (fixture.processor, ParameterIDs::bandMute (3), 1.0f);
    fixture.settle (1);

    const auto plot = fixture.display.getPlotArea();
    const auto image = fixture.paint();
    const auto bg = Palette::background;
    const auto midY = (int) SpectrumScale::levelToY (-36.0f, plot.getBottom(), plot.getHeight());
    const auto lowX = (int) SpectrumScale::frequencyToX (60.0f, plot.getX(), plot.getWidth());
    const auto lowMidX = (int) SpectrumScale::frequencyToX (450.0f, plot.getX(), plot.getWidth());
    const auto highX = (int) SpectrumScale::frequencyToX (10000.0f, plot.getX(), plot.getWidth());
    const auto top = (int) plot.getY();

    // Bands outside a solo have their tint cut to 18%, then 78% of the background laid over it.
    const auto dimmedLow = tinted (tinted (bg, Palette::bandLow, 0.045f * 0.18f), bg, 0.78f);
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (lowX, midY), dimmedLow, 2));
    // The soloed band's tint rises to 1.2 times the idle 4.5%.
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (lowMidX, midY), tinted (bg, Palette::bandLowMid, 0.045f * 1.2f), 2));

    // The soloed band's top edge carries the solo colour at 90%; the muted HIGH band, also dimmed
    // by the solo, gets the mute colour at 50% one pixel lower.
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (lowMidX, top), tinted (tinted (bg, Palette::bandLowMid, 0.054f), Palette::solo, 0.9f), 3));
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (highX, top + 1), tinted (tinted (tinted (bg, Palette::bandHigh, 0.0081f), bg, 0.78f), Palette::mute, 0.5f), 3));

    const juce::Rectangle<int> labelRows (0, top + 7, 1040, 16);
    EXPECT_GT (Testing::countPixelsNear (image, labelRows.withX (lowMidX - 30).withWidth (60), Palette::solo, 60), 5);   // "SOLO"
    EXPECT_GT (Testing::countPixelsNear (image, labelRows.withX (highX - 30).withWidth (60), Palette::mute, 60), 5);     // "MUTED"
}

TEST (FrequencyDisplayPainting, ANarrowBandShowsItsStateWithoutText)
{
    DisplayFixture fixture;
    Testing::setParameter (fixture.processor, ParameterIDs::crossover (0), 900.0f);   // LOW MID only 15 px wide
    Testing::setParameter (fixture.processor, ParameterIDs::bandMute (1), 1.0f);
    fixture.settle (1);

    const auto plot = fixture.display.getPlotArea();
    // One pixel in from each handle, so the sampled span lies inside the band.
    const auto left = (int) std::ceil (fixture.handleX (0)) + 1;
    const auto right = (int) fixture.handleX (1) - 1;
    const auto image = fixture.paint();

    const auto bg = Palette::background;
    const auto bar = tinted (tinted (tinted (bg, Palette::bandLowMid, 0.0081f), bg, 0.78f), Palette::mute, 0.5f);
    // The muted bar still shows at the top of the narrow band, but its label row holds no
    // mute-coloured text.
    EXPECT_TRUE (Testing::isNear (image.getPixelAt ((left + right) / 2, (int) plot.getY()), bar, 3));
    EXPECT_EQ (Testing::countPixelsNear (image, { left, (int) plot.getY() + 7, right - left, 16 }, Palette::mute, 110), 0);
}
}
