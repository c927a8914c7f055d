#pragma once

#include "ConformanceOptions.h"

namespace Tarnwhelm::Conformance
{
/** Applies the options' settings to an instance of the LV2 effect and saves its state as a state
    folder, for third-party hosts to load; returns the exit code (0 when saved). */
int saveLv2StateFolder (const ConformanceOptions& options);
}
