/*
 * Builds the eight-lane half-band loops that forInstructionSet returns for supported AVX2.
 */
#include "dsp/Float8.h"
#include "dsp/HalfBandKernels.h"
#include "dsp/HalfBandLoops.h"

namespace Tarnwhelm
{
const HalfBandKernels halfBandKernelsAvx2 = HalfBandLoops<Float8>::kernels();
}
