#pragma once

namespace Tarnwhelm
{
/** One step of another stage, handed to a loop whose chain of dependent steps is long: the loop
    runs it once per sample, so the processor overlaps the two stages' chains instead of running
    them one after the other. Without a function it does nothing. */
struct InterleavedStep
{
    void (*function) (void* context) noexcept = nullptr;
    void* context = nullptr;

    void operator()() const noexcept
    {
        if (function != nullptr)
            function (context);
    }
};
}
