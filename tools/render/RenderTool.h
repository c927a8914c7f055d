#pragma once

#include "render/RenderOptions.h"

#include <iosfwd>

namespace Tarnwhelm
{
/** tarnwhelm-render as a callable: parses the arguments, does the work and returns the exit
    code (0 done, 2 for any error, which is reported on one line and leaves nothing written;
    the batch form returns 1 when some of its files failed). */
class RenderTool
{
public:
    RenderTool (std::ostream& standardOutput, std::ostream& standardError, bool errorIsTerminal);

    int run (const juce::StringArray& arguments);

private:
    juce::Result execute (const RenderOptions& options);
    juce::Result renderFile (const RenderOptions& options);
    juce::Result writeDemo (const RenderOptions& options);
    juce::Result checkOutputTarget (const RenderOptions& options) const;
    void showProgress (double progress);

    std::ostream& out;
    std::ostream& err;
    bool progressAllowed;
    int lastProgressPercent = -1;
};
}
