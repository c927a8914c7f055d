/*
 * Tests the plugin editor at its fixed 1080×624 size. The checks cover where each section lands,
 * how the oversampling box and listening switches stay in step with the processor in both
 * directions, and what is painted. They also cover the footer's order of precedence (a hover hint,
 * then a clicked build identifier, then the version), the update check started on the ninetieth
 * timer tick, and its status text and link. Timer ticks and clicks are delivered by calling
 * `timerCallback` and `mouseDown` directly, so timing is counted in ticks. Update checks talk to a
 * `LoopbackServer`, and page opens are captured in `openedPages` rather than performed.
 */
#include "gui/BandControlsComponent.h"
#include "gui/BodySectionComponent.h"
#include "gui/Fonts.h"
#include "gui/FrequencyDisplayComponent.h"
#include "gui/GlobalControlsComponent.h"
#include "gui/LevelMeterComponent.h"
#include "gui/Palette.h"
#include "gui/PresetBrowserComponent.h"
#include "gui/TarnwhelmEditor.h"
#include "gui/PaintingHelpers.h"
#include "gui/BaselineLayout.h"
#include "presets/PresetTestSupport.h"
#include "update/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tarnwhelm
{
namespace
{
    // The footer text whenever no hint or build identifier is showing.
    constexpr const char* versionText = "Tarnwhelm v1.0.5";
    const juce::String buildText = juce::String ("build: ") + TarnwhelmEditor::buildIdentifier;

    // Searches direct children only and returns the first one of the wanted type. It throws when
    // none matches, so a missing section fails the test instead of producing a null reference.
    template <typename Section>
    Section& findSection (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* section = dynamic_cast<Section*> (child))
                return *section;

        throw std::logic_error ("section missing");
    }

    // A depth-first search that checks each child before that child's descendants and returns the
    // first match anywhere below `parent`, or nullptr.
    template <typename Control>
    Control* findDescendant (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* control = dynamic_cast<Control*> (child))
                return control;

            if (auto* nested = findDescendant<Control> (*child))
                return nested;
        }

        return nullptr;
    }

    // Dereferences the result without a check, so `bar` must contain a ComboBox.
    juce::ComboBox& presetSelectorOf (juce::Component& bar)  { return *findDescendant<juce::ComboBox> (bar); }

    /** An update checker asking a local server instead of the service. */
    struct LocalUpdateService
    {
        // The server is constructed first (it is declared first) because the checker's initialiser
        // needs `server.getEndpoint()`.
        explicit LocalUpdateService (const juce::String& reply,
                                     Testing::LoopbackServer::Behaviour behaviour = Testing::LoopbackServer::Behaviour::answer)
            : server (reply, behaviour), checker (server.getEndpoint(), "1.0.5", 2000)
        {
        }

        /** Starts the check and waits (without running the message loop) for its result. */
        void finishCheck()
        {
            checker.startCheck();

            // Polls at most 400 times with a 10 ms sleep, about 4 s. If the check never ends, the
            // status is left at `checking`.
            for (int i = 0; i < 400 && checker.getStatus() == UpdateChecker::checking; ++i)
                juce::Thread::sleep (10);
        }

        static juce::String answerListing (const juce::String& version)
        {
            // Builds a one-entry plugin listing that carries the given version string.
            return R"({"plugins":[{"slug":"tarnwhelm","version":")" + version + R"("}]})";
        }

        Testing::LoopbackServer server;
        UpdateChecker checker;
    };

    class Editor : public testing::Test
    {
    protected:
        std::unique_ptr<TarnwhelmEditor> openEditor (UpdateChecker& checker)
        {
            auto editor = std::make_unique<TarnwhelmEditor> (processor, checker);
            // Records requested pages instead of opening them, so tests can assert on what would
            // have opened.
            editor->openWebPage = [this] (const juce::URL& page) { openedPages.add (page); };
            return editor;
        }

        static void tick (TarnwhelmEditor& editor, int times = 1)
        {
            for (int i = 0; i < times; ++i)
                editor.timerCallback();
        }

        static void click (TarnwhelmEditor& editor, juce::Point<int> position)
        {
            // The point is passed as both the event position and the mouse-down position.
            editor.mouseDown (Testing::mouseEventAt (editor, position.toFloat(), position.toFloat()));
        }

        Testing::TemporaryPresetsRoot presetsRoot;
        TarnwhelmProcessor processor;
        UpdateChecker idleChecker { juce::URL ("http://127.0.0.1:9/functions/v1/check-updates"), "1.0.5" };
        juce::Array<juce::URL> openedPages;
    };

    struct ExpectedArea
    {
        const char* section;
        std::function<juce::Component& (juce::Component&)> find;
        juce::Rectangle<int> bounds;
    };
}

