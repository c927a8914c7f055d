#pragma once

#include "CheckReport.h"
#include "Vst3Host.h"

namespace Tarnwhelm::Conformance
{
/** The hosted VST3's editor opened and closed while audio runs; resize requests refused. */
class Vst3EditorChecks
{
public:
    Vst3EditorChecks (Vst3Host& host, CheckReport& report);

    void run();

private:
    /** Opens the editor on the desktop, asks for another size, and closes it; the problem, if any. */
    juce::String openResizeAndClose (juce::AudioPluginInstance& instance);

    Vst3Host& host;
    CheckReport& report;
};
}
