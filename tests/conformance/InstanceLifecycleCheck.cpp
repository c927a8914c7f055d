/*
 * Times a fixed number of instance lifetimes and fails if any creation fails or any destruction
 * prints the message-thread hold time-out to standard error. It also notes the median create and
 * destroy times.
 */
#include "InstanceLifecycleCheck.h"

#include "StderrCapture.h"

#include "processor/MessageThreadHold.h"

#include <algorithm>

namespace Tarnwhelm::Conformance
{
namespace
{
double millisecondsSince (double startMs)
{
    return juce::Time::getMillisecondCounterHiRes() - startMs;
}

int countLinesWith (const juce::String& text, const char* line)
{
    int count = 0;

    for (const auto& each : juce::StringArray::fromLines (text))
        count += each.contains (line) ? 1 : 0;

    return count;
}
}

InstanceLifecycleCheck::InstanceLifecycleCheck (CheckReport& checkReport, const juce::String& formatName, CreateInstance createInstance)
    : report (checkReport), format (formatName), create (std::move (createInstance))
{
}

void InstanceLifecycleCheck::run()
{
    StderrCapture capture;
    const auto timings = runLifetimes();
    // Standard error is captured only around the lifetimes, so only hold time-outs from these
    // destructions are counted, one for each line that contains the message.
    const auto timeouts = countLinesWith (capture.finish(), MessageThreadHold::timeoutMessage);

    // Only created instances count here, since destroyMs gets one entry per successful creation.
    report.addInstances ((juce::int64) timings.destroyMs.size());
    report.note (format + ": median per instance: created in "
                 + juce::String (median (timings.createMs), 2) + " ms, destroyed in "
                 + juce::String (median (timings.destroyMs), 2) + " ms");
    report.check (format + ": " + juce::String (lifetimes) + " instances created and destroyed one after another, "
                  "no destruction waits out its message-thread hold",
                  timings.failedCreations == 0 && timeouts == 0,
                  juce::String (timeouts) + " hold timeouts, " + juce::String (timings.failedCreations) + " creations failed");
}

InstanceLifecycleCheck::Timings InstanceLifecycleCheck::runLifetimes()
{
    Timings timings;

    for (int i = 0; i < lifetimes; ++i)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto instance = create();
        // Creation time is recorded even when creation fails, so createMs has one entry per
        // attempt.
        timings.createMs.push_back (millisecondsSince (start));

        if (instance == nullptr)
        {
            ++timings.failedCreations;
            continue;
        }

        const auto destroyStart = juce::Time::getMillisecondCounterHiRes();
        // Resetting the pointer is what gets timed as destruction.
        instance.reset();
        timings.destroyMs.push_back (millisecondsSince (destroyStart));
    }

    return timings;
}

double InstanceLifecycleCheck::median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    // nth_element puts the middle element in place without a full sort; for an even count this is
    // the upper of the two middle values, so 4 values give the third smallest.
    const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}
}