TEST_F (Editor, SectionsLandOnTheirRectanglesAtTheDefaultSize)
{
    auto editor = openEditor (idleChecker);
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1080, 624));
    EXPECT_FALSE (editor->isResizable());

    // The output meter (x 1016 to 1048) sits inside the wide right-hand panel, beside global's 469
    // px.
    const std::vector<ExpectedArea> expected {
        { "preset bar", findSection<PresetBrowserComponent>, { 20, 0, 1040, 60 } },
        { "frequency display", findSection<FrequencyDisplayComponent>, { 20, 68, 1040, 176 } },
        { "band controls", findSection<BandControlsComponent>, { 20, 256, 1040, 204 } },
        { "body section", findSection<BodySectionComponent>, { 20, 480, 513, 112 } },
        { "global controls", findSection<GlobalControlsComponent>, { 547, 480, 469, 112 } },
        { "output meter", findSection<LevelMeterComponent>, { 1016, 510, 32, 70 } } };

    for (const auto& area : expected)
    {
        // `find` is called per assertion, so a missing section throws here, labelled by the area
        // it belongs to.
        EXPECT_EQ (area.find (*editor).getBounds(), area.bounds) << area.section;
        EXPECT_TRUE (area.find (*editor).isVisible()) << area.section;
    }

    auto& bar = findSection<PresetBrowserComponent> (*editor);
    // These bounds are relative to the preset bar, not the editor.
    EXPECT_EQ (presetSelectorOf (bar).getBounds(), juce::Rectangle<int> (432, 13, 350, 34));
}

// A compact box in GLOBAL's title row just left of Bypass, with its caption before it; it
// follows the processor's choice both ways and explains itself in the footer.
TEST_F (Editor, OversamplingBoxSitsBesideBypassAndFollowsTheChoice)
{
    auto editor = openEditor (idleChecker);
    auto& global = findSection<GlobalControlsComponent> (*editor);
    auto& box = global.getOversamplingBox();

    // Caption 233–317, a 4 px gap, box 321–379, a 6 px gap, then Bypass 385–453.
    EXPECT_EQ (global.getBypassButton().getBounds(), juce::Rectangle<int> (385, 8, 68, 22));
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (321, 8, 58, 22));
    EXPECT_EQ (global.getOversamplingCaption().getBounds(), juce::Rectangle<int> (233, 8, 84, 22));
    EXPECT_TRUE (global.getOversamplingCaption().isVisible());
    EXPECT_EQ (global.getOversamplingCaption().getText(), "Oversampling");

    juce::StringArray items;

    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));

    EXPECT_EQ (items, juce::StringArray ({ "Off", "2x", "4x", "8x" }));
    EXPECT_EQ (box.getText(), "Off");

    // A synchronous notification applies the choice before the next line reads the processor.
    box.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (processor.getOversampling(), 4);

    // No tick runs between these two lines, so the box has to follow the processor's change on its
    // own.
    processor.setOversampling (8);
    EXPECT_EQ (box.getText(), "8x");

    global.mouseEnter (Testing::mouseEventAt (box, {}, {}));
    EXPECT_EQ (editor->getFooterText(), "Oversampling - Runs the saturation at a higher rate to keep aliasing out; costs CPU and adds latency");
}

