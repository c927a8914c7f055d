/*
 * Draws a two-channel level meter whose shown values move on its own timer, not on each setLevels
 * call. setLevels only stores the latest dB values. Every 33 ms tick converts them to a 0 to 1
 * position, applies instant rise and exponential fall, updates a held peak marker, and repaints
 * only if a channel moved. paint then picks one of two layouts, both coloured by the same green,
 * amber and red zones. The tall layout draws two gradient bars with an optional dB scale and L/R
 * labels. The wide layout draws two rows of square segments.
 */
#include "gui/LevelMeterComponent.h"

#include "gui/Fonts.h"
#include "gui/Palette.h"

namespace Tarnwhelm
{
namespace
{
    constexpr float minimumDb = -60.0f;
    constexpr float maximumDb = 6.0f;
    constexpr int scaleWidth = 20;
    constexpr int scaleBottomSpace = 14;
    constexpr int barGap = 2;
    constexpr float segmentSpacing = 1.5f;
    constexpr float scaleDbMarks[] { 0.0f, -12.0f, -24.0f };

    /** Two bars side by side in a width, 2 px apart; the gap and the second bar take what is left. */
    std::pair<juce::Range<int>, juce::Range<int>> splitInTwo (int start, int length)
    {
        // Example: length 40 gives a first bar of 19, a gap of 2, and a second bar of 19 starting
        // at start + 21.
        const auto first = juce::jmax (0, juce::jmin (length, (length - barGap) / 2));
        const auto gap = juce::jmin (length - first, barGap);
        const auto secondStart = start + first + gap;
        return { { start, start + first }, { secondStart, secondStart + juce::jmax (0, length - first - gap) } };
    }

    void fillGlowingSquare (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 36));
        g.fillRoundedRectangle (square.expanded (0.5f), 2.0f);
        g.setColour (colour);
        g.fillRoundedRectangle (square, 1.5f);
    }
}

LevelMeterComponent::LevelMeterComponent()
{
    startTimer (tickMilliseconds);
}

LevelMeterComponent::~LevelMeterComponent()
{
    stopTimer();
}

void LevelMeterComponent::setLevels (float leftDb, float rightDb)
{
    levelDb[0] = leftDb;
    levelDb[1] = rightDb;
}

float LevelMeterComponent::dbToMeterPosition (float db)
{
    // Example: -27 dB gives (-27 + 60) / 66 = 0.5. Anything below -60 dB clamps to 0, and anything
    // above +6 dB clamps to 1.
    return juce::jlimit (0.0f, 1.0f, (db - minimumDb) / (maximumDb - minimumDb));
}

juce::Colour LevelMeterComponent::zoneColour (float position)
{
    // On the dB scale, 0.55 is about -23.7 dB and 0.88 is about -1.9 dB. A position of 0.65
    // returns the colour halfway from green to amber.
    if (position <= 0.55f)
        return Palette::meterGreen;

    if (position <= 0.75f)
        return Palette::meterGreen.interpolatedWith (Palette::meterAmber, (position - 0.55f) / 0.2f);

    if (position <= 0.88f)
        return Palette::meterAmber;

    return Palette::meterAmber.interpolatedWith (Palette::meterRed, (position - 0.88f) / 0.12f);
}

void LevelMeterComponent::timerCallback()
{
    const auto leftChanged = advanceChannel (0);
    const auto rightChanged = advanceChannel (1);

    if (leftChanged || rightChanged)
        repaint();
}

bool LevelMeterComponent::advanceChannel (int channel)
{
    const auto previousDisplay = displayLevel[channel];
    const auto previousPeak = peakLevel[channel];
    const auto target = dbToMeterPosition (levelDb[channel]);
    auto& display = displayLevel[channel];

    // Rises jump straight to the target. Falls close 30% of the remaining gap each tick, so 1.0
    // falling to silence shows 0.7, 0.49, 0.343 and so on.
    if (target > display)
        display = target;
    else
        display += (target - display) * releaseFactor;

    // Without this floor the exponential fall would approach zero forever, and the change check
    // below would keep requesting repaints.
    if (display < 0.0001f)
        display = 0.0f;

    // Reaching or matching the peak restarts the 30-tick hold. Once the hold runs out, the marker
    // drops 0.02 per tick, so a full-scale peak needs 50 ticks to reach zero.
    if (display >= peakLevel[channel])
    {
        peakLevel[channel] = display;
        peakHoldTicks[channel] = holdTicks;
    }
    else if (peakHoldTicks[channel] < 1)
    {
        peakLevel[channel] = juce::jmax (0.0f, peakLevel[channel] - peakFallPerTick);
    }
    else
    {
        --peakHoldTicks[channel];
    }

    return display != previousDisplay || peakLevel[channel] != previousPeak;
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    // Example: 30 x 100 draws bars and 200 x 20 draws segment rows. A size exactly twice as tall
    // as wide still counts as wide.
    if (getHeight() > 2 * getWidth())
        paintVertical (g);
    else
        paintHorizontal (g);
}

void LevelMeterComponent::resized()
{
}

