// Axis ticks: the step and the first tick of a scale from min to max, as the
// graph windows draw their axes and the fitness landscape spaces its levels.
// Steps are 1, 2 or 5 times a power of ten, chosen from the range's decimal
// order so that a scale has between about 5 and 25 ticks.
#pragma once

#include "jtypes.h"

namespace kav {

struct axis_ticks {
  real step = 0;   // distance between two ticks, > 0
  real first = 0;  // the largest multiple of step at or below min
};

// The ticks of [min, max]. The range must be positive and finite; any other
// range gives the step 1 from min, so that no caller loops or divides by 0.
axis_ticks calcul_echelle(real max, real min);

}  // namespace kav
