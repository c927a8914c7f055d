/*
 * Builds the plug-in window from six child sections, lays them out in fixed rows, and paints the
 * panels and a footer. A 33 ms timer drives everything that changes over time. It starts the
 * update check after a delay, feeds the output meter from the processor's atomic levels, and
 * counts down how long the up-to-date notice and the build identifier stay shown. Each section's
 * hover hint lands in the footer. Paint recomputes the clickable update-link area, and the mouse
 * handlers read it to open the dashboard page or reveal the build identifier.
 */
#include "gui/TarnwhelmEditor.h"

#include "gui/BandControlsComponent.h"
#include "gui/BodySectionComponent.h"
#include "gui/Fonts.h"
#include "gui/FrequencyDisplayComponent.h"
#include "gui/GlobalControlsComponent.h"
#include "gui/LevelMeterComponent.h"
#include "gui/Palette.h"
#include "gui/PresetBrowserComponent.h"
#include "processor/TarnwhelmProcessor.h"

#include "BuildIdentifier.h"

#include <cmath>

namespace Tarnwhelm
{
// Filled from the build's TARNWHELM_BUILD_IDENTIFIER macro and shown in the footer after a click
// there.
const char* const TarnwhelmEditor::buildIdentifier = TARNWHELM_BUILD_IDENTIFIER;

namespace
{
    // Pixel sizes used by resized() and layOutBottomRow(): the bottom row is cut from the bottom
    // of the content area, the display from its top, and the bands get what remains.
    constexpr int contentGap = 8;
    constexpr int bottomRowHeight = 112;
    constexpr int bottomRowGap = 14;
    constexpr int meterColumnWidth = 44;
    constexpr int meterTopOffset = 30;
    constexpr int meterWidth = 32;
    constexpr int meterHeight = 70;
    constexpr int spaceAboveBottomRow = 20;
    constexpr int displayHeight = 176;
    constexpr int displayGap = 12;
    constexpr float panelCornerRadius = 8.0f;

    constexpr int footerTextLeft = 40;
    constexpr int spinnerTextReserve = 48;
    constexpr int statusTextReserve = 20;
    constexpr float spinnerRadius = 5.0f;
    constexpr float spinnerArc = 4.712389f; // three quarters of a turn

    juce::Font footerFont()  { return Fonts::regular (12.0f); }