// Every element the editor had before keeps its place to the pixel; the two switches sit in
// BODY's title row, right of its title and above the knobs, and cover nothing but their section.
TEST_F (Editor, ListeningSwitchesMoveAndCoverNothing)
{
    auto editor = openEditor (idleChecker);
    auto& body = findSection<BodySectionComponent> (*editor);
    const std::vector<juce::Component*> switches { &body.getAutoGainButton(), &body.getDeltaButton() };

    std::vector<std::string> layout;
    std::vector<juce::Component*> everyElement;
    // Records every element under a path of child indices such as "0/3/1", with bounds in editor
    // coordinates. The two switches are left out of `layout` so it can be compared entry by entry
    // with `Testing::baselineLayout`, but they stay in `everyElement`.
    std::function<void (juce::Component&, const juce::String&)> walk = [&] (juce::Component& parent, const juce::String& path)
    {
        for (int i = 0; i < parent.getNumChildComponents(); ++i)
        {
            auto* child = parent.getChildComponent (i);
            const auto childPath = path + juce::String (i);
            everyElement.push_back (child);

            if (std::find (switches.begin(), switches.end(), child) == switches.end())
                layout.push_back ((childPath + " " + editor->getLocalArea (child, child->getLocalBounds()).toString()).toStdString());

            walk (*child, childPath + "/");
        }
    };
    walk (*editor, {});

    EXPECT_EQ (layout, Testing::baselineLayout);

    for (auto* control : switches)
    {
        const auto inBody = control->getBoundsInParent();
        EXPECT_TRUE (control->isVisible());
        EXPECT_GE (inBody.getX(), 140) << "the title ends there";
        EXPECT_LE (inBody.getRight(), body.getWidth() - 16);
        EXPECT_LE (inBody.getBottom(), 32) << "the knobs start there";

        const auto bounds = editor->getLocalArea (control, control->getLocalBounds());

        // Ancestors are skipped because they contain the switch by construction.
        for (auto* other : everyElement)
            if (other != control && ! other->isParentOf (control))
                EXPECT_FALSE (bounds.intersects (editor->getLocalArea (other, other->getLocalBounds())))
                    << control->getName() << " covers " << editor->getLocalArea (other, other->getLocalBounds()).toString();
    }
}

// Auto Gain shows the processor's stored setting, Delta the processor's monitoring state even
// in an editor opened later; clicks reach the processor and hovering explains each.
TEST_F (Editor, ListeningSwitchesFollowTheProcessorAndExplainThemselves)
{
    // Delta is set before the editor exists, so the editor must read it on construction.
    processor.setDelta (true);
    auto editor = openEditor (idleChecker);
    auto& body = findSection<BodySectionComponent> (*editor);
    auto& autoGain = body.getAutoGainButton();
    auto& delta = body.getDeltaButton();

    EXPECT_EQ (autoGain.getButtonText(), "Auto Gain");
    EXPECT_EQ (delta.getButtonText(), "Delta");
    EXPECT_FALSE (autoGain.getToggleState());
    EXPECT_TRUE (delta.getToggleState());

    autoGain.setToggleState (true, juce::sendNotificationSync);
    delta.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (processor.isAutoGainOn());
    EXPECT_FALSE (processor.isDeltaOn());

    processor.setAutoGain (false);
    EXPECT_FALSE (autoGain.getToggleState());

    body.mouseEnter (Testing::mouseEventAt (autoGain, {}, {}));
    EXPECT_EQ (editor->getFooterText(), "Auto Gain - Keeps the output as loud as the input, so comparisons are fair");
    body.mouseEnter (Testing::mouseEventAt (delta, {}, {}));
    EXPECT_EQ (editor->getFooterText(), "Delta - Plays only what the saturation adds");
}

TEST_F (Editor, PaintsTheBackgroundThePanelsAndTheVersion)
{
    auto editor = openEditor (idleChecker);
    // A magenta backdrop makes any pixel the editor leaves unpainted fail the colour checks.
    const auto image = Testing::paintOver (*editor, juce::Colours::magenta);

    // The points (20,480) and (1059,591) lie in the rounded corners of the 8 px radius panels, so
    // they stay background.
    const std::vector<std::pair<juce::Point<int>, juce::Colour>> expected {
        { { 5, 300 }, Palette::background }, { { 540, 530 }, Palette::background }, { { 1070, 590 }, Palette::background },
        { { 30, 586 }, Palette::panel }, { { 520, 486 }, Palette::panel }, { { 1052, 586 }, Palette::panel },
        { { 20, 480 }, Palette::background }, { { 1059, 591 }, Palette::background } };

    for (const auto& [point, colour] : expected)
        EXPECT_TRUE (Testing::isNear (image.getPixelAt (point.x, point.y), colour, 2)) << point.toString();

    // The footer strip spans y 600 to 624, where the version text is drawn in the secondary
    // colour.
    EXPECT_GT (Testing::countPixelsNear (image, { 40, 600, 120, 24 }, Palette::textSecondary, 40), 20);
    EXPECT_EQ (editor->getFooterText(), versionText);
}

TEST_F (Editor, HintsFromASectionReplaceTheVersionUntilEmpty)
{
    auto editor = openEditor (idleChecker);
    auto& bar = findSection<PresetBrowserComponent> (*editor);
    auto& body = findSection<BodySectionComponent> (*editor);
    auto* tiltKnob = findDescendant<juce::Slider> (body);
    ASSERT_NE (tiltKnob, nullptr);

    bar.mouseEnter (Testing::mouseEventAt (presetSelectorOf (bar), {}, {}));
    EXPECT_EQ (editor->getFooterText(), "Preset - Browse by instrument, bus or sound design");

    body.mouseEnter (Testing::mouseEventAt (*tiltKnob, {}, {}));
    EXPECT_TRUE (editor->getFooterText().startsWith ("Tilt - Shift tonal balance dark/bright"));

    // Leaving the knob with an empty hint brings the version back.
    body.mouseExit (Testing::mouseEventAt (*tiltKnob, {}, {}));
    EXPECT_EQ (editor->getFooterText(), versionText);
}