void LevelMeterComponent::paintVertical (juce::Graphics& g)
{
    const auto barHeight = juce::jmax (0, getHeight() - 1 - (showScale ? scaleBottomSpace : 1));
    const auto areaX = showScale ? scaleWidth : 0;
    const auto areaWidth = juce::jmax (0, getWidth() - areaX);
    const auto [left, right] = splitInTwo (areaX, areaWidth);

    if (showScale)
        drawScale (g, barHeight);

    drawVerticalBar (g, { left.getStart(), 1, left.getLength(), barHeight }, displayLevel[0], peakLevel[0]);
    drawVerticalBar (g, { right.getStart(), 1, right.getLength(), barHeight }, displayLevel[1], peakLevel[1]);

    if (showScale)
    {
        g.setColour (Palette::textSecondary);
        g.setFont (Fonts::regular (10.0f));
        g.drawText ("L", left.getStart() - 1, getHeight() - 12, left.getLength() + 2, 12, juce::Justification::centred);
        g.drawText ("R", right.getStart() - 1, getHeight() - 12, right.getLength() + 2, 12, juce::Justification::centred);
    }
}

void LevelMeterComponent::drawScale (juce::Graphics& g, int barHeight)
{
    g.setColour (Palette::textSecondary);
    g.setFont (Fonts::regular (10.0f));

    for (auto db : scaleDbMarks)
    {
        // Example: with barHeight 100, 0 dB sits at position 60/66, about 0.909, so its mark is
        // drawn at y of roughly 10.1.
        const auto y = 1.0f + (float) barHeight - (float) barHeight * dbToMeterPosition (db);
        g.drawText (juce::String ((int) db), 0, juce::roundToInt (y) - 6, 16, 12, juce::Justification::centredRight, true);
        g.fillRect (17.0f, y, 2.0f, 1.0f);
    }
}

void LevelMeterComponent::drawVerticalBar (juce::Graphics& g, juce::Rectangle<int> bar, float level, float peak)
{
    const auto area = bar.toFloat();
    const auto bottom = area.getBottom();
    const auto height = area.getHeight();

    g.setColour (Palette::meterTrack);
    g.fillRoundedRectangle (area, 2.0f);

    if (level > 0.001f)
    {
        const auto top = bottom - height * level;
        juce::Graphics::ScopedSaveState clip (g);
        // The code clips to the lit part and then fills the whole bar. This ties the gradient to
        // the full height, so a given height shows the same colour at every level.
        g.reduceClipRegion (juce::Rectangle<float> (area.getX(), top, area.getWidth(), bottom - top).toNearestInt());

        // The gradient runs bottom to top with stops at 0.55, 0.75 and 0.88, the same points
        // zoneColour uses, so the peak line matches the bar beneath it.
        juce::ColourGradient gradient (Palette::meterGreen, 0.0f, bottom, Palette::meterRed, 0.0f, area.getY(), false);
        gradient.addColour (0.55, Palette::meterGreen);
        gradient.addColour (0.75, Palette::meterAmber);
        gradient.addColour (0.88, Palette::meterAmber);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (area, 2.0f);
    }

    if (peak > 0.01f)
    {
        g.setColour (zoneColour (peak).brighter (0.3f));
        g.fillRect (area.getX(), bottom - height * peak, area.getWidth(), 1.5f);
    }
}

void LevelMeterComponent::paintHorizontal (juce::Graphics& g)
{
    const auto usable = juce::jmax (0, getHeight() - 2);
    // Example: height 20 gives usable 18 and half 8, so the first row is 8 and the gap 2. The
    // second row is also 8, and the two rows sit at y = 1 and y = 11.
    const auto half = juce::jmax (0, (usable - 2) / 2);
    const auto rowHeight = juce::jmin (usable, half);
    const auto gap = juce::jmin (usable - rowHeight, barGap);
    const auto secondHeight = juce::jmax (0, juce::jmin (usable - rowHeight - gap, half));

    drawSegmentedBar (g, { 0, 1, getWidth(), rowHeight }, displayLevel[0], peakLevel[0]);
    drawSegmentedBar (g, { 0, 1 + rowHeight + gap, getWidth(), secondHeight }, displayLevel[1], peakLevel[1]);
}

void LevelMeterComponent::drawSegmentedBar (juce::Graphics& g, juce::Rectangle<int> row, float level, float peak)
{
    const auto side = (float) row.getHeight();
    // Squares are as wide as the row is tall. Example: width 100 and side 8 fit (100 + 1.5) / 9.5
    // = 10 squares using 93.5 px, so the first square starts 3.25 px in.
    const auto count = side > 0.0f ? (int) (((float) row.getWidth() + segmentSpacing) / (side + segmentSpacing)) : 0;

    if (count < 1)
        return;

    const auto usedWidth = (float) count * side + (float) (count - 1) * segmentSpacing;
    const auto firstX = (float) row.getX() + ((float) row.getWidth() - usedWidth) / 2.0f;
    const auto litCount = (int) ((float) count * level + 0.5f);
    // Lit squares round count * level, so 10 squares at level 0.5 light 5. The peak index scales
    // over count - 1, so a peak of 1 lands on the last square.
    const auto peakIndex = (int) ((float) (count - 1) * peak + 0.5f);

    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<float> square (firstX + (float) i * (side + segmentSpacing), (float) row.getY(), side, side);
        const auto colour = zoneColour ((float) i / (float) juce::jmax (1, count - 1));

        if (i < litCount)
        {
            fillGlowingSquare (g, square, colour);
        }
        else if (peak > 0.01f && i == peakIndex)
        {
            fillGlowingSquare (g, square, colour.brighter (0.2f));
        }
        else
        {
            g.setColour (Palette::meterTrack);
            g.fillRoundedRectangle (square, 1.5f);
        }
    }
}
}
