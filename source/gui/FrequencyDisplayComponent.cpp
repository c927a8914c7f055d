/*
 * Draws the input and output spectra over the band layout and lets the user drag the three
 * crossover handles. A timer polls the analyser's newest frame and the tree's raw mute, solo and
 * crossover values. It converts each frame's bins to display points and eases the shown curves
 * toward them, rebuilding paths only when they moved. paint layers tints, legend, grid, clipped
 * glow and curves, then band states, handles and frequency labels. Mouse handlers hit-test handles
 * by x alone, wrap each drag in one undo transaction and host gesture, and keep neighbouring
 * crossovers apart.
 */
#include "gui/FrequencyDisplayComponent.h"

#include "gui/Fonts.h"
#include "gui/Palette.h"
#include "processor/ParameterIDs.h"

#include <algorithm>
#include <cmath>

namespace Tarnwhelm
{
namespace
{
    // Bounds on the easing step: a stalled timer cannot jump the curves all at once, and a zero
    // gap still moves them a little.
    constexpr float minimumStepSeconds = 0.001f;
    constexpr float maximumStepSeconds = 0.1f;
    // The shortest wait without frames before the curves are sent to the floor.
    constexpr float minimumFrameTimeoutSeconds = 0.15f;
    // Horizontal pixels either side of a handle line that still count as a hit on it.
    constexpr float hitDistance = 10.0f;
    constexpr float labelWidth = 76.0f;
    // Spacing is 4 px wider than a label, so pushed-apart labels never touch.
    constexpr float labelSpacing = 80.0f;
    // Weights scale the tint and glow alphas: muted or outside an active solo, soloed, or normal
    // at 1.
    constexpr float mutedWeight = 0.18f;
    constexpr float soloedWeight = 1.2f;
    // Bands narrower than this get only their top bar, without the state text.
    constexpr float minimumLabelledBandWidth = 54.0f;
    // Alphas here are on the 0 to 255 scale of the byte overload of withAlpha.
    constexpr juce::uint8 inputCurveAlpha = 184;
    constexpr juce::uint8 outputHaloAlpha = 20;
    constexpr juce::uint8 outputCurveAlpha = 242;
    constexpr juce::uint8 handleHaloAlpha = 18;
    constexpr juce::uint8 connectorAlpha = 76;

    constexpr float gridLevelsDb[] { 0.0f, -24.0f, -48.0f, -72.0f };

    struct FrequencyLabel
    {
        float frequency;
        const char* text;
    };

    constexpr FrequencyLabel frequencyLabels[] { { 20.0f, "20" },   { 50.0f, "50" }, { 100.0f, "100" }, { 200.0f, "200" },
                                                 { 500.0f, "500" }, { 1000.0f, "1k" }, { 2000.0f, "2k" }, { 5000.0f, "5k" },
                                                 { 10000.0f, "10k" }, { 20000.0f, "20k" } };

    // A missing parameter reads as off; the raw values are floats, so anything above 0.5 counts as
    // on.
    bool isSwitchOn (const std::atomic<float>* value)
    {
        return value != nullptr && value->load() > 0.5f;
    }

