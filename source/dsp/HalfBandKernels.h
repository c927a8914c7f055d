#pragma once

namespace Tarnwhelm
{
/** The inner loops of a half-band stage over one stream of samples, built for one instruction
    set. Every loop works on several consecutive outputs at once and may read up to
    maxOverread samples past the last window it needs; it writes exactly the outputs asked for. */
struct HalfBandKernels
{
    static constexpr int maxOverread = 16;

    /** Writes 2 numInput outputs: each even one is the symmetric filter over the window of
        2 numPairs samples starting at window + i, each odd one that window's centre sample. */
    void (*upsample) (const float* window, const float* coefficients, int numPairs, float* output, int numInput) noexcept;

    /** Writes numOutput outputs: half the symmetric filter over the window starting at
        evenWindow + i plus centres[i]. */
    void (*downsample) (const float* evenWindow, const float* centres, const float* coefficients, int numPairs,
                        float* output, int numOutput) noexcept;

    /** Splits 2 numOutput samples into the even- and odd-numbered ones. */
    void (*deinterleave) (const float* input, float* even, float* odd, int numOutput) noexcept;
};
}
