#include "dsp/BinSignals.h"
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
            return Display::frequencyToX (display.getCrossoverFrequency (crossover), display.getPlotArea());
        }

        juce::MouseEvent eventAt (float x, float y = 99.0f) { return Testing::mouseEventAt (display, { x, y }, { x, y }); }

        void hoverAt (float x) { display.mouseMove (eventAt (x)); }

        void drag (int crossover, std::initializer_list<float> xs)
        {
            const auto start = handleX (crossover);
            display.mouseDown (eventAt (start));

            for (auto x : xs)
                display.mouseDrag (Testing::mouseEventAt (display, { x, 20.0f }, { start, 99.0f }));

            display.mouseUp (eventAt (xs.size() > 0 ? *std::prev (xs.end()) : start));
        }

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

    Display::DisplayPoints filled (float db)
    {
        Display::DisplayPoints points {};
        points.fill (db);
        return points;
    }

    SpectrumAnalyser::SpectrumDb flatSpectrum (float db)
    {
        SpectrumAnalyser::SpectrumDb bins {};
        bins.fill (db);
        return bins;
    }

    juce::Colour tinted (juce::Colour base, juce::Colour colour, float alpha)
    {
        return base.overlaidWith (colour.withAlpha (alpha));
    }
}

TEST (FrequencyDisplayAxes, MapFrequencyAndLevelOntoThePlot)
{
    const juce::Rectangle<float> plot (20.0f, 42.0f, 1000.0f, 114.0f);

    EXPECT_FLOAT_EQ (Display::frequencyToX (20.0f, plot), 20.0f);
    EXPECT_NEAR (Display::frequencyToX (632.456f, plot), 520.0f, 0.01f);
    EXPECT_FLOAT_EQ (Display::frequencyToX (20000.0f, plot), 1020.0f);
    EXPECT_NEAR (Display::xToFrequency (Display::frequencyToX (1234.0f, plot), plot), 1234.0f, 0.01f);

    EXPECT_FLOAT_EQ (Display::dbToY (-84.0f, plot), 156.0f);
    EXPECT_FLOAT_EQ (Display::dbToY (6.0f, plot), 42.0f);
    EXPECT_FLOAT_EQ (Display::dbToY (-120.0f, plot), 156.0f);
    EXPECT_NEAR (Display::dbToY (0.0f, plot), 156.0f - 114.0f * 84.0f / 90.0f, 1.0e-4f);

    EXPECT_FLOAT_EQ (Display::pointFrequency (0), 20.0f);
    EXPECT_NEAR (Display::pointFrequency (255), 20000.0f, 0.1f);
    EXPECT_FLOAT_EQ (Display::pointX (255, plot), 1020.0f);
}

TEST (FrequencyDisplayPoints, ABinCentredFullScaleToneReadsSomewhatLowerThanItsBin)
{
    SpectrumAnalyser analyser;
    const auto binWidth = 48000.0 / 2048.0;
    const auto point = 200;
    const auto bin = juce::roundToInt (Display::pointFrequency (point) / binWidth);
    const auto tone = Testing::binCosine (bin, 1.0f);
    const auto spectrum = analyser.computeSpectrumDb (tone, tone);

    ASSERT_NEAR (spectrum[(size_t) bin], 0.0f, 0.01f);
    const auto points = Display::binsToDisplayPoints (spectrum, binWidth);
    EXPECT_LT (points[point], -1.0f);
    EXPECT_GT (points[point], -12.0f);
}

TEST (FrequencyDisplayPoints, FlatSpectraAreClampedAndBinsBeyondNyquistReadTheFloor)
{
    struct Case
    {
        float binDb;
        double sampleRate;
        float expectedLow, expectedHigh;
    };

    const Case cases[] {
        { -30.0f, 48000.0, -30.0f, -30.0f },
        { 20.0f, 48000.0, 6.0f, 6.0f },
        { -100.0f, 48000.0, -84.0f, -84.0f },
        { -30.0f, 16000.0, -30.0f, -84.0f },   // 20 kHz lies above bin 1024
    };

    for (const auto& c : cases)
    {
        const auto points = Display::binsToDisplayPoints (flatSpectrum (c.binDb), c.sampleRate / 2048.0);
        EXPECT_NEAR (points.front(), c.expectedLow, 1.0e-3f) << c.binDb << " at " << c.sampleRate;
        EXPECT_NEAR (points.back(), c.expectedHigh, 1.0e-3f) << c.binDb << " at " << c.sampleRate;
    }
}

