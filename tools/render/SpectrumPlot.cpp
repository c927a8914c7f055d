/*
 * Averages the spectra of a render's input and output and draws them as a PNG chart. addBlock
 * fills four frame buffers sample by sample. Each full frame is analysed, and the linear power of
 * each bin is added to running sums. createImage turns the sums back into average dB curves and
 * paints bands, grid, curves and legend in that order, each over the last. writePng saves the
 * result through a temporary file.
 */
#include "render/SpectrumPlot.h"

#include "gui/Fonts.h"
#include "gui/Palette.h"

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    // Summing linear power rather than dB makes the later average an energy average: -20 dB adds
    // 0.01 and -40 dB adds 0.0001.
    void addPower (std::array<double, SpectrumAnalyser::numBins>& power, const SpectrumAnalyser::SpectrumDb& binsDb)
    {
        for (size_t bin = 0; bin < power.size(); ++bin)
            power[bin] += std::pow (10.0, 0.1 * binsDb[bin]);
    }

    juce::Path curvePath (const SpectrumScale::Points& points, juce::Rectangle<float> plot)
    {
        juce::Path path;
        path.startNewSubPath (SpectrumScale::pointX (0, plot.getX(), plot.getWidth()), SpectrumScale::levelToY (points[0], plot.getBottom(), plot.getHeight()));

        for (int point = 1; point < SpectrumScale::numPoints; ++point)
            path.lineTo (SpectrumScale::pointX (point, plot.getX(), plot.getWidth()), SpectrumScale::levelToY (points[(size_t) point], plot.getBottom(), plot.getHeight()));

        return path;
    }
}

SpectrumPlot::SpectrumPlot (double rate, std::array<float, 3> crossoverFrequencies)
    : sampleRate (rate), crossovers (crossoverFrequencies)
{
}

// framePosition persists between calls, so frames can span block boundaries. With a single
// channel, jmin picks channel 0 for both left and right. Output is read up to the input's sample
// count. Samples still in a partial frame when feeding stops never reach the averages.
void SpectrumPlot::addBlock (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    const auto lastInput = input.getNumChannels() - 1;
    const auto lastOutput = output.getNumChannels() - 1;

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        frame[0][(size_t) framePosition] = input.getSample (0, i);
        frame[1][(size_t) framePosition] = input.getSample (juce::jmin (1, lastInput), i);
        frame[2][(size_t) framePosition] = output.getSample (0, i);
        frame[3][(size_t) framePosition] = output.getSample (juce::jmin (1, lastOutput), i);

        if (++framePosition == SpectrumAnalyser::frameSize)
            addFrame();
    }
}

// frameCount counts only completed frames and is the divisor when averaging.
void SpectrumPlot::addFrame()
{
    addPower (inputPower, analyser.computeSpectrumDb (frame[0], frame[1]));
    addPower (outputPower, analyser.computeSpectrumDb (frame[2], frame[3]));
    framePosition = 0;
    ++frameCount;
}

SpectrumScale::Points SpectrumPlot::averageDisplayPoints (const Power& power) const
{
    SpectrumAnalyser::SpectrumDb binsDb {};

    for (size_t bin = 0; bin < binsDb.size(); ++bin)
        binsDb[bin] = frameCount > 0 ? (float) (10.0 * std::log10 (juce::jmax (power[bin] / frameCount, 1.0e-10))) : -100.0f;

    // The second argument is the bin spacing in Hz.
    return SpectrumScale::binsToPoints (binsDb, sampleRate / SpectrumAnalyser::frameSize);
}

juce::Image SpectrumPlot::createImage()
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (Palette::background);

    // The margins leave room for the legend and crossover labels above and the frequency labels
    // below. At 1080 by 420 the plot is 1000 by 348, with its bottom at 390.
    const juce::Rectangle<float> plot (40.0f, 42.0f, (float) width - 80.0f, (float) height - 72.0f);
    paintBands (g, plot);
    paintGrid (g, plot);
    paintCurves (g, plot);
    paintLegend (g);
    return image;
}

void SpectrumPlot::paintBands (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const std::array<float, 5> edges { plot.getX(), SpectrumScale::frequencyToX (crossovers[0], plot.getX(), plot.getWidth()), SpectrumScale::frequencyToX (crossovers[1], plot.getX(), plot.getWidth()),
                                       SpectrumScale::frequencyToX (crossovers[2], plot.getX(), plot.getWidth()), plot.getRight() };

    for (size_t band = 0; band < Palette::bandColours.size(); ++band)
    {
        // Clamping pulls crossovers outside the plotted range to the plot's sides. A band whose
        // clamped edges meet or cross, as happens when crossovers are out of order, is skipped.
        const auto left = juce::jlimit (plot.getX(), plot.getRight(), edges[band]);
        const auto right = juce::jlimit (plot.getX(), plot.getRight(), edges[band + 1]);

        if (right <= left)
            continue;

        g.setColour (Palette::bandColours[band].withAlpha (0.06f));
        g.fillRect (juce::Rectangle<float> (left, plot.getY(), right - left, plot.getHeight()));
        g.setColour (Palette::bandColours[band].withAlpha (0.45f));
        g.fillRect (juce::Rectangle<float> (left, plot.getBottom() - 1.0f, right - left, 1.0f));
    }

    g.setFont (Fonts::regular (12.0f));

    for (size_t crossover = 0; crossover < crossovers.size(); ++crossover)
    {
        // Rounding puts the 1 px marker on a whole pixel, and its label sits in the strip between
        // the legend and the plot top.
        const auto x = std::round (SpectrumScale::frequencyToX (crossovers[crossover], plot.getX(), plot.getWidth()));
        g.setColour (Palette::textSecondary.withAlpha (0.4f));
        g.fillRect (juce::Rectangle<float> (x, plot.getY(), 1.0f, plot.getHeight()));
        g.setColour (Palette::textSecondary);
        g.drawText (SpectrumScale::frequencyLabel (crossovers[crossover]), juce::Rectangle<float> (x - 38.0f, 20.0f, 76.0f, 18.0f),
                    juce::Justification::centred);
    }
}

