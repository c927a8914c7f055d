#pragma once

namespace Tarnwhelm
{
/** A step of another stage, handed to a loop that runs it as it goes, with the arguments the
    loop gives. Without a function it does nothing. */
template <typename... Arguments>
struct StageStep
{
    void (*function) (void* context, Arguments...) noexcept = nullptr;
    void* context = nullptr;

    void operator() (Arguments... arguments) const noexcept
    {
        if (function != nullptr)
            function (context, arguments...);
    }
};

/** One step of another stage, handed to a loop whose chain of dependent steps is long: the loop
    runs it once per sample, so the processor overlaps the two stages' chains instead of running
    them one after the other. */
using InterleavedStep = StageStep<>;

/** A stage after a loop, told after each group of samples the loop finishes how far its
    samples are finished (the end), so that it takes them while the loop runs on. */
using FinishedSamplesStep = StageStep<int>;

/** The stages a loop runs alongside: the one before it a step per sample, the one after it a
    step per group of finished samples. */
struct LoopNeighbours
{
    InterleavedStep before;
    FinishedSamplesStep after;
};
}
