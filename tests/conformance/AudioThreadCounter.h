#pragma once

#include <cstdint>

namespace Tarnwhelm::Conformance
{
/** Counts the heap allocations and frees made on the calling thread while it is open, by the host
    and by every module the host loaded, and the mutex locks the loaded modules take (the host's
    own framework code locks around a call, which is none of the plug-in's doing). The conformance
    host defines malloc, free and their kin and pthread_mutex_lock itself and exports them, so the
    dynamic linker binds a module's calls to these (operator new reaches malloc through the C++
    runtime); each forwards to the C library. Sanitizer builds bring their own allocator, so there
    nothing is counted. */
class AudioThreadCounter
{
public:
    struct Counts
    {
        int64_t allocations = 0, frees = 0, locks = 0;
    };

    AudioThreadCounter() noexcept;
    ~AudioThreadCounter();

    Counts getCounts() const noexcept  { return counts; }

    /** False in sanitizer builds, where calls are not counted. */
    static bool isCounting() noexcept;

private:
    Counts counts;
    Counts* const enclosing;

    AudioThreadCounter (const AudioThreadCounter&) = delete;
    AudioThreadCounter& operator= (const AudioThreadCounter&) = delete;
};
}
