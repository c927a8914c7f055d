#include "dsp/SpectrumAnalyser.h"

namespace Tarnwhelm
{
void SpectrumAnalyser::prepare (double, int) {}
void SpectrumAnalyser::captureInput (const float*, const float*, int) {}
void SpectrumAnalyser::pushOutput (const float*, const float*, int) {}
}
