#include "dsp/HalfBandKernels.h"
#include "dsp/HalfBandLoops.h"

namespace Tarnwhelm
{
namespace
{
    using Float8 = float __attribute__ ((vector_size (32)));
}

const HalfBandKernels halfBandKernelsAvx2 = HalfBandLoops<Float8>::kernels();
}