    void drawLegendEntry (juce::Graphics& g, float lineX, float thickness, juce::Colour colour, const juce::String& text, float textWidth)
    {
        g.setColour (colour);
        // A 16 px sample line at legend height, with the text starting 6 px after its end.
        g.drawLine (lineX, 9.0f, lineX + 16.0f, 9.0f, thickness);
        g.drawText (text, juce::Rectangle<float> (lineX + 22.0f, 0.0f, textWidth, 18.0f), juce::Justification::centredLeft, true);
    }
}

FrequencyDisplayComponent::FrequencyDisplayComponent (juce::AudioProcessorValueTreeState& parametersToUse,
                                                      SpectrumAnalyser& analyserToUse)
    : parameters (parametersToUse), analyser (analyserToUse)
{
    for (int band = 0; band < numBands; ++band)
    {
        // Raw value pointers are fetched once; each tick then just loads the atomics.
        muteValues[(size_t) band] = parameters.getRawParameterValue (ParameterIDs::bandMute (band));
        soloValues[(size_t) band] = parameters.getRawParameterValue (ParameterIDs::bandSolo (band));
    }

    for (int crossover = 0; crossover < numCrossovers; ++crossover)
        crossoverValues[(size_t) crossover] = parameters.getRawParameterValue (ParameterIDs::crossover (crossover));

    // Targets and curves start at the floor, so the first frames rise from the bottom.
    inputTarget.fill (SpectrumScale::floorDb);
    outputTarget.fill (SpectrumScale::floorDb);
    inputCurve.fill (SpectrumScale::floorDb);
    outputCurve.fill (SpectrumScale::floorDb);

    lastTimerMs = juce::Time::getMillisecondCounterHiRes();
    // Primes the timestamp so the first update sees an almost zero gap, which the clamp lifts to
    // 0.001 s; flags and crossovers are read before the first tick.
    updateFromProcessor ((float) ((juce::Time::getMillisecondCounterHiRes() - lastTimerMs) * 0.001));
    startTimer (timerMilliseconds);
}

FrequencyDisplayComponent::~FrequencyDisplayComponent()
{
    stopTimer();
}

//==============================================================================
float FrequencyDisplayComponent::xForFrequency (float frequency) const
{
    return SpectrumScale::frequencyToX (frequency, plotArea.getX(), plotArea.getWidth());
}

float FrequencyDisplayComponent::frequencyForX (float x) const
{
    return SpectrumScale::xToFrequency (x, plotArea.getX(), plotArea.getWidth());
}

float FrequencyDisplayComponent::yForLevel (float db) const
{
    return SpectrumScale::levelToY (db, plotArea.getBottom(), plotArea.getHeight());
}

float FrequencyDisplayComponent::xForPoint (int point) const
{
    return SpectrumScale::pointX (point, plotArea.getX(), plotArea.getWidth());
}

std::array<float, FrequencyDisplayComponent::numCrossovers>
FrequencyDisplayComponent::crossoverLabelPositions (const std::array<float, numCrossovers>& handleX, int width)
{
    const auto rightmost = (float) width - labelWidth;
    std::array<float, numCrossovers> wanted {};

    // Each label wants to sit centred on its handle, kept within 0 and the rightmost start.
    for (size_t k = 0; k < wanted.size(); ++k)
        wanted[k] = juce::jmax (0.0f, juce::jmin (handleX[k] - labelWidth / 2.0f, rightmost));

    // Push apart to the right, then pull back from the right edge.
    const auto q1 = juce::jmax (wanted[0] + labelSpacing, wanted[1]);
    // Example with width 800 (rightmost 724) and handles at 700, 720 and 790: wanted is 662, 682,
    // 724; q1 742, q2 822; x2 724, x1 644, x0 564.
    const auto q2 = juce::jmax (q1 + labelSpacing, wanted[2]);
    const auto x2 = juce::jmin (rightmost, q2);
    const auto x1 = juce::jmin (x2 - labelSpacing, q1);
    const auto x0 = juce::jmin (x1 - labelSpacing, wanted[0]);
    return { x0, x1, x2 };
}

juce::String FrequencyDisplayComponent::crossoverHint (int crossover, float frequency)
{
    // Truncated to whole hertz: 850.9 Hz gives "850 Hz", and 1234.7 Hz gives "1.2 kHz".
    const auto hz = (int) frequency;
    const auto value = hz < 1000 ? juce::String (hz) + " Hz" : juce::String ((double) hz / 1000.0, 1) + " kHz";
    return "Crossover " + juce::String (crossover + 1) + " - " + value;
}

//==============================================================================
void FrequencyDisplayComponent::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // Uses the real time since the last tick, so the easing speed does not depend on timer jitter.
    updateFromProcessor ((float) ((now - lastTimerMs) * 0.001));
    lastTimerMs = now;
}