    // Rounds the measured width up, so a reserve or link area built from it never falls short of
    // the drawn glyphs.
    int measure (const juce::String& text)
    {
        return (int) std::ceil (footerFont().getStringWidthFloat (text));
    }
}

TarnwhelmEditor::TarnwhelmEditor (TarnwhelmProcessor& owner, UpdateChecker& updateCheckerToShow)
    : juce::AudioProcessorEditor (owner),
      processor (&owner),
      undoManager (&owner.undoManager),
      updateChecker (updateCheckerToShow)
{
    // Set as both the process default and this editor's look-and-feel; the destructor undoes both.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);

    const auto showHint = [this] (const juce::String& message) { showStatusMessage (message); };
    auto& parameters = owner.parameters;

    presetBar = std::make_unique<PresetBrowserComponent> (owner);
    presetBar->setUndoManager (undoManager);
    presetBar->onStatusMessage = showHint;
    addAndMakeVisible (*presetBar);

    globalControls = std::make_unique<GlobalControlsComponent> (parameters);
    globalControls->onStatusMessage = showHint;
    // Oversampling, and below it auto gain and delta, are handed to the processor's own setters.
    globalControls->onOversamplingChosen = [&owner] (int factor) { owner.setOversampling (factor); };
    addAndMakeVisible (*globalControls);

    outputMeter = std::make_unique<LevelMeterComponent>();
    addAndMakeVisible (*outputMeter);

    frequencyDisplay = std::make_unique<FrequencyDisplayComponent> (parameters, owner.analyser);
    frequencyDisplay->onStatusMessage = showHint;
    addAndMakeVisible (*frequencyDisplay);

    bandControls = std::make_unique<BandControlsComponent> (parameters, [&owner] (int band)
    {
        // Band indices outside the processor's bandActivity array read as 0, so the display can
        // ask for any band; inside the range, the value is an atomic load.
        return band >= 0 && band < (int) owner.bandActivity.size() ? owner.bandActivity[(size_t) band].load() : 0.0f;
    });
    bandControls->onStatusMessage = showHint;
    addAndMakeVisible (*bandControls);

    bodySection = std::make_unique<BodySectionComponent> (parameters);
    bodySection->onStatusMessage = showHint;
    bodySection->onAutoGainChosen = [&owner] (bool on) { owner.setAutoGain (on); };
    bodySection->onDeltaChosen = [&owner] (bool on) { owner.setDelta (on); };
    // Delta lives only in the processor, and this editor may be one of several it has had.
    bodySection->getDeltaButton().setToggleState (owner.isDeltaOn(), juce::dontSendNotification);
    addAndMakeVisible (*bodySection);

    // setSize triggers resized(), which dereferences every section, so it must follow their
    // creation; the timer starts last for the same reason.
    setSize (defaultWidth, defaultHeight);
    startTimer (timerPeriodMs);
}

TarnwhelmEditor::~TarnwhelmEditor()
{
    // Stopped first so no tick reaches outputMeter or the footer while sections are torn down.
    stopTimer();

    // Hint callbacks are cut before the sections are destroyed, so none can call into an editor
    // that is being destroyed.
    presetBar->onStatusMessage = nullptr;
    globalControls->onStatusMessage = nullptr;
    frequencyDisplay->onStatusMessage = nullptr;
    bandControls->onStatusMessage = nullptr;
    bodySection->onStatusMessage = nullptr;

    setVisible (false);

    bodySection.reset();
    bandControls.reset();
    frequencyDisplay.reset();
    outputMeter.reset();
    globalControls.reset();
    presetBar.reset();

    // Another editor may have installed its own default since; leave that one in place.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // Must run before the lookAndFeel member is destroyed after this body, so that no component
    // still refers to it.
    setLookAndFeel (nullptr);
}

void TarnwhelmEditor::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (isOnUpdateLink (event.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                        : juce::MouseCursor::NormalCursor);
}

void TarnwhelmEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();

    if (isOnUpdateLink (position))
    {
        openWebPage (juce::URL (WebPages::accountDashboard));
        return;
    }

    // Clicks above the footer, or on link bounds left from a paint while no update is shown, do
    // nothing. Any other footer click shows the build identifier for 90 ticks × 33 ms, about 3 s;
    // a repeat click restarts that count.
    if (position.y < getHeight() - footerHeight || updateLinkBounds.contains (position))
        return;

    showBuildInfo = true;
    buildInfoTicks = buildInfoDisplayTicks;
    repaintFooter();
}

void TarnwhelmEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    paintPanels (g);

    const auto footer = getFooterArea();
    const auto statusText = getUpdateStatusText();
    // Cleared on each paint and set again only when paintUpdateStatus draws the update-available
    // text, so the mouse handlers see the last painted state.
    updateLinkBounds = {};

    g.setFont (footerFont());
    paintFooterText (g, footer, statusText);
    paintUpdateStatus (g, footer, statusText);
}

void TarnwhelmEditor::resized()
{
    const auto width = getWidth();
    // At 1080 × 624, available is 600 and the header is 60 high. Content starts at y 68 and is
    // 1040 × 524. The bottom row takes y 480–592, the display y 68–244 and the bands y 256–460.
    const auto available = juce::jmax (0, getHeight() - footerHeight);

    headerArea = { 0, 0, width, juce::jmin (headerHeight, available) };
    presetBar->setBounds (headerArea.reduced (margin, 0));

    const auto contentTop = headerArea.getHeight() + contentGap;
    juce::Rectangle<int> content (margin, contentTop, juce::jmax (0, width - 2 * margin),
                                  juce::jmax (0, available - headerArea.getHeight() - 2 * contentGap));

    layOutBottomRow (content.removeFromBottom (bottomRowHeight));
    content.removeFromBottom (spaceAboveBottomRow);
    displayArea = content.removeFromTop (displayHeight);
    frequencyDisplay->setBounds (displayArea);
    content.removeFromTop (displayGap);
    bandArea = content;
    bandControls->setBounds (bandArea);
}