TEST (FrequencyDisplayPoints, BinZeroIsNeverUsed)
{
    auto bins = flatSpectrum (-100.0f);
    bins[0] = 50.0f;

    for (auto db : Display::binsToDisplayPoints (bins, 48000.0 / 2048.0))
        ASSERT_FLOAT_EQ (db, -84.0f);
}

TEST (FrequencyDisplaySmoothing, RisesFastFallsSlowlyAndSnapsWhenClose)
{
    struct Case
    {
        float from, to, expected;
    };

    const Case cases[] {
        { -60.0f, -40.0f, -60.0f + 20.0f * (1.0f - std::exp (-frameStep / 0.028f)) },
        { -40.0f, -60.0f, -40.0f - 20.0f * (1.0f - std::exp (-frameStep / 0.18f)) },
        { -40.0f, -40.04f, -40.04f },
    };

    for (const auto& c : cases)
    {
        auto curve = filled (c.from);
        EXPECT_TRUE (Display::smoothTowards (curve, filled (c.to), frameStep));
        EXPECT_NEAR (curve[17], c.expected, 1.0e-4f) << c.from << " to " << c.to;
    }

    auto settled = filled (-50.0f);
    EXPECT_FALSE (Display::smoothTowards (settled, filled (-50.0f), frameStep));
}

TEST (FrequencyDisplayUpdate, EasesTowardsANewFrameAndALongStallCountsAsOneTenthOfASecond)
{
    DisplayFixture fixture;
    const auto bin = 43;   // about 1 kHz
    fixture.showTone (bin, 1.0f);

    const auto point = juce::roundToInt (255.0 * std::log ((bin * 48000.0 / 2048.0) / 20.0) / std::log (1000.0));
    const auto target = fixture.display.getOutputTarget()[(size_t) point];
    ASSERT_GT (target, -12.0f);
    EXPECT_NEAR (fixture.display.getOutputBinsDb()[bin], 0.0f, 0.01f);

    const auto afterFirstTick = fixture.display.getOutputCurve()[(size_t) point];
    EXPECT_NEAR (afterFirstTick, -84.0f + (target + 84.0f) * (1.0f - std::exp (-frameStep / 0.028f)), 0.01f);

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

    fixture.settle (2);   // 160 ms
    for (auto db : fixture.display.getOutputTarget())
        ASSERT_FLOAT_EQ (db, -84.0f);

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

    const Case cases[] {
        { 999.6f, "1000 Hz", "Crossover 2 - 999 Hz" },
        { 1234.0f, "1.23 kHz", "Crossover 2 - 1.2 kHz" },
        { 1000.0f, "1.00 kHz", "Crossover 2 - 1.0 kHz" },
        { 199.6f, "200 Hz", "Crossover 2 - 199 Hz" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Display::crossoverLabelText (c.frequency), c.label);
        EXPECT_EQ (Display::crossoverHint (1, c.frequency), c.hint);
    }
}