void FrequencyDisplayComponent::updateFromProcessor (float elapsedSeconds)
{
    const auto dt = juce::jlimit (minimumStepSeconds, maximumStepSeconds, elapsedSeconds);
    // Both readers run on every tick, keeping the cached flags and frequencies current even when
    // nothing else changes.
    const auto flagsChanged = readBandFlags();
    const auto crossoversChanged = readCrossovers();

    if (analyser.takeNewestFrame())
    {
        takeFrame();
    }
    else
    {
        secondsSinceFrame += dt;

        // Without frames (transport stopped, processor idle) the curves sink to the floor.
        if (secondsSinceFrame > juce::jmax ((float) (2 * SpectrumAnalyser::frameSize / sampleRate), minimumFrameTimeoutSeconds))
        {
            inputTarget.fill (SpectrumScale::floorDb);
            outputTarget.fill (SpectrumScale::floorDb);
        }
    }

    const auto inputMoved = SpectrumScale::smoothTowards (inputCurve, inputTarget, dt);
    const auto outputMoved = SpectrumScale::smoothTowards (outputCurve, outputTarget, dt);

    // Paths are rebuilt only when a curve moved; a flag or crossover change needs just a repaint,
    // because paint reads those cached values directly.
    if (inputMoved || outputMoved)
    {
        rebuildPaths();
        repaint();
    }
    else if (flagsChanged || crossoversChanged)
    {
        repaint();
    }
}

bool FrequencyDisplayComponent::readBandFlags()
{
    auto changed = false;

    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        const auto muted = isSwitchOn (muteValues[band]);
        const auto soloed = isSwitchOn (soloValues[band]);
        // Once a change is found, the short-circuit skips the comparisons only; the stores below
        // still run for every band.
        changed = changed || muted != bandMuted[band] || soloed != bandSoloed[band];
        bandMuted[band] = muted;
        bandSoloed[band] = soloed;
    }

    return changed;
}

bool FrequencyDisplayComponent::readCrossovers()
{
    auto changed = false;

    for (size_t k = 0; k < (size_t) numCrossovers; ++k)
    {
        // A missing parameter reads as 0 Hz.
        const auto frequency = crossoverValues[k] != nullptr ? crossoverValues[k]->load() : 0.0f;
        // Exact float comparison, so any change at all causes a repaint.
        changed = changed || frequency != crossoverFreqs[k];
        crossoverFreqs[k] = frequency;
    }

    return changed;
}

void FrequencyDisplayComponent::takeFrame()
{
    const auto& frame = analyser.readerFrame();
    inputBinsDb = analyser.computeSpectrumDb (frame.inputLeft, frame.inputRight);
    outputBinsDb = analyser.computeSpectrumDb (frame.outputLeft, frame.outputRight);
    sampleRate = frame.sampleRate;
    secondsSinceFrame = 0.0f;

    // Bin spacing in hertz, used to map FFT bins onto the display points.
    const auto binWidth = sampleRate / SpectrumAnalyser::frameSize;
    inputTarget = SpectrumScale::binsToPoints (inputBinsDb, binWidth);
    outputTarget = SpectrumScale::binsToPoints (outputBinsDb, binWidth);
}

//==============================================================================
void FrequencyDisplayComponent::resized()
{
    // The plot is inset 20 px on each side, 42 px at the top for the legend and crossover labels,
    // and 20 px at the bottom for frequency labels; sizes clamp at zero.
    plotArea = { 20.0f, 42.0f, (float) juce::jmax (0, getWidth() - 40), (float) juce::jmax (0, getHeight() - 62) };
    rebuildPaths();
}

void FrequencyDisplayComponent::rebuildPaths()
{
    buildCurvePath (inputPath, inputCurve);
    buildCurvePath (outputPath, outputCurve);

    // The fill is the output outline closed along the plot bottom; glow uses it both as a gradient
    // shape and as a clip.
    outputFillPath = outputPath;

    if (! outputFillPath.isEmpty())
    {
        outputFillPath.lineTo (plotArea.getBottomRight());
        outputFillPath.lineTo (plotArea.getBottomLeft());
        outputFillPath.closeSubPath();
    }
}

void FrequencyDisplayComponent::buildCurvePath (juce::Path& path, const SpectrumScale::Points& curve) const
{
    path.clear();

    // Leaves the path empty when the plot has no area, so the fill path is skipped too.
    if (plotArea.getWidth() <= 0.0f || plotArea.getHeight() <= 0.0f)
        return;

    const auto pointAt = [&] (int i) { return juce::Point<float> (xForPoint (i), yForLevel (curve[(size_t) i])); };

    path.startNewSubPath (pointAt (0));

    // Quadratic segments through the midpoints give a smooth curve that passes near every point.
    for (int i = 1; i < SpectrumScale::numPoints - 1; ++i)
    {
        // Each interior point acts as a control point, and each segment ends at the midpoint to
        // the next point; only the last segment is a straight line to the final point.
        const auto control = pointAt (i);
        const auto next = pointAt (i + 1);
        path.quadraticTo (control, (control + next) / 2.0f);
    }

    path.lineTo (pointAt (SpectrumScale::numPoints - 1));
}

