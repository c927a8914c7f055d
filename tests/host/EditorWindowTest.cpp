/*
 * Loads the built VST3 bundle, opens its editor inside a bare desktop window as a host would, and
 * reads the editor's pixels back from the X server to confirm the background and panel colours
 * really reach the screen. Capture goes through libX11 loaded at runtime, and the screenshot is
 * saved as a PNG in the test output folder. Fixed sample points are then compared with a small
 * per-channel tolerance. The test skips itself off Linux and when no display is available.
 */
#include "support/DesktopWindows.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The editor's palette as it must appear on screen.
const juce::Colour background { 0xff11161c };
const juce::Colour panel { 0xff171e26 };

#if JUCE_LINUX
/** Reads what the X server shows in a screen area. The plug-in's editor lives in a window of
    its own inside the host's, so only the screen holds its pixels. */
juce::Image captureScreen (juce::Rectangle<int> area)
{
    // Loaded once per process; functions are fetched by name and cast to the C signatures below,
    // so no X11 headers or link step are needed.
    static juce::DynamicLibrary x11 ("libX11.so.6");
    using OpenDisplay = void* (*) (const char*);
    using DefaultRootWindow = unsigned long (*) (void*);
    using GetImage = void* (*) (void*, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int);
    using GetPixel = unsigned long (*) (void*, int, int);
    using DestroyImage = int (*) (void*);
    using CloseDisplay = int (*) (void*);

    // A null name opens the display given by the DISPLAY environment variable; if none is
    // reachable an invalid image comes back and the caller's validity check fails.
    auto* display = reinterpret_cast<OpenDisplay> (x11.getFunction ("XOpenDisplay")) (nullptr);

    if (display == nullptr)
        return {};

    // X11's ZPixmap format, requested with an all-ones plane mask so every bit plane of each pixel
    // is read.
    constexpr int zPixmap = 2;
    const auto root = reinterpret_cast<DefaultRootWindow> (x11.getFunction ("XDefaultRootWindow")) (display);
    auto* ximage = reinterpret_cast<GetImage> (x11.getFunction ("XGetImage")) (display, root, area.getX(), area.getY(),
                                                                               (unsigned int) area.getWidth(), (unsigned int) area.getHeight(),
                                                                               ~0UL, zPixmap);
    juce::Image image;

    if (ximage != nullptr)
    {
        const auto getPixel = reinterpret_cast<GetPixel> (x11.getFunction ("XGetPixel"));
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | getPixel (ximage, x, y))));

        reinterpret_cast<DestroyImage> (x11.getFunction ("XDestroyImage")) (ximage);
    }

    reinterpret_cast<CloseDisplay> (x11.getFunction ("XCloseDisplay")) (display);
    return image;
}
#endif

bool isNear (juce::Colour actual, juce::Colour expected)
{
    // Alpha is ignored and each channel may be off by up to 3, so 0x11 read as 0x14 still matches.
    return std::abs (actual.getRed() - expected.getRed()) <= 3 && std::abs (actual.getGreen() - expected.getGreen()) <= 3
        && std::abs (actual.getBlue() - expected.getBlue()) <= 3;
}

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (juce::AudioPluginFormatManager& formats)
{
    formats.addDefaultFormats();
    juce::OwnedArray<juce::PluginDescription> found;

    for (auto* format : formats.getFormats())
        if (format->getName() == "VST3")
            format->findAllTypesForFile (found, juce::File (TARNWHELM_VST3_BUNDLE).getFullPathName());

    // An empty result makes the caller's ASSERT_NE fail; the creation error text is not reported.
    if (found.isEmpty())
        return {};

    juce::String error;
    return formats.createPluginInstance (*found[0], 48000.0, 256, error);
}
}

TEST (EditorWindow, OpensInAHostWindowWithItsBackgroundAndPanels)
{
   #if ! JUCE_LINUX
    GTEST_SKIP() << "screen capture is implemented for X11 only";
   #else
    if (! Tarnwhelm::Testing::prepareDesktopWindows())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    juce::AudioPluginFormatManager formats;
    auto plugin = loadBuiltPlugin (formats);
    ASSERT_NE (plugin, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1080);
    EXPECT_EQ (editor->getHeight(), 624);

    // As a DAW does: the editor goes into a plain top-level window on the desktop.
    juce::Component window;
    window.setOpaque (true);
    window.addAndMakeVisible (*editor);
    // Placed at the origin at exactly the editor's size, so the editor covers the whole window.
    window.setBounds (0, 0, editor->getWidth(), editor->getHeight());
    window.addToDesktop (0);
    window.setVisible (true);

    // Well under the 90 ticks after which an editor starts the update check.
    Tarnwhelm::Testing::runMessageLoop (1500);

    // Captured while still shown; the editor is then detached and deleted before the plug-in
    // instance, because an editor must not outlive its processor.
    const auto screen = captureScreen (editor->getScreenBounds());
    window.removeChildComponent (editor.get());
    window.removeFromDesktop();
    editor.reset();
    plugin.reset();

    ASSERT_TRUE (screen.isValid());
    const juce::File outputFolder (TARNWHELM_HOST_TEST_OUTPUT_DIR);
    outputFolder.createDirectory();
    juce::FileOutputStream stream (outputFolder.getChildFile ("editor.png"));
    // Rewinding and truncating overwrites an image left by an earlier run instead of appending to
    // it; the PNG is written before the colour checks so it exists when one fails.
    stream.setPosition (0);
    stream.truncate();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (screen, stream));

    // A point of each section where nothing but the editor's background or panel shows.
    const std::vector<std::tuple<const char*, juce::Point<int>, juce::Colour>> expected {
        { "left of the preset bar", { 8, 30 }, background },
        { "between display and band strips", { 540, 250 }, background },
        { "between the panels", { 540, 530 }, background },
        { "footer", { 1060, 612 }, background },
        { "body panel", { 30, 586 }, panel },
        { "global panel", { 1052, 586 }, panel } };

    // Points are in editor coordinates, which are also the capture's, since the capture area
    // starts at the editor's top-left corner.
    for (const auto& [label, point, colour] : expected)
        EXPECT_TRUE (isNear (screen.getPixelAt (point.x, point.y), colour))
            << label << ": " << screen.getPixelAt (point.x, point.y).toDisplayString (false).toStdString();
   #endif
}
