#pragma once

#include <csignal>

namespace Tarnwhelm
{
/** While one exists, Ctrl-C (SIGINT) and SIGTERM ask for a stop instead of ending the process at
    once, so the files being written can remove their temporary files. One at a time. */
class StopSignals
{
public:
    StopSignals();
    ~StopSignals();

    bool stopRequested() const;

    /** The signal that asked for the stop, 0 before one came. */
    int getSignal() const;

private:
    static void record (int signal);

    struct sigaction previousInterrupt {}, previousTerminate {};
};
}