void TarnwhelmEditor::timerCallback()
{
    // Counts down from updateCheckDelayTicks and starts the check on the tick it reaches zero; the
    // count then stays at zero, so each editor starts at most one check.
    if (updateCheckDelay > 0 && --updateCheckDelay == 0)
        updateChecker.startCheck();

    outputMeter->setLevels (processor->outputLevelDb[0].load(), processor->outputLevelDb[1].load());

    const auto status = getUpdateStatus();
    advanceUpdateDisplay (status);
    advanceBuildInfo();
    // Saved after advanceUpdateDisplay, which compares the current status with the previous tick's
    // to find transitions.
    lastUpdateStatus = status;
}

juce::String TarnwhelmEditor::getFooterText() const
{
    if (statusMessage.isNotEmpty())
        return statusMessage;

    if (showBuildInfo)
        return juce::String ("build: ") + buildIdentifier;

    return juce::String ("Tarnwhelm v") + TARNWHELM_VERSION_STRING;
}

juce::String TarnwhelmEditor::getUpdateStatusText() const
{
    switch (getUpdateStatus())
    {
        case UpdateChecker::checking:        return "Checking for updates...";
        // The up-to-date notice shows only while its countdown runs; idle and failed show nothing.
        case UpdateChecker::upToDate:        return upToDateTicks > 0 ? "Plugin is up to date" : "";
        case UpdateChecker::updateAvailable: return "Update available: v" + updateChecker.getLatestVersion();
        case UpdateChecker::idle:
        case UpdateChecker::failed:
        default:                             return {};
    }
}

void TarnwhelmEditor::showStatusMessage (const juce::String& message)
{
    statusMessage = message;
    repaintFooter();
}

void TarnwhelmEditor::repaintFooter()
{
    repaint (getFooterArea());
}

juce::Rectangle<int> TarnwhelmEditor::getFooterArea() const
{
    return { 0, getHeight() - footerHeight, getWidth(), footerHeight };
}

UpdateChecker::Status TarnwhelmEditor::getUpdateStatus() const
{
    return updateChecker.getStatus();
}

bool TarnwhelmEditor::isOnUpdateLink (juce::Point<int> position) const
{
    return getUpdateStatus() == UpdateChecker::updateAvailable && updateLinkBounds.contains (position);
}

void TarnwhelmEditor::advanceUpdateDisplay (UpdateChecker::Status status)
{
    if (status == UpdateChecker::checking)
    {
        // While checking, the spinner turns by spinnerStep radians and the footer repaints on
        // every tick.
        spinnerAngle += spinnerStep;
        repaintFooter();
    }
    else if (status == UpdateChecker::upToDate)
    {
        // Entering upToDate arms the countdown. The footer repaints each tick until the count
        // reaches zero, and that last repaint clears the notice because getUpdateStatusText then
        // returns empty.
        if (lastUpdateStatus != status)
            upToDateTicks = upToDateDisplayTicks;

        if (upToDateTicks > 0)
        {
            --upToDateTicks;
            repaintFooter();
        }
    }
    else if (lastUpdateStatus != status)
    {
        // Other statuses repaint once, when they change.
        repaintFooter();
    }
}

void TarnwhelmEditor::advanceBuildInfo()
{
    if (buildInfoTicks > 0 && --buildInfoTicks == 0)
    {
        showBuildInfo = false;
        repaintFooter();
    }
}

void TarnwhelmEditor::paintPanels (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    // Both areas come from layOutBottomRow, so the panels sit behind the body section and the
    // global column.
    g.fillRoundedRectangle (toneArea.toFloat(), panelCornerRadius);
    g.fillRoundedRectangle (globalArea.toFloat(), panelCornerRadius);
}