//==============================================================================
bool FrequencyDisplayComponent::isAnyBandSoloed() const
{
    return std::any_of (bandSoloed.begin(), bandSoloed.end(), [] (bool soloed) { return soloed; });
}

float FrequencyDisplayComponent::bandWeight (int band) const
{
    // Mute wins over solo: a band that is both muted and soloed keeps the muted weight.
    if (bandMuted[(size_t) band])
        return mutedWeight;

    // While any band is soloed, bands without solo drop to the muted weight and soloed bands rise
    // to 1.2.
    if (isAnyBandSoloed())
        return bandSoloed[(size_t) band] ? soloedWeight : mutedWeight;

    return 1.0f;
}

std::array<float, FrequencyDisplayComponent::numBands + 1> FrequencyDisplayComponent::bandEdges() const
{
    // Edges are the plot left, the three crossover x positions and the plot right; band i spans
    // edges i to i+1.
    return { plotArea.getX(), xForFrequency (crossoverFreqs[0]), xForFrequency (crossoverFreqs[1]),
             xForFrequency (crossoverFreqs[2]), plotArea.getRight() };
}

void FrequencyDisplayComponent::paint (juce::Graphics& g)
{
    if (plotArea.getWidth() <= 0.0f || plotArea.getHeight() <= 0.0f)
        return;

    const auto edges = bandEdges();
    paintBandTints (g, edges);
    paintLegend (g);
    paintLevelGrid (g);

    {
        // The clip keeps the wide glow strokes and curves inside the plot, and restoring it lets
        // handles and labels draw in the margins.
        juce::Graphics::ScopedSaveState plotClip (g);
        g.reduceClipRegion (plotArea.toNearestInt());
        paintBandGlow (g, edges);
        paintCurves (g);
    }

    paintBandStates (g, edges);
    paintCrossoverHandles (g);
    paintFrequencyLabels (g);
}

void FrequencyDisplayComponent::paintBandTints (juce::Graphics& g, const std::array<float, numBands + 1>& edges) const
{
    for (int band = 0; band < numBands; ++band)
    {
        const auto left = edges[(size_t) band];
        const auto width = edges[(size_t) band + 1] - left;

        if (width <= 0.0f)
            continue;

        const auto colour = Palette::bandColours[(size_t) band];
        const auto weight = bandWeight (band);
        // With weights applied, a normal band's tint alpha is 0.045, a soloed one 0.054 and a
        // muted one about 0.008.
        g.setColour (colour.withAlpha (0.045f * weight));
        g.fillRect (left, plotArea.getY(), width, plotArea.getHeight());
        g.setColour (colour.withAlpha (0.45f * weight));
        g.fillRect (left, plotArea.getBottom() - 1.0f, width, 1.0f);
    }
}

void FrequencyDisplayComponent::paintLegend (juce::Graphics& g) const
{
    g.setFont (Fonts::regular (10.0f));
    drawLegendEntry (g, 20.0f, 1.2f, Palette::textSecondary, "INPUT", 42.0f);
    drawLegendEntry (g, 98.0f, 1.6f, Palette::accent, "OUTPUT", 52.0f);

    g.setColour (Palette::textDisabled);
    g.drawText ("dBFS", juce::Rectangle<float> ((float) getWidth() - 60.0f, 0.0f, 40.0f, 18.0f), juce::Justification::centredRight, true);
}

