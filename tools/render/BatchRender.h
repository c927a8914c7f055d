#pragma once

#include "render/BatchPlan.h"

#include <iosfwd>

namespace Tarnwhelm
{
/** The batch form after its plan is made: lists it for --dry-run, or renders it with progress and
    returns the exit code (0 every file written or skipped, 1 any failed, 128 + the signal when
    SIGINT or SIGTERM stopped it). */
class BatchRender
{
public:
    BatchRender (std::ostream& standardOutput, std::ostream& standardError, bool errorIsTerminal);

    int run (const RenderOptions& options, const BatchPlan& plan);

private:
    void listPlan (const BatchPlan& plan);
    int render (const RenderOptions& options, const BatchPlan& plan);

    std::ostream& out;
    std::ostream& err;
    bool progressAllowed;
};
}
