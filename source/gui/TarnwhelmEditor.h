#pragma once

#include "gui/TarnwhelmLookAndFeel.h"
#include "gui/WebPages.h"
#include "update/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Tarnwhelm
{
class TarnwhelmProcessor;
class PresetBrowserComponent;
class GlobalControlsComponent;
class LevelMeterComponent;
class FrequencyDisplayComponent;
class BandControlsComponent;
class BodySectionComponent;

/** The plug-in's fixed-size window: the six sections, the panels behind the bottom row, and a
    footer with hover hints, the version and the update check's progress and result. */
class TarnwhelmEditor : public juce::AudioProcessorEditor,
                       public juce::Timer
{
public:
    static constexpr int defaultWidth = 1080;
    static constexpr int defaultHeight = 624;
    static constexpr int timerPeriodMs = 33;
    static constexpr int footerHeight = 24;
    static constexpr int headerHeight = 60;
    static constexpr int margin = 20;
    static constexpr int updateCheckDelayTicks = 90;
    static constexpr int upToDateDisplayTicks = 90;
    static constexpr int buildInfoDisplayTicks = 90;
    static constexpr float spinnerStep = 0.15f;
    /** The first eight hexadecimal characters of the commit the plug-in was built from. */
    static const char* const buildIdentifier;

    /** The checker defaults to the process-wide one; tests hand in their own. */
    explicit TarnwhelmEditor (TarnwhelmProcessor&, UpdateChecker& updateCheckerToShow = UpdateChecker::getInstance());
    ~TarnwhelmEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** One 33-ms tick: the delayed update check, the output meter, the footer's animations. */
    void timerCallback() override;

    /** What the footer shows at its left: the hint, else the build identifier, else the version. */
    juce::String getFooterText() const;

    /** What the footer shows at its right for the update check; empty for none. */
    juce::String getUpdateStatusText() const;

    /** Where the "Update available" text can be clicked; empty unless it is shown. */
    juce::Rectangle<int> getUpdateLinkBounds() const noexcept  { return updateLinkBounds; }

    /** Opens the dashboard page when the update text is clicked. */
    WebPages::Opener openWebPage = WebPages::defaultOpener();

private:
    void showStatusMessage (const juce::String& message);
    void repaintFooter();
    juce::Rectangle<int> getFooterArea() const;
    UpdateChecker::Status getUpdateStatus() const;
    bool isOnUpdateLink (juce::Point<int> position) const;
    void advanceUpdateDisplay (UpdateChecker::Status status);
    void advanceBuildInfo();
    void paintPanels (juce::Graphics&);
    void paintFooterText (juce::Graphics&, juce::Rectangle<int> footer, const juce::String& statusText);
    void paintUpdateStatus (juce::Graphics&, juce::Rectangle<int> footer, const juce::String& statusText);
    void paintSpinner (juce::Graphics&, juce::Rectangle<int> footer);
    void layOutBottomRow (juce::Rectangle<int> row);

    TarnwhelmProcessor* processor;
    TarnwhelmLookAndFeel lookAndFeel;
    juce::UndoManager* undoManager;
    UpdateChecker& updateChecker;
    std::unique_ptr<PresetBrowserComponent> presetBar;
    std::unique_ptr<GlobalControlsComponent> globalControls;
    std::unique_ptr<LevelMeterComponent> outputMeter;
    std::unique_ptr<FrequencyDisplayComponent> frequencyDisplay;
    std::unique_ptr<BandControlsComponent> bandControls;
    std::unique_ptr<BodySectionComponent> bodySection;
    juce::String statusMessage;
    int lastUpdateStatus = UpdateChecker::idle;
    juce::Rectangle<int> updateLinkBounds;
    float spinnerAngle = 0.0f;
    int upToDateTicks = 0;
    int updateCheckDelay = updateCheckDelayTicks;
    bool showBuildInfo = false;
    int buildInfoTicks = 0;
    juce::Rectangle<int> headerArea, displayArea, bandArea, toneArea, globalArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwhelmEditor)
};
}