void FrequencyDisplayComponent::paintLevelGrid (juce::Graphics& g) const
{
    g.setFont (Fonts::regular (9.0f));

    for (auto db : gridLevelsDb)
    {
        const auto y = yForLevel (db);
        g.setColour (Palette::textSecondary.withAlpha (0.1f));
        // The line is rounded to a whole pixel so it stays one crisp pixel; its dB label sits just
        // above it at the right edge.
        g.fillRect (plotArea.getX(), (float) juce::roundToInt (y), plotArea.getWidth(), 1.0f);
        g.setColour (Palette::textDisabled.withAlpha (0.7f));
        g.drawText (juce::String ((int) db), juce::Rectangle<float> (plotArea.getRight() - 25.0f, y - 12.0f, 23.0f, 12.0f),
                    juce::Justification::centredRight, true);
    }
}

float FrequencyDisplayComponent::peakOutputBetween (float left, float right) const
{
    auto peak = SpectrumScale::floorDb;
    auto found = false;

    for (int i = 0; i < SpectrumScale::numPoints; ++i)
    {
        const auto x = xForPoint (i);

        if (x >= left && x <= right)
        {
            // The first point inside the range seeds the peak; if no point falls in the range, the
            // floor is returned.
            peak = found ? juce::jmax (peak, outputCurve[(size_t) i]) : outputCurve[(size_t) i];
            found = true;
        }
    }

    return peak;
}

void FrequencyDisplayComponent::paintBandGlow (juce::Graphics& g, const std::array<float, numBands + 1>& edges) const
{
    for (int band = 0; band < numBands; ++band)
    {
        const auto left = edges[(size_t) band];
        const auto right = edges[(size_t) band + 1];

        if (right - left <= 0.0f)
            continue;

        const auto peak = peakOutputBetween (left, right);
        // Maps -72 dB to 0 and -12 dB to 1, then applies the weight: a -42 dB peak gives 0.5, or
        // 0.09 when muted.
        const auto glow = juce::jlimit (0.0f, 1.0f, (peak + 72.0f) / 60.0f) * bandWeight (band);

        if (glow <= 0.0f)
            continue;

        const auto colour = Palette::bandColours[(size_t) band];
        const auto centreX = (left + right) / 2.0f;

        juce::Graphics::ScopedSaveState bandClip (g);
        // Clipping to the band's column means each band colours only its own part of the shared
        // output fill.
        g.reduceClipRegion (juce::Rectangle<float> (left, plotArea.getY(), right - left, plotArea.getHeight()).toNearestInt());
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.3f * glow), centreX, yForLevel (peak),
                                                 colour.withAlpha (0.015f * glow), centreX, plotArea.getBottom(), false));
        g.fillPath (outputFillPath);
        // The second clip keeps the wide strokes below the curve, so the glow spreads only into
        // the filled area.
        g.reduceClipRegion (outputFillPath);
        g.setColour (colour.withAlpha (0.075f * glow));

        // Three stacked strokes, from widest to narrowest, give a soft falloff toward the curve.
        for (auto width : { 32.0f, 18.0f, 8.0f })
            g.strokePath (outputPath, juce::PathStrokeType (width, juce::PathStrokeType::curved));
    }
}

void FrequencyDisplayComponent::paintCurves (juce::Graphics& g) const
{
    // The input is drawn as a thin grey line; the output gets a wide faint halo first, then a
    // sharper line on top.
    g.setColour (Palette::textSecondary.withAlpha (inputCurveAlpha));
    g.strokePath (inputPath, juce::PathStrokeType (1.2f));
    g.setColour (Palette::accent.withAlpha (outputHaloAlpha));
    g.strokePath (outputPath, juce::PathStrokeType (4.5f));
    g.setColour (Palette::accent.withAlpha (outputCurveAlpha));
    g.strokePath (outputPath, juce::PathStrokeType (1.6f));
}