void TarnwhelmEditor::paintFooterText (juce::Graphics& g, juce::Rectangle<int> footer, const juce::String& statusText)
{
    // At width 1080 the text gets 1000 px from x 40. A 150 px status text while checking takes 150
    // + 48, leaving 802; jmin stops the width from going below zero.
    auto textWidth = juce::jmax (0, getWidth() - 2 * footerTextLeft);

    if (statusText.isNotEmpty())
    {
        const auto reserve = getUpdateStatus() == UpdateChecker::checking ? spinnerTextReserve : statusTextReserve;
        textWidth -= juce::jmin (textWidth, measure (statusText) + reserve);
    }

    g.setColour (Palette::textSecondary);
    g.drawText (getFooterText(), footerTextLeft, footer.getY(), textWidth, footerHeight, juce::Justification::centredLeft, false);
}

void TarnwhelmEditor::paintUpdateStatus (juce::Graphics& g, juce::Rectangle<int> footer, const juce::String& statusText)
{
    if (statusText.isEmpty())
        return;

    const auto status = getUpdateStatus();
    // Right-aligned text ends at width − 40, so the link bounds below are the measured width
    // ending there, matching the drawn text.
    const auto rightEdge = juce::jmax (0, getWidth() - margin * 2);

    if (status == UpdateChecker::checking)
    {
        // paintSpinner leaves its colour set, so the checking text is drawn in that colour. The
        // text ends at width − 68 and the spinner is centred at width − 56, to its right.
        paintSpinner (g, footer);
        g.drawText (statusText, 0, footer.getY(), juce::jmax (0, getWidth() - 68), footerHeight, juce::Justification::centredRight, false);
        return;
    }

    g.setColour (status == UpdateChecker::updateAvailable ? Palette::accent : Palette::textSecondary);
    g.drawText (statusText, 0, footer.getY(), rightEdge, footerHeight, juce::Justification::centredRight, false);

    if (status == UpdateChecker::updateAvailable)
    {
        const auto textWidth = measure (statusText);
        updateLinkBounds = { getWidth() - 2 * margin - textWidth, footer.getY(), textWidth, footerHeight };
    }
}

void TarnwhelmEditor::paintSpinner (juce::Graphics& g, juce::Rectangle<int> footer)
{
    juce::Path arc;
    // The three-quarter arc is rotated by spinnerAngle, which grows on each checking tick, so the
    // arc appears to turn.
    arc.addCentredArc ((float) (getWidth() - 56), (float) footer.getY() + footerHeight / 2.0f,
                       spinnerRadius, spinnerRadius, spinnerAngle, 0.0f, spinnerArc, true);

    g.setColour (Palette::textDisabled);
    g.strokePath (arc, juce::PathStrokeType (1.5f));
}

void TarnwhelmEditor::layOutBottomRow (juce::Rectangle<int> row)
{
    const auto contentWidth = row.getWidth();
    // At content width 1040, the left part is 513, the gap 14 and the global area 513, of which
    // the controls get 469 and the meter the last 44 px column. If the width is below the gap, the
    // left part clamps to 0 and the gap takes what remains.
    const auto leftWidth = juce::jmax (0, juce::jmin (contentWidth, (contentWidth - bottomRowGap) / 2));
    const auto gap = juce::jmin (bottomRowGap, contentWidth - leftWidth);

    toneArea = row.removeFromLeft (leftWidth);
    row.removeFromLeft (gap);
    globalArea = row;

    const auto globalWidth = globalArea.getWidth();
    bodySection->setBounds (toneArea);
    globalControls->setBounds (globalArea.getX(), globalArea.getY(), juce::jmax (0, globalWidth - meterColumnWidth), globalArea.getHeight());
    outputMeter->setBounds (globalArea.getX() + globalWidth - meterColumnWidth, globalArea.getY() + meterTopOffset, meterWidth, meterHeight);
}
}
