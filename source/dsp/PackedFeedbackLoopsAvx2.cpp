#include "dsp/Float8.h"
#include "dsp/PackedFeedbackLanes.h"
#include "dsp/PackedFeedbackLoops.h"

#include <cstring>

namespace Tarnwhelm
{
// Everything here has internal linkage or works on eight lanes, so that no function built for
// AVX2 can stand in for one the four-lane path calls.
namespace
{
    /** Stream s in the low half of a row, stream s + 4 in the high half, four samples each. */
    struct Avx2Rows
    {
        using Streams = PackedFeedbackLoops::Streams;

        static Float4 loadHalf (const float* samples, int count) noexcept
        {
            Float4 half {};

            if (samples != nullptr)
                std::memcpy (&half, samples, sizeof (float) * (size_t) count);

            return half;
        }

        static void storeHalf (Float4 half, float* samples, int count) noexcept
        {
            if (samples != nullptr)
                std::memcpy (samples, &half, sizeof (float) * (size_t) count);
        }

        static Float8 load (const Streams& streams, int stream, int at, int count) noexcept
        {
            const auto offset = [at] (float* samples) { return samples != nullptr ? samples + at : nullptr; };
            const auto low = loadHalf (offset (streams[(size_t) stream]), count);
            const auto high = loadHalf (offset (streams[(size_t) stream + 4]), count);
            return joinHalves (low, high);
        }

        static void store (Float8 row, const Streams& streams, int stream, int at, int count) noexcept
        {
            const auto offset = [at] (float* samples) { return samples != nullptr ? samples + at : nullptr; };
            storeHalf (lowHalf (row), offset (streams[(size_t) stream]), count);
            storeHalf (highHalf (row), offset (streams[(size_t) stream + 4]), count);
        }

        static void transpose (std::array<Float8, 4>& rows) noexcept  { transposeHalves (rows[0], rows[1], rows[2], rows[3]); }
    };
}

// Flattened: the curves' dispatch is then a jump inside the loop rather than a call per curve
// and sample, which would spill the registers around it.
[[gnu::flatten]] void runPackedFeedbackLoopsAvx2 (PackedFeedbackLoops& loops, int numChannels, float limit, int start, int end) noexcept
{
    runPackedBands<Float8, Avx2Rows, true> (loops, numChannels, limit, start, end);
}

void runPackedBandFinishAvx2 (PackedFeedbackLoops& bands, int numChannels, float limit, int start, int end) noexcept
{
    runPackedBands<Float8, Avx2Rows, false> (bands, numChannels, limit, start, end);
}
}
