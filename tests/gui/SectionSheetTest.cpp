/*
 * Lays out the frequency display, band controls, body section and global controls at the editor's
 * coordinates, over the editor's background and panels, and renders the result to PNG files in
 * three states. The test first checks that each section, left idle, draws well beyond the
 * background. It then changes some parameters, feeds the analyser a synthetic spectrum and expects
 * the display area to change. Finally it solos one band, mutes another, moves two crossovers and
 * hovers the display, and expects a further change. Each `save` returns its image, so each state
 * is compared with the one before it.
 */
#include "dsp/BinSignals.h"
#include "gui/BandControlsComponent.h"
#include "gui/BodySectionComponent.h"
#include "gui/FrequencyDisplayComponent.h"
#include "gui/GlobalControlsComponent.h"
#include "gui/PaintingHelpers.h"
#include "gui/Palette.h"
#include "gui/TarnwhelmLookAndFeel.h"
#include "processor/ParameterIDs.h"
#include "processor/TarnwhelmProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    /** The sections where the editor puts them, over the editor's background and panels. */
    struct SectionSheet : juce::Component
    {
        SectionSheet()
        {
            // The look and feel is installed before the children are added so that they paint with
            // it; the destructor clears it again.
            setLookAndFeel (&lookAndFeel);
            for (auto* section : std::initializer_list<juce::Component*> { &display, &bands, &body, &global })
                addAndMakeVisible (section);

            display.setBounds (20, 68, 1040, 176);
            bands.setBounds (20, 256, 1040, 204);
            body.setBounds (20, 480, 513, 112);
            global.setBounds (547, 480, 469, 112);
            setSize (1080, 600);
        }

        ~SectionSheet() override { setLookAndFeel (nullptr); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (Palette::background);
            g.setColour (Palette::panel);
            g.fillRoundedRectangle (body.getBounds().toFloat(), 8.0f);
            // This panel spans x 547 to 1060, which is wider than global's 469 px bounds, so it
            // also backs the strip to its right.
            g.fillRoundedRectangle (juce::Rectangle<float> (547.0f, 480.0f, 513.0f, 112.0f), 8.0f);
        }

        /** A noisy mix of tones as input, a driven copy as output. */
        void showSpectrum()
        {
            // The fixed seed makes the noise, and so the PNG, the same on every run.
            juce::Random random (7);
            Testing::AnalyserBlock input {}, output {};

            for (size_t i = 0; i < input.size(); ++i)
            {
                const auto t = (double) i / 48000.0;
                // A 110 Hz tone at 0.4, a 2500 Hz tone at 0.1 and noise within ±0.01.
                input[i] = (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                                    + 0.1 * std::sin (juce::MathConstants<double>::twoPi * 2500.0 * t))
                           + 0.02f * (random.nextFloat() - 0.5f);
                // Three times the gain through tanh, scaled by 0.7; an input peak near 0.51 gives
                // tanh(1.53) ≈ 0.91, which becomes about 0.64.
                output[i] = std::tanh (3.0f * input[i]) * 0.7f;
            }

            // Twenty published frames, each advancing the display by 0.016 s, 0.32 s in all.
            for (int i = 0; i < 20; ++i)
            {
                Testing::publishFrame (analyser, input, output);
                display.updateFromProcessor (0.016f);
            }

            // The strips and their meters are stepped by calling their timer callbacks directly
            // rather than waiting on timers.
            for (int band = 0; band < 4; ++band)
            {
                bands.getStrip (band).timerCallback();
                bands.getStrip (band).getMeter().timerCallback();
            }
        }

        /** Paints the sheet, writes it as a PNG for a look by eye and returns the picture. */
        juce::Image save (const juce::String& name)
        {
            const auto image = Testing::paintOver (*this, Palette::background);
            const auto file = Testing::testOutputFolder().getChildFile (name);
            // The old file is removed first because `juce::FileOutputStream` appends to an
            // existing file.
            file.deleteFile();
            juce::FileOutputStream stream (file);
            EXPECT_TRUE (stream.openedOk());
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
            stream.flush();
            // More than 1000 bytes shows that real image data was written.
            EXPECT_GT (file.getSize(), 1000);
            return image;
        }

        TarnwhelmLookAndFeel lookAndFeel;
        TarnwhelmProcessor processor;
        SpectrumAnalyser analyser;
        FrequencyDisplayComponent display { processor.parameters, analyser };
        // Bands 0 to 3 get 0.9, 0.65, 0.4 and 0.15, so each strip is fed a different value.
        BandControlsComponent bands { processor.parameters, [] (int band) { return 0.9f - 0.25f * (float) band; } };
        BodySectionComponent body { processor.parameters };
        GlobalControlsComponent global { processor.parameters };
    };
}

TEST (SectionSheet, WritesPngsIdleWithASpectrumAndWithASoloedBand)
{
    SectionSheet sheet;
    const auto idle = sheet.save ("sections-idle.png");

    // Each section must differ from the background in more pixels than four of its own rows hold.
    for (auto* section : sheet.getChildren())
        EXPECT_GT (Testing::countPixelsDiffering (idle, section->getBounds(), Palette::background), section->getBounds().getWidth() * 4)
            << "an empty section at " << section->getBounds().toString();

    Testing::setParameter (sheet.processor, ParameterIDs::bandDrive (0), 0.65f);
    Testing::setParameter (sheet.processor, ParameterIDs::bandType (2), 5.0f);
    Testing::setParameter (sheet.processor, ParameterIDs::mix, 0.8f);
    sheet.showSpectrum();
    const auto spectrum = sheet.save ("sections-spectrum.png");
    const auto displayArea = sheet.display.getBounds();
    EXPECT_GT (Testing::countPixelsChanged (idle, spectrum, displayArea), displayArea.getWidth() * 4) << "no spectrum shown";

    Testing::setParameter (sheet.processor, ParameterIDs::bandSolo (1), 1.0f);
    Testing::setParameter (sheet.processor, ParameterIDs::bandMute (3), 1.0f);
    // Crossovers 1 and 2 end up only 200 apart.
    Testing::setParameter (sheet.processor, ParameterIDs::crossover (1), 1100.0f);
    Testing::setParameter (sheet.processor, ParameterIDs::crossover (2), 1300.0f);
    sheet.display.updateFromProcessor (0.016f);
    // The x position is 20 + 1000·ln 55 / ln 1000 ≈ 20 + 580 = 600 in display coordinates, at y
    // 99.
    sheet.display.mouseMove (Testing::mouseEventAt (sheet.display, { 20.0f + 1000.0f * std::log (55.0f) / std::log (1000.0f), 99.0f }, {}));
    const auto solo = sheet.save ("sections-solo.png");
    EXPECT_GT (Testing::countPixelsChanged (spectrum, solo, displayArea), displayArea.getWidth() * 4) << "solo and mute not shown";
}
}