void FrequencyDisplayComponent::paintBandStates (juce::Graphics& g, const std::array<float, numBands + 1>& edges) const
{
    const auto anySoloed = isAnyBandSoloed();
    g.setFont (Fonts::regular (10.0f));

    for (int band = 0; band < numBands; ++band)
    {
        const auto left = edges[(size_t) band];
        const auto width = edges[(size_t) band + 1] - left;
        const auto muted = bandMuted[(size_t) band];
        const auto soloed = bandSoloed[(size_t) band];
        // A band is dimmed when muted, or when another band is soloed and this one is not.
        const auto dimmed = muted || (anySoloed && ! soloed);

        // Bands that are neither dimmed nor soloed get no overlay, bar or label.
        if (width <= 0.0f || ! (dimmed || soloed))
            continue;

        // Muted takes precedence for colour and text, so a muted band that is also soloed shows
        // "MUTED".
        const auto colour = muted ? Palette::mute : (dimmed ? Palette::textDisabled : Palette::solo);
        const auto label = muted ? "MUTED" : (dimmed ? "DIMMED" : "SOLO");

        if (dimmed)
        {
            // A dark overlay over dimmed bands pushes their tint and curve into the background.
            g.setColour (Palette::background.withAlpha (0.78f));
            g.fillRect (left, plotArea.getY(), width, plotArea.getHeight());
        }

        g.setColour (colour.withAlpha (dimmed ? 0.5f : 0.9f));
        g.fillRect (left, plotArea.getY(), width, 2.0f);

        if (width >= minimumLabelledBandWidth)
        {
            g.setColour (colour);
            g.drawText (label, juce::Rectangle<float> (left + 6.0f, plotArea.getY() + 7.0f, juce::jmax (0.0f, width - 12.0f), 16.0f),
                        juce::Justification::centred, true);
        }
    }
}

bool FrequencyDisplayComponent::isActiveCrossover (int crossover) const
{
    // A handle is highlighted while it is dragged or hovered, so two can be lit at once.
    return crossover == draggedCrossover || crossover == hoveredCrossover;
}

void FrequencyDisplayComponent::paintCrossoverHandles (juce::Graphics& g) const
{
    std::array<float, numCrossovers> handleX {};

    for (size_t k = 0; k < handleX.size(); ++k)
        handleX[k] = xForFrequency (crossoverFreqs[k]);

    // The label positions are computed together, so neighbouring handles' labels do not overlap.
    const auto labelX = crossoverLabelPositions (handleX, getWidth());

    for (int k = 0; k < numCrossovers; ++k)
        paintHandle (g, k, labelX[(size_t) k]);
}

void FrequencyDisplayComponent::paintHandle (juce::Graphics& g, int crossover, float labelX) const
{
    const auto active = isActiveCrossover (crossover);
    const auto x = xForFrequency (crossoverFreqs[(size_t) crossover]);
    // The line and grips snap to whole pixels, while the handle body uses the unrounded x.
    const auto pixelX = (float) juce::roundToInt (x);
    const auto lineColour = active ? Palette::accent.withAlpha (0.85f) : Palette::textSecondary.withAlpha (0.4f);

    g.setColour (lineColour);
    g.fillRect (pixelX, plotArea.getY(), 1.0f, plotArea.getHeight());

    const juce::Rectangle<float> handle (x - 5.0f, plotArea.getCentreY() - 11.0f, 10.0f, 22.0f);

    if (active)
    {
        g.setColour (Palette::accent.withAlpha (handleHaloAlpha));

        for (auto grow : { 6.0f, 3.0f })
            g.fillRoundedRectangle (handle.expanded (grow), grow + 3.0f);
    }

    g.setColour (active ? Palette::accent : Palette::handleFill);
    g.fillRoundedRectangle (handle, 3.0f);

    g.setColour (active ? Palette::background : Palette::textSecondary);
    g.fillRect (pixelX - 1.0f, handle.getY() + 6.0f, 1.0f, 10.0f);
    g.fillRect (pixelX + 2.0f, handle.getY() + 6.0f, 1.0f, 10.0f);

    g.setColour (active ? Palette::accent : Palette::textSecondary);
    g.setFont (Fonts::regular (12.0f));
    g.drawText (SpectrumScale::frequencyLabel (crossoverFreqs[(size_t) crossover]), juce::Rectangle<float> (labelX, 20.0f, labelWidth, 18.0f),
                juce::Justification::centred, true);

    const auto labelCentre = labelX + labelWidth / 2.0f;

    // A connector is drawn only when the label was shifted more than 1 px off its handle.
    if (std::abs (labelCentre - x) > 1.0f)
    {
        g.setColour (lineColour.withAlpha (connectorAlpha));
        g.drawLine (labelCentre, 38.0f, x, plotArea.getY(), 1.0f);
    }
}

