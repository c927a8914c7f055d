#pragma once

#include "CheckReport.h"

#include <functional>
#include <memory>

namespace Tarnwhelm::Conformance
{
/** Creates and destroys instances one after another on a host thread that is not the message
    thread, as hosts do when they scan or close a project, while the message loop keeps
    running. Destroying one must never wait for the effect's message thread to time out. */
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

    Timings runLifetimesOnHostThread();
    static double median (std::vector<double> values);

    CheckReport& report;
    juce::String format;
    CreateInstance create;
};
}
