/*
 * Runs nm on every .so found anywhere under the bundle and collects the defined, exported dynamic
 * symbols of all of them into one list, sorted case-sensitively. If nm cannot start or exits with
 * an error, the list is empty and the error says why.
 */
#include "ModuleExports.h"

namespace Tarnwhelm::Conformance
{
juce::StringArray findExportedSymbols (const juce::File& bundle, juce::String& error)
{
    juce::StringArray symbols;
    const auto libraries = bundle.findChildFiles (juce::File::findFiles, true, "*.so");

    // Execution continues with an empty list, so the caller gets no symbols together with this
    // error.
    if (libraries.isEmpty())
        error = "no shared library in " + bundle.getFullPathName();

    for (const auto& library : libraries)
    {
        juce::ChildProcess nm;

        if (! nm.start (juce::StringArray { "nm", "--dynamic", "--defined-only", "--extern-only", library.getFullPathName() }))
        {
            error = "nm could not be started";
            return {};
        }

        const auto output = nm.readAllProcessOutput();

        if (nm.getExitCode() != 0)
        {
            error = "nm failed on " + library.getFullPathName() + ": " + output;
            return {};
        }

        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.isNotEmpty())
                symbols.add (line.fromLastOccurrenceOf (" ", false, false));
    }

    symbols.sort (false);
    return symbols;
}
}
