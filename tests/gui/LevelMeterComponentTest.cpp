/*
 * Tests LevelMeterComponent's static mappings, decibels to a 0-to-1 position and position to zone
 * colour, its ballistics as driven by timerCallback, and its painting in tall, slim, wide and
 * degenerate shapes. setLevels takes new levels, and only a tick moves the display and peak
 * values, so each test ticks after setLevels before reading or painting. Painted images are
 * searched for the meterTrack colour to find which columns and rows the bars occupy.
 */
#include "gui/LevelMeterComponent.h"
#include "gui/Palette.h"
#include "gui/PaintingHelpers.h"

#include <gtest/gtest.h>

namespace Tarnwhelm
{
namespace
{
    using Testing::isNear;

    // Sets the size first, since the layout of the bars depends on it.
    juce::Image paintMeter (LevelMeterComponent& meter, int width, int height)
    {
        meter.setBounds (0, 0, width, height);
        return Testing::paintOver (meter, Palette::background);
    }

    /** Columns of one pixel row that show the empty meter track. */
    std::vector<int> trackColumns (const juce::Image& image, int y)
    {
        // Scans left to right, so the columns come out in ascending x order.
        std::vector<int> columns;

        for (int x = 0; x < image.getWidth(); ++x)
            if (isNear (image.getPixelAt (x, y), Palette::meterTrack, 2))
                columns.push_back (x);

        return columns;
    }

    int trackRows (const juce::Image& image, int x)
    {
        int rows = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            if (isNear (image.getPixelAt (x, y), Palette::meterTrack, 2))
                ++rows;

        return rows;
    }

