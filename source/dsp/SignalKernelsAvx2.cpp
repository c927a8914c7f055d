#include "dsp/SignalKernels.h"

#include "dsp/Float8.h"
#include "dsp/SignalKernelTable.h"

// The same bodies in eight-lane registers. Everything here has internal linkage or works on
// eight lanes, so that no function built for AVX2 can stand in for one the four-lane table calls.
namespace Tarnwhelm
{
const SignalKernels avx2Kernels = KernelTableOf<Float8>::table();
}
