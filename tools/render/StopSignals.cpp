/*
 * Installs a handler for SIGINT and SIGTERM that records the signal number and restores the
 * earlier handlers on destruction, so callers can poll stopRequested between steps.
 */
#include "render/StopSignals.h"

#include <atomic>

namespace Tarnwhelm
{
namespace
{
    // Lock-free, so the handler may set it.
    std::atomic<int> receivedSignal { 0 };
    static_assert (std::atomic<int>::is_always_lock_free);
}

StopSignals::StopSignals()
{
    // Clears any signal left from an earlier instance. SA_RESTART makes interrupted system calls
    // resume instead of failing with EINTR.
    receivedSignal = 0;
    struct sigaction action {};
    action.sa_handler = record;
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, &previousInterrupt);
    sigaction (SIGTERM, &action, &previousTerminate);
}

StopSignals::~StopSignals()
{
    sigaction (SIGINT, &previousInterrupt, nullptr);
    sigaction (SIGTERM, &previousTerminate, nullptr);
}

void StopSignals::record (int signal)
{
    receivedSignal = signal;
}

bool StopSignals::stopRequested() const
{
    return receivedSignal != 0;
}

int StopSignals::getSignal() const
{
    return receivedSignal;
}
}
