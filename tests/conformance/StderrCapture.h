#pragma once

#include <juce_core/juce_core.h>

namespace Tarnwhelm::Conformance
{
/** Sends everything the process writes to standard error into a temporary file until `finish`,
    so that what a loaded module reports there can be checked. */
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();

    /** Puts standard error back and returns what was written meanwhile. */
    juce::String finish();

private:
    juce::TemporaryFile file;
    int savedDescriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (StderrCapture)
};
}
