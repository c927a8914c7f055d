/*
 * Command-line entry of the conformance run. It either saves one LV2 state folder or one VST3
 * preset file and returns, or runs the VST3 checks and then the LV2 checks on the bundles it is
 * given and prints the totals. Each format's checks end with a series of create-and-destroy cycles
 * that use that format's own way of making an instance.
 */
#include "CheckReport.h"
#include "ConformanceOptions.h"
#include "InstanceLifecycleCheck.h"
#include "Lv2Checks.h"
#include "Lv2StateFolder.h"
#include "Vst3EditorChecks.h"
#include "Vst3Host.h"
#include "Vst3IdentityChecks.h"
#include "Vst3PresetFile.h"
#include "Vst3ProcessingChecks.h"
#include "Vst3StateChecks.h"

#include <juce_events/juce_events.h>

#include <cstdio>

using namespace Tarnwhelm::Conformance;

namespace
{
void runVst3Checks (const ConformanceOptions& options, CheckReport& report)
{
    Vst3Host host (options.vst3Bundle);

    // Every later VST3 check needs the loaded effect, so a failed load ends the VST3 part after a
    // single FAIL line.
    if (! report.check ("vst3: bundle " + options.vst3Bundle.getFullPathName() + " holds one effect", host.isLoaded(), host.getError()))
        return;

    Vst3IdentityChecks (host, report).run();
    Vst3StateChecks (host, report).run();

    if (options.withEditor)
        Vst3EditorChecks (host, report).run();

    Vst3ProcessingChecks (host, report, options).run();

    InstanceLifecycleCheck (report, "vst3", [&host]() -> std::shared_ptr<void>
    {
        // Each instance is created at 48 kHz with the processing checks' largest block size.
        return host.createInstance (48000.0, Vst3ProcessingChecks::maximumBlockSize);
    }).run();
}

void runLv2Checks (const ConformanceOptions& options, CheckReport& report)
{
    Lv2Checks (report, options).run();

    InstanceLifecycleCheck (report, "lv2", [&options]() -> std::shared_ptr<void>
    {
        auto host = std::make_shared<Lv2Host> (options.lv2Bundle, 48000.0, Lv2Checks::maximumBlockSize);
        // A host that failed to load becomes nullptr, which the lifecycle check counts as a failed
        // creation.
        return host->isLoaded() ? host : nullptr;
    }).run();
}
}

// Checks built plug-in bundles the way hosts use them; exits with 1 when any check fails.
int main (int argc, char** argv)
{
    const auto options = ConformanceOptions::parse (juce::StringArray (argv + 1, argc - 1));

    // With neither bundle given there is nothing to test or save, so usage is printed and 2 is
    // returned, which is distinct from 1 for failed checks.
    if (options.vst3Bundle == juce::File() && options.lv2Bundle == juce::File())
    {
        std::printf ("usage: tarnwhelm_conformance [--vst3 <bundle>] [--lv2 <bundle folder>] [--seconds <per rate>] [--no-editor]\n"
                     "       tarnwhelm_conformance --lv2 <bundle folder> --save-lv2-state <folder> [--set <id>=<value>]...\n"
                     "       tarnwhelm_conformance --vst3 <bundle> --save-vst3-preset <file> --class-id <32 hex digits> [--oversampling <factor>]\n");
        return 2;
    }

    // JUCE's message and GUI subsystems are set up only once a bundle is named, and they stay up
    // until main returns.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (options.lv2StateFolder != juce::File())
        return saveLv2StateFolder (options);

    if (options.vst3PresetFile != juce::File())
        return saveVst3PresetFile (options);

    CheckReport report;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    if (options.vst3Bundle != juce::File())
        runVst3Checks (options, report);

    if (options.lv2Bundle != juce::File())
        runLv2Checks (options, report);

    report.printSummary ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    return report.getFailures() == 0 ? 0 : 1;
}