TEST (EditorBuildIdentifier, IsEightHexadecimalCharactersOfTheCommit)
{
    const juce::String identifier (TarnwhelmEditor::buildIdentifier);
    EXPECT_EQ (identifier.length(), 8);
    EXPECT_TRUE (identifier.containsOnly ("0123456789abcdef")) << identifier;
}

TEST_F (Editor, FooterClickShowsTheBuildIdentifierForNinetyTicks)
{
    auto editor = openEditor (idleChecker);

    // A click in the content area leaves the footer alone; only clicks in the footer strip reveal
    // the build identifier.
    click (*editor, { 500, 300 });
    EXPECT_EQ (editor->getFooterText(), versionText);

    click (*editor, { 500, 600 });
    EXPECT_EQ (editor->getFooterText(), buildText);

    // The identifier lasts exactly 90 ticks: it is still shown after 89 and gone after the 90th.
    tick (*editor, 89);
    EXPECT_EQ (editor->getFooterText(), buildText);
    tick (*editor);
    EXPECT_EQ (editor->getFooterText(), versionText);

    // A second click 50 ticks in restarts the count. After 139 ticks the identifier still shows,
    // and it clears 90 ticks after the second click.
    click (*editor, { 10, 623 });
    tick (*editor, 50);
    click (*editor, { 10, 623 });
    tick (*editor, 89);
    EXPECT_EQ (editor->getFooterText(), buildText);
    tick (*editor);
    EXPECT_EQ (editor->getFooterText(), versionText);
    EXPECT_TRUE (openedPages.isEmpty());
}

TEST_F (Editor, HintTakesPrecedenceOverTheBuildIdentifier)
{
    auto editor = openEditor (idleChecker);
    auto& bar = findSection<PresetBrowserComponent> (*editor);

    // With the identifier showing, a hint still wins, and leaving the hint brings the identifier
    // back rather than the version.
    click (*editor, { 500, 610 });
    bar.mouseEnter (Testing::mouseEventAt (presetSelectorOf (bar), {}, {}));
    EXPECT_EQ (editor->getFooterText(), "Preset - Browse by instrument, bus or sound design");
    bar.mouseExit (Testing::mouseEventAt (bar, {}, {}));
    EXPECT_EQ (editor->getFooterText(), buildText);
}

TEST_F (Editor, UpdateCheckStartsAfterNinetyTicksOncePerChecker)
{
    // The server reports the checker's own version, which should end as up to date.
    LocalUpdateService service (LocalUpdateService::answerListing ("1.0.5"));
    auto editor = openEditor (service.checker);

    tick (*editor, 89);
    EXPECT_EQ (service.checker.getStatus(), UpdateChecker::idle);
    EXPECT_EQ (editor->getUpdateStatusText(), "");

    tick (*editor);
    EXPECT_NE (service.checker.getStatus(), UpdateChecker::idle);
    service.finishCheck();
    EXPECT_EQ (service.checker.getStatus(), UpdateChecker::upToDate);

    // A second editor on the same checker ticks 90 times, yet the server still sees one request,
    // so the check starts once per checker.
    auto second = openEditor (service.checker);
    tick (*second, 90);
    EXPECT_EQ (service.server.getRequestCount(), 1);
}

TEST_F (Editor, StatusTextFollowsTheCheck)
{
    struct Case { const char* label; juce::String reply; Testing::LoopbackServer::Behaviour behaviour; const char* text; };

    const std::vector<Case> cases {
        { "up to date", LocalUpdateService::answerListing ("1.0.5"), Testing::LoopbackServer::Behaviour::answer, "Plugin is up to date" },
        { "newer", LocalUpdateService::answerListing ("1.2.0"), Testing::LoopbackServer::Behaviour::answer, "Update available: v1.2.0" },
        { "failed", "not json", Testing::LoopbackServer::Behaviour::answer, "" },
        { "checking", {}, Testing::LoopbackServer::Behaviour::stall, "Checking for updates..." } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        LocalUpdateService service (c.reply, c.behaviour);

        // A stalled reply leaves the checker in `checking`; the other cases wait for the result
        // before the editor opens.
        if (c.behaviour == Testing::LoopbackServer::Behaviour::stall)
            service.checker.startCheck();
        else
            service.finishCheck();

        auto editor = openEditor (service.checker);
        // One tick is enough for a fresh editor to show the checker's current status; a failed
        // check shows no text.
        tick (*editor);
        EXPECT_EQ (editor->getUpdateStatusText(), c.text);
        EXPECT_EQ (editor->getFooterText(), versionText);
    }
}