void SpectrumPlot::paintGrid (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    g.setFont (Fonts::regular (9.0f));

    // Each level label sits just above its line, right-aligned inside the plot.
    for (auto db : { 0, -24, -48, -72 })
    {
        const auto y = std::round (SpectrumScale::levelToY ((float) db, plot.getBottom(), plot.getHeight()));
        g.setColour (Palette::textSecondary.withAlpha (0.1f));
        g.fillRect (juce::Rectangle<float> (plot.getX(), y, plot.getWidth(), 1.0f));
        g.setColour (Palette::textDisabled.withAlpha (0.7f));
        g.drawText (juce::String (db), juce::Rectangle<float> (plot.getRight() - 25.0f, y - 12.0f, 23.0f, 12.0f),
                    juce::Justification::centredRight);
    }

    g.setFont (Fonts::regular (11.0f));
    g.setColour (Palette::textDisabled);
    const std::pair<float, const char*> labels[] { { 20.0f, "20" }, { 50.0f, "50" }, { 100.0f, "100" }, { 200.0f, "200" }, { 500.0f, "500" },
                                                   { 1000.0f, "1k" }, { 2000.0f, "2k" }, { 5000.0f, "5k" }, { 10000.0f, "10k" }, { 20000.0f, "20k" } };

    for (const auto& [frequency, text] : labels)
        g.drawText (text, juce::Rectangle<float> (SpectrumScale::frequencyToX (frequency, plot.getX(), plot.getWidth()) - 20.0f, plot.getBottom() + 2.0f, 40.0f, 14.0f),
                    juce::Justification::centred, false);
}

void SpectrumPlot::paintCurves (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    // The clip keeps curve parts that fall outside the plot, such as levels off the scale, out of
    // the margins, and the saved state restores it on return.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (plot.toNearestInt());

    const auto input = curvePath (averageDisplayPoints (inputPower), plot);
    const auto output = curvePath (averageDisplayPoints (outputPower), plot);
    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;

    g.setColour (Palette::textSecondary.withAlpha (184 / 255.0f));
    g.strokePath (input, juce::PathStrokeType (1.2f, curved));
    // Output is stroked twice, first wide and faint and then narrow and strong, so it reads as a
    // glowing line over the input.
    g.setColour (Palette::accent.withAlpha (20 / 255.0f));
    g.strokePath (output, juce::PathStrokeType (4.5f, curved));
    g.setColour (Palette::accent.withAlpha (242 / 255.0f));
    g.strokePath (output, juce::PathStrokeType (1.6f, curved));
}

void SpectrumPlot::paintLegend (juce::Graphics& g) const
{
    g.setFont (Fonts::regular (10.0f));
    g.setColour (Palette::textSecondary);
    // The legend line widths match the curve strokes, and the caption box ends at width minus 40,
    // level with the plot's right edge.
    g.drawLine (40.0f, 9.0f, 56.0f, 9.0f, 1.2f);
    g.drawText ("INPUT", juce::Rectangle<float> (62.0f, 0.0f, 42.0f, 18.0f), juce::Justification::centredLeft);
    g.setColour (Palette::accent);
    g.drawLine (118.0f, 9.0f, 134.0f, 9.0f, 1.6f);
    g.drawText ("OUTPUT", juce::Rectangle<float> (140.0f, 0.0f, 52.0f, 18.0f), juce::Justification::centredLeft);
    g.setColour (Palette::textDisabled);
    g.drawText ("average spectrum, dBFS", juce::Rectangle<float> ((float) width - 240.0f, 0.0f, 200.0f, 18.0f),
                juce::Justification::centredRight);
}

juce::Result SpectrumPlot::writePng (const juce::File& target)
{
    const auto image = createImage();
    // If any step fails, the TemporaryFile destructor deletes the temporary file and the existing
    // target stays as it was.
    juce::TemporaryFile temporary (target);
    juce::PNGImageFormat png;
    bool written = false;

    // The stream closes at the end of this block, before the swap. written holds only if encoding
    // succeeded and the flushed stream reports no error.
    if (auto stream = temporary.getFile().createOutputStream())
    {
        written = png.writeImageToStream (image, *stream);
        stream->flush();
        written = written && stream->getStatus().wasOk();
    }

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write the plot " + target.getFullPathName() + "; check the folder exists and is writable");

    return juce::Result::ok();
}
}
