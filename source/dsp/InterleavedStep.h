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

/** A stage after a loop, told after each group of samples the loop finishes how far its
    samples are finished, so that it takes them while the loop runs on. Without a function it
    does nothing. */
struct FinishedSamplesStep
{
    void (*function) (void* context, int end) noexcept = nullptr;
    void* context = nullptr;

    void operator() (int end) const noexcept
    {
        if (function != nullptr)
            function (context, end);
    }
};

/** The stages a loop runs alongside: the one before it a step per sample, the one after it a
    step per group of finished samples. */
struct LoopNeighbours
{
    InterleavedStep before;
    FinishedSamplesStep after;
};
}
