#pragma once

#include "CheckReport.h"

#include <functional>
#include <memory>

namespace Tarnwhelm::Conformance
{
/** Creates and destroys instances one after another, as hosts do when they scan or close a
    project, on this host's thread: in a Linux VST3 or an LV2 the effect runs its own message
    thread, so that is never the effect's message thread. (JUCE's VST3 hosting moves creation
    and destruction to the host's message thread whatever thread asks, and races its own timer
    when asked from another one: the host's message thread is that thread here.) Destroying an
    instance must never wait for the effect's message thread to time out. */
class InstanceLifecycleCheck
{
public:
    static constexpr int lifetimes = 50;

    /** Makes one instance; nullptr when that failed. */
    using CreateInstance = std::function<std::shared_ptr<void>()>;

    InstanceLifecycleCheck (CheckReport& report, const juce::String& format, CreateInstance createInstance);

    void run();

private:
    struct Timings
    {
        std::vector<double> createMs, destroyMs;
        int failedCreations = 0;
    };

    Timings runLifetimes();
    static double median (std::vector<double> values);

    CheckReport& report;
    juce::String format;
    CreateInstance create;
};
}