    // Calls the timer callback directly, so the ballistics advance a known number of steps with no
    // real timer running.
    void tick (LevelMeterComponent& meter, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            meter.timerCallback();
    }
}

TEST (LevelMeterComponent, PositionMapping)
{
    // Linear over a 66 dB span from -60 to +6, clamped at both ends: -27 dB is 33/66 = 0.5, 0 dB
    // is 60/66, and -90 or +12 clamp to 0 or 1.
    const std::pair<float, float> cases[] { { -90.0f, 0.0f }, { -60.0f, 0.0f }, { -27.0f, 0.5f }, { 0.0f, 60.0f / 66.0f },
                                            { 6.0f, 1.0f }, { 12.0f, 1.0f } };

    for (const auto& [db, position] : cases)
        EXPECT_FLOAT_EQ (LevelMeterComponent::dbToMeterPosition (db), position) << db;
}

TEST (LevelMeterComponent, ZoneColours)
{
    const auto green = Palette::meterGreen, amber = Palette::meterAmber, red = Palette::meterRed;
    // Green up to 0.55, amber from 0.75 to 0.88, red at 1.0; the points 0.65 and 0.94 in between
    // must be even mixes of the neighbouring colours, within 1 per channel.
    const std::pair<float, juce::Colour> cases[] {
        { 0.0f, green }, { 0.55f, green }, { 0.65f, green.interpolatedWith (amber, 0.5f) }, { 0.75f, amber },
        { 0.88f, amber }, { 0.94f, amber.interpolatedWith (red, 0.5f) }, { 1.0f, red },
    };

    for (const auto& [position, colour] : cases)
        EXPECT_TRUE (isNear (LevelMeterComponent::zoneColour (position), colour, 1)) << position;
}

TEST (LevelMeterComponent, RisesAtOnceHoldsThePeakThenLetsItFall)
{
    LevelMeterComponent meter;
    // Left at 0 dB, right at the silent bottom of the scale.
    meter.setLevels (0.0f, -60.0f);
    tick (meter);

    const auto fullScale = 60.0f / 66.0f;
    // One tick lifts both display and peak all the way to 60/66: the rise is instant.
    EXPECT_FLOAT_EQ (meter.getDisplayLevel (0), fullScale);
    EXPECT_FLOAT_EQ (meter.getPeakLevel (0), fullScale);
    EXPECT_FLOAT_EQ (meter.getDisplayLevel (1), 0.0f);

    meter.setLevels (-60.0f, -60.0f);
    tick (meter);
    // Once the input falls, the display keeps 70% of its value per tick.
    EXPECT_FLOAT_EQ (meter.getDisplayLevel (0), fullScale * 0.7f);

    // With this tick the input has been low for 30 ticks and the peak still holds at full scale.
    tick (meter, 29);
    EXPECT_FLOAT_EQ (meter.getPeakLevel (0), fullScale);

    tick (meter);
    // From the 31st tick the peak falls a fixed 0.02 per tick.
    EXPECT_FLOAT_EQ (meter.getPeakLevel (0), fullScale - 0.02f);
    tick (meter);
    EXPECT_FLOAT_EQ (meter.getPeakLevel (0), fullScale - 0.04f);

    // After 100 more ticks both values are exactly 0, with no tiny residue left.
    tick (meter, 100);
    EXPECT_EQ (meter.getDisplayLevel (0), 0.0f);
    EXPECT_EQ (meter.getPeakLevel (0), 0.0f);
}

TEST (LevelMeterComponent, ReleaseFallsThirtyPercentPerTickAndSnapsToEmpty)
{
    LevelMeterComponent meter;
    // +6 dB maps to 1.0, so the decay starts from exactly 1.
    meter.setLevels (6.0f, 6.0f);
    tick (meter);
    meter.setLevels (-60.0f, -60.0f);

    auto expected = 1.0f;
    int ticks = 0;

    // The 100-tick cap ends the loop even if the display never reaches 0.
    while (meter.getDisplayLevel (0) > 0.0f && ticks < 100)
    {
        tick (meter);
        ++ticks;
        expected *= 0.7f;

        // Mirrors the snap to empty: 0.7^25 is about 1.3e-4 and still shown, 0.7^26 is about
        // 9.4e-5 and becomes 0.
        if (expected < 0.0001f)
            expected = 0.0f;

        EXPECT_NEAR (meter.getDisplayLevel (0), expected, 1.0e-6f) << "tick " << ticks;
    }

    EXPECT_EQ (ticks, 26); // 0.7^26 is the first power below 0.0001
}

TEST (LevelMeterComponent, TallMeterWithScaleHasFivePixelBarsFiftyFiveTallAndThreeTicks)
{
    LevelMeterComponent meter;
    const auto image = paintMeter (meter, 32, 70);

    // Row 30 of a 32-px meter: two 5-px bars at 20 to 24 and 27 to 31 with a 2-px gap, pushed to
    // the right so the scale fits on the left.
    EXPECT_EQ (trackColumns (image, 30), (std::vector<int> { 20, 21, 22, 23, 24, 27, 28, 29, 30, 31 }));
    // 55 track rows in the left bar, from y 1 through y 55, as the next two checks confirm.
    EXPECT_EQ (trackRows (image, 22), 55);
    EXPECT_TRUE (isNear (image.getPixelAt (22, 1), Palette::meterTrack, 2));
    EXPECT_TRUE (isNear (image.getPixelAt (22, 55), Palette::meterTrack, 2));

    for (auto db : { 0.0f, -12.0f, -24.0f })
    {
        // Tick row = top 1 + height 55 - 55 * position: 0 dB gives 56 - 50 = 6, -12 dB gives 56 -
        // 40 = 16, -24 dB gives 56 - 30 = 26.
        const auto y = (int) (1.0f + 55.0f - 55.0f * LevelMeterComponent::dbToMeterPosition (db));
        EXPECT_TRUE (isNear (image.getPixelAt (17, y), Palette::textSecondary, 1)) << db;
        EXPECT_TRUE (isNear (image.getPixelAt (18, y), Palette::textSecondary, 1)) << db;
    }

    // Row 30 falls between the tick rows, so the scale column shows background there.
    EXPECT_TRUE (isNear (image.getPixelAt (17, 30), Palette::background, 1));
    // Channel letters below the bars, in rows 58 to 69.
    EXPECT_GT (Testing::countPixelsNear (image, { 19, 58, 7, 12 }, Palette::textSecondary, 60), 2);  // "L"
    EXPECT_GT (Testing::countPixelsNear (image, { 26, 58, 7, 12 }, Palette::textSecondary, 60), 2);  // "R"
}

TEST (LevelMeterComponent, SlimMeterWithoutScaleHasTwoThreePixelBarsAndATwoPixelGap)
{
    LevelMeterComponent meter;
    meter.showScale = false;
    const auto image = paintMeter (meter, 8, 122);

    // At width 8 with no scale the bars fill it: x 0 to 2 and 5 to 7, with x 3 and 4 left as the
    // gap.
    EXPECT_EQ (trackColumns (image, 60), (std::vector<int> { 0, 1, 2, 5, 6, 7 }));
    EXPECT_TRUE (isNear (image.getPixelAt (3, 60), Palette::background, 1));
    EXPECT_TRUE (isNear (image.getPixelAt (4, 60), Palette::background, 1));
    // The bottom row stays background; the bars end at y 120.
    EXPECT_TRUE (isNear (image.getPixelAt (1, 121), Palette::background, 1));
}

TEST (LevelMeterComponent, LitBarFollowsTheLevelWithGreenAtTheBottomAndAPeakLine)
{
    LevelMeterComponent meter;
    meter.showScale = false;
    // -27 dB maps to 0.5, so the left bar lights 60 of its 120 px.
    meter.setLevels (-27.0f, -60.0f); // half height
    tick (meter);
    const auto image = paintMeter (meter, 8, 122);

    // Bars from y 1, 120 px tall: the lit part is y 61 to 121.
    EXPECT_TRUE (isNear (image.getPixelAt (1, 100), Palette::meterGreen, 3));
    EXPECT_TRUE (isNear (image.getPixelAt (1, 40), Palette::meterTrack, 2));
    // The right channel is silent, so its bar shows only track.
    EXPECT_TRUE (isNear (image.getPixelAt (6, 100), Palette::meterTrack, 2));
    // The top lit row, y 61, is the peak line: the zone colour at position 0.5 brightened by 0.3.
    EXPECT_TRUE (isNear (image.getPixelAt (1, 61), LevelMeterComponent::zoneColour (0.5f).brighter (0.3f), 3));
}

TEST (LevelMeterComponent, WideMeterDrawsTwoRowsOfSquareSegments)
{
    LevelMeterComponent meter;
    meter.setLevels (6.0f, -60.0f);
    tick (meter);
    const auto image = paintMeter (meter, 60, 14);

    // U = 12, rows of 5 px at y 1 and 8; n = (60 + 1.5) / 6.5 = 9 segments, 57 px wide, first at x 1.5.
    EXPECT_TRUE (isNear (image.getPixelAt (4, 3), Palette::meterGreen, 3));
    // The full-scale left row runs from green in its first square to red in its last; the silent
    // right row at y 8 stays track.
    EXPECT_TRUE (isNear (image.getPixelAt (56, 3), Palette::meterRed, 3));
    EXPECT_TRUE (isNear (image.getPixelAt (4, 10), Palette::meterTrack, 2));
    EXPECT_TRUE (isNear (image.getPixelAt (56, 10), Palette::meterTrack, 2));
    // At a 6.5-px pitch the first square spans 1.5 to 6.5 and the second starts at 8, so pixel 7
    // lies in the spacing and is not track colour.
    EXPECT_FALSE (isNear (image.getPixelAt (7, 10), Palette::meterTrack, 10)); // spacing between squares
    EXPECT_TRUE (isNear (image.getPixelAt (30, 7), Palette::background, 1));    // gap between rows
}

TEST (LevelMeterComponent, DegenerateSizesDrawNothingHarmful)
{
    // Zero size, one pixel wide, one pixel tall and 3x3; the test passes as long as painting at
    // these sizes returns normally.
    for (auto [width, height] : { std::pair { 0, 0 }, { 1, 70 }, { 40, 1 }, { 3, 3 } })
    {
        LevelMeterComponent meter;
        meter.setLevels (0.0f, 0.0f);
        tick (meter);
        paintMeter (meter, width, height);
    }
}
}