TEST_F (Editor, UpToDateShowsForNinetyTicksInEachNewEditor)
{
    // The listed version is older than the checker's, which is also reported as up to date.
    LocalUpdateService service (LocalUpdateService::answerListing ("1.0.4"));
    service.finishCheck();

    for (int editorNumber = 0; editorNumber < 2; ++editorNumber)
    {
        auto editor = openEditor (service.checker);
        // The status is empty before the first tick, shows after 89 ticks and clears on the 90th,
        // in each new editor.
        EXPECT_EQ (editor->getUpdateStatusText(), "");
        tick (*editor, 89);
        EXPECT_EQ (editor->getUpdateStatusText(), "Plugin is up to date");
        tick (*editor);
        EXPECT_EQ (editor->getUpdateStatusText(), "");
    }
}

TEST_F (Editor, UpdateTextIsALinkToTheDashboard)
{
    LocalUpdateService service (LocalUpdateService::answerListing ("2.0"));
    service.finishCheck();
    auto editor = openEditor (service.checker);
    const auto image = Testing::paintOver (*editor, juce::Colours::black);

    const auto link = editor->getUpdateLinkBounds();
    // The link is right-aligned to end at x 1040 in the 24 px footer strip; for example, a 120 px
    // text gives (920, 600, 120, 24).
    const auto textWidth = (int) std::ceil (Fonts::regular (12.0f).getStringWidthFloat ("Update available: v2.0"));
    EXPECT_EQ (link, juce::Rectangle<int> (1040 - textWidth, 600, textWidth, 24));
    EXPECT_GT (Testing::countPixelsNear (image, link, Palette::accent, 40), 10);

    editor->mouseMove (Testing::mouseEventAt (*editor, link.getCentre().toFloat(), {}));
    EXPECT_EQ (editor->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // One pixel left of the link, the cursor returns to normal.
    editor->mouseMove (Testing::mouseEventAt (*editor, { (float) link.getX() - 1.0f, 610.0f }, {}));
    EXPECT_EQ (editor->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // Clicking the link opens exactly one page and does not show the build identifier, while a
    // click just beside it does.
    click (*editor, link.getCentre());
    ASSERT_EQ (openedPages.size(), 1);
    EXPECT_EQ (openedPages[0].toString (false), "https://kelvadi.com/dashboard");
    EXPECT_EQ (editor->getFooterText(), versionText);

    click (*editor, { link.getX() - 1, 610 });
    EXPECT_EQ (openedPages.size(), 1);
    EXPECT_EQ (editor->getFooterText(), buildText);
}

TEST_F (Editor, TimerFeedsTheOutputMeter)
{
    auto editor = openEditor (idleChecker);
    auto& meter = findSection<LevelMeterComponent> (*editor);
    // Channel 0 at -6 dB should register and channel 1 at -60 dB should show zero.
    processor.outputLevelDb[0] = -6.0f;
    processor.outputLevelDb[1] = -60.0f;

    tick (*editor);
    // The editor tick hands over the levels, and the meter's own callback updates what it
    // displays.
    meter.timerCallback();
    EXPECT_GT (meter.getDisplayLevel (0), 0.0f);
    EXPECT_EQ (meter.getDisplayLevel (1), 0.0f);
}

TEST_F (Editor, ClosingAnEditorLeavesAnotherEditorsLookAndFeelInstalled)
{
    auto first = openEditor (idleChecker);
    auto second = openEditor (idleChecker);
    // This is the default look and feel while both editors are open.
    auto* secondDefault = &juce::LookAndFeel::getDefaultLookAndFeel();

    // Closing one editor must not remove the default while the other is still open; once both are
    // gone, it is no longer a `TarnwhelmLookAndFeel`.
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), secondDefault);

    second.reset();
    EXPECT_EQ (dynamic_cast<TarnwhelmLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F (Editor, ProcessorCreatesThisEditor)
{
    // `createEditor` returns a raw pointer, which is wrapped here so the test owns and deletes the
    // editor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_NE (dynamic_cast<TarnwhelmEditor*> (editor.get()), nullptr);
}
}
