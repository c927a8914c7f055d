/*
 * Opens, resizes and closes the hosted VST3's editor on one instance twenty times while a
 * BackgroundAudio object is active for that instance, and records one result. Each opening embeds
 * the editor in a desktop window and lets the message loop settle. It then requests a size 123 by
 * 45 pixels larger and measures again. Only a non-resizable editor measuring exactly 1080 x 624
 * must keep its size. The loop stops at the first problem, and the audio's problem text is
 * appended to it.
 */
#include "Vst3EditorChecks.h"

#include "BackgroundAudio.h"

namespace Tarnwhelm::Conformance
{
namespace
{
constexpr int openings = 20;
constexpr int settleMilliseconds = 60;
const juce::Rectangle<int> fixedEditorSize (1080, 624);

void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The size of the plug-in's own view, embedded in the host's editor window.
juce::Rectangle<int> viewSize (juce::Component& hostWindow)
{
    // The first child is taken as the plug-in's view when there is one, otherwise the editor
    // itself; withZeroOrigin keeps only width and height, so the window's position does not affect
    // comparisons.
    auto* view = hostWindow.getNumChildComponents() > 0 ? hostWindow.getChildComponent (0) : &hostWindow;
    return view->getBounds().withZeroOrigin();
}
}

Vst3EditorChecks::Vst3EditorChecks (Vst3Host& vst3Host, CheckReport& checkReport)
    : host (vst3Host), report (checkReport)
{
}

void Vst3EditorChecks::run()
{
    auto instance = host.createInstance (48000.0, 512);

    if (! report.check ("vst3: instance for the editor", instance != nullptr, host.getError()))
        return;

    report.addInstances (1);
    BackgroundAudio audio (*instance, 48000.0, 512, report);
    juce::String problem;
    // This editor exists only to learn whether it is resizable, and it is deleted before the
    // openings begin.
    std::unique_ptr<juce::AudioProcessorEditor> probe (instance->createEditorIfNeeded());
    const auto resizableEditor = probe != nullptr && probe->isResizable();
    probe.reset();

    for (int i = 0; i < openings && problem.isEmpty(); ++i)
        problem = openResizeAndClose (*instance);

    // Audio is stopped before the report, so that its problem text is final.
    audio.stop();
    report.check ("vst3: editor opened and closed " + juce::String (openings) + " times while audio runs, "
                      + (resizableEditor ? "resizable" : "a 1080 x 624 editor keeps its size on resize requests"),
                  problem.isEmpty() && audio.getProblem().isEmpty(), problem + audio.getProblem());
}

juce::String Vst3EditorChecks::openResizeAndClose (juce::AudioPluginInstance& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor == nullptr)
        return "no editor";

    // A host embeds the editor in a window of its own.
    juce::DocumentWindow window ("Tarnwhelm", juce::Colours::black, 0, false);
    window.setContentNonOwned (editor.get(), true);
    window.setUsingNativeTitleBar (true);
    window.setVisible (true);
    runMessageLoop (settleMilliseconds);
    const auto size = viewSize (*editor);

    if (size.isEmpty())
        return "editor has no size";

    const auto resizable = editor->isResizable();
    editor->setSize (size.getWidth() + 123, size.getHeight() + 45);
    runMessageLoop (settleMilliseconds);
    const auto sizeAfterRequest = viewSize (*editor);
    // The content is detached from the window first, since the window does not own the editor that
    // is deleted next.
    window.clearContentComponent();
    editor.reset();
    // A short loop lets pending messages for the closed editor run before the next opening.
    runMessageLoop (10);

    // The product editor is fixed at its design size; a framework placeholder may follow the request.
    const auto mustKeepSize = ! resizable && size == fixedEditorSize;

    if (mustKeepSize && sizeAfterRequest != size)
        return "fixed-size editor " + size.toString() + " took the requested size " + sizeAfterRequest.toString();

    return {};
}
}