TEST (FrequencyDisplayMouse, HoverFindsTheNearestHandleAndReportsIt)
{
    DisplayFixture fixture;
    Testing::setParameter (fixture.processor, ParameterIDs::crossover (1), 1234.0f);
    Testing::setParameter (fixture.processor, ParameterIDs::crossover (2), 1234.0f);
    fixture.settle (1);

    fixture.hoverAt (fixture.handleX (1) + 3.0f);   // crossovers 2 and 3 coincide: the lower wins
    fixture.hoverAt (fixture.handleX (0) - 9.5f);
    fixture.hoverAt (fixture.handleX (0) - 10.5f);
    EXPECT_EQ (fixture.hints, (juce::StringArray { "Crossover 2 - 1.2 kHz", "Crossover 1 - 200 Hz", "" }));
    EXPECT_EQ (fixture.display.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    fixture.hoverAt (fixture.handleX (0));
    EXPECT_EQ (fixture.display.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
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

    fixture.drag (2, { 700.0f, 760.0f, 820.0f });
    Testing::runMessageLoop (250);
    fixture.processor.removeListener (&gestures);

    const auto index = fixture.processor.parameters.getParameter (ParameterIDs::crossover (2))->getParameterIndex();
    EXPECT_EQ (gestures.begun, juce::Array<int> { index });
    EXPECT_EQ (gestures.ended, juce::Array<int> { index });

    auto& undo = fixture.processor.undoManager;
    EXPECT_EQ (undo.getUndoDescription(), "Adjust crossover 3");
    EXPECT_GT (Testing::getParameter (fixture.processor, ParameterIDs::crossover (2)), 5000.0f);
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (Testing::getParameter (fixture.processor, ParameterIDs::crossover (2)), 5000.0f);
    EXPECT_FALSE (undo.canUndo());
}

TEST (FrequencyDisplayMouse, AClickAwayFromTheHandlesChangesNothing)
{
    DisplayFixture fixture;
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

    const auto midY = (int) Display::dbToY (-36.0f, plot);
    const auto highX = (int) Display::frequencyToX (10000.0f, plot);
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (highX, midY), tinted (bg, Palette::bandHigh, 0.045f), 2));

    const auto gridY = juce::roundToInt (Display::dbToY (-24.0f, plot));
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (highX, gridY),
                                  tinted (tinted (bg, Palette::bandHigh, 0.045f), Palette::textSecondary, 0.1f), 2));

    EXPECT_GT (Testing::countPixelsNear (image, { 20, 7, 17, 4 }, Palette::textSecondary, 70), 8);   // input legend line
    EXPECT_GT (Testing::countPixelsNear (image, { 98, 7, 17, 4 }, Palette::accent, 70), 8);          // output legend line

    // Idle handle of crossover 2 (1 kHz): dark body, grey grips.
    const auto handleX = juce::roundToInt (fixture.handleX (1));
    const auto centreY = (int) plot.getCentreY();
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

    EXPECT_TRUE (Testing::isNear (image.getPixelAt (handleX - 3, centreY), Palette::accent, 2));
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (handleX - 1, centreY), Palette::background, 2));
}

TEST (FrequencyDisplayPainting, ASpectrumGlowsInItsBandUnderTheOutputCurve)
{
    DisplayFixture quiet, loud;
    loud.showTone (21, 1.0f);   // about 500 Hz, in the LOW MID band
    loud.settle (5);
    const auto plot = loud.display.getPlotArea();
    const auto x = (int) Display::frequencyToX (21 * 48000.0f / 2048.0f, plot);
    const auto y = (int) Display::dbToY (-60.0f, plot);

    const auto withGlow = loud.paint().getPixelAt (x, y);
    const auto without = quiet.paint().getPixelAt (x, y);
    EXPECT_GT (Testing::channelDistance (withGlow, without), 10);
    EXPECT_LT (Testing::channelDistance (withGlow, Palette::bandLowMid), Testing::channelDistance (without, Palette::bandLowMid));

    const auto curveY = (int) Display::dbToY (loud.display.getOutputCurve()[(size_t) juce::roundToInt (255.0f * (float) (x - 20) / 1000.0f)], plot);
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
    const auto midY = (int) Display::dbToY (-36.0f, plot);
    const auto lowX = (int) Display::frequencyToX (60.0f, plot);
    const auto lowMidX = (int) Display::frequencyToX (450.0f, plot);
    const auto highX = (int) Display::frequencyToX (10000.0f, plot);
    const auto top = (int) plot.getY();

    const auto dimmedLow = tinted (tinted (bg, Palette::bandLow, 0.045f * 0.18f), bg, 0.78f);
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (lowX, midY), dimmedLow, 2));
    EXPECT_TRUE (Testing::isNear (image.getPixelAt (lowMidX, midY), tinted (bg, Palette::bandLowMid, 0.045f * 1.2f), 2));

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
    const auto left = (int) std::ceil (fixture.handleX (0)) + 1;
    const auto right = (int) fixture.handleX (1) - 1;
    const auto image = fixture.paint();

    const auto bg = Palette::background;
    const auto bar = tinted (tinted (tinted (bg, Palette::bandLowMid, 0.0081f), bg, 0.78f), Palette::mute, 0.5f);
    EXPECT_TRUE (Testing::isNear (image.getPixelAt ((left + right) / 2, (int) plot.getY()), bar, 3));
    EXPECT_EQ (Testing::countPixelsNear (image, { left, (int) plot.getY() + 7, right - left, 16 }, Palette::mute, 110), 0);
}
}