void FrequencyDisplayComponent::paintFrequencyLabels (juce::Graphics& g) const
{
    g.setColour (Palette::textDisabled);
    g.setFont (Fonts::regular (11.0f));

    for (const auto& label : frequencyLabels)
        g.drawText (label.text, juce::Rectangle<float> (xForFrequency (label.frequency) - 20.0f, plotArea.getBottom() + 2.0f, 40.0f, 14.0f),
                    juce::Justification::centred, false);
}

//==============================================================================
int FrequencyDisplayComponent::findCrossoverAt (float x) const
{
    auto nearest = -1;
    // Starting at the hit distance means only handles closer than 10 px count; on equal distance
    // the lower index wins, because the test is strict.
    auto nearestDistance = hitDistance;

    for (int k = 0; k < numCrossovers; ++k)
    {
        const auto distance = std::abs (xForFrequency (crossoverFreqs[(size_t) k]) - x);

        if (distance < nearestDistance)
        {
            nearest = k;
            nearestDistance = distance;
        }
    }

    return nearest;
}

void FrequencyDisplayComponent::setHint (const juce::String& text)
{
    if (onStatusMessage)
        onStatusMessage (text);
}

void FrequencyDisplayComponent::mouseMove (const juce::MouseEvent& e)
{
    // The hit test uses x only, so a handle responds anywhere in its column.
    hoveredCrossover = findCrossoverAt (e.position.x);

    if (hoveredCrossover < 0)
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        setHint ({});
    }
    else
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        setHint (crossoverHint (hoveredCrossover, crossoverFreqs[(size_t) hoveredCrossover]));
    }

    repaint();
}

void FrequencyDisplayComponent::mouseExit (const juce::MouseEvent&)
{
    hoveredCrossover = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setHint ({});
    repaint();
}

void FrequencyDisplayComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto crossover = findCrossoverAt (e.position.x);
    // Nothing starts unless the press is on a handle whose parameter exists.
    auto* parameter = crossover >= 0 ? parameters.getParameter (ParameterIDs::crossover (crossover)) : nullptr;

    if (parameter == nullptr)
        return;

    draggedCrossover = crossover;

    // A new undo transaction per drag, so one undo reverts the whole drag.
    if (parameters.undoManager != nullptr)
        parameters.undoManager->beginNewTransaction ("Adjust crossover " + juce::String (crossover + 1));

    // Opens the host gesture that mouseUp closes, so automation records the drag as one move.
    parameter->beginChangeGesture();
    repaint();
}

void FrequencyDisplayComponent::mouseDrag (const juce::MouseEvent& e)
{
    // Drags that did not start on a handle are ignored.
    if (draggedCrossover < 0 || plotArea.getWidth() <= 0.0f)
        return;

    const auto& range = BandLayout::crossoverRanges[(size_t) draggedCrossover];
    // The range clamp comes first and the neighbour spacing after, so near a neighbour the spacing
    // limit overrides the range.
    auto frequency = juce::jlimit (range.minimumHz, range.maximumHz, frequencyForX (e.position.x));

    // Neighbouring crossovers stay a little apart so no band collapses.
    if (draggedCrossover == 0)
        frequency = juce::jmin (frequency, crossoverFreqs[1] / crossoverSpacing);
    else if (draggedCrossover == 1)
        frequency = juce::jmin (crossoverFreqs[2] / crossoverSpacing, juce::jmax (crossoverFreqs[0] * crossoverSpacing, frequency));
    else
        frequency = juce::jmax (frequency, crossoverFreqs[1] * crossoverSpacing);

    auto* parameter = parameters.getParameter (ParameterIDs::crossover (draggedCrossover));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (frequency));
    // The cached frequency is taken back from the parameter after snapping, so the handle follows
    // at once and the next drag's neighbour limits use the stored value.
    crossoverFreqs[(size_t) draggedCrossover] = parameter->getNormalisableRange().snapToLegalValue (parameter->convertFrom0to1 (parameter->getValue()));
    repaint();
}

void FrequencyDisplayComponent::mouseUp (const juce::MouseEvent&)
{
    // The gesture is closed only when a drag began, matching the begin in mouseDown.
    if (draggedCrossover >= 0)
        parameters.getParameter (ParameterIDs::crossover (draggedCrossover))->endChangeGesture();

    draggedCrossover = -1;
    repaint();
}
}
