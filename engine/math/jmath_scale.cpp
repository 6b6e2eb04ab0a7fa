#include "jmath_scale.h"

#include <cmath>

namespace kav {
namespace {

// The decimal order p of a positive r: with r >= 1, the divisions by 10
// that bring r below 1, minus one (5 -> 0, 10 -> 1); with r < 1, minus the
// multiplications by 10 that bring r strictly above 1 (0.5 -> -1, 0.1 -> -2).
int decimal_order(real r) {
  int order = 0;
  if (r >= 1) {
    while (r >= 1) {
      r /= 10;
      ++order;
    }
    return order - 1;
  }
  while (r <= 1) {
    r *= 10;
    --order;
  }
  return order;
}

}  // namespace

axis_ticks calcul_echelle(real max, real min) {
  const real range = max - min;
  if (!(range > 0) || !std::isfinite(range)) return {1, min};

  // unit = 10^(p - 1). Powers of ten are exact integers, so r / unit is
  // formed with the integer power on the side where it stays one: 0.5 / 0.01
  // is 50, not the 49.99... that dividing by an inexact 0.01 would give.
  const int exponent = decimal_order(range) - 1;
  const real power = std::pow(10.0L, static_cast<real>(exponent < 0 ? -exponent : exponent));
  const real unit = exponent < 0 ? 1 / power : power;
  real divisions = std::trunc(exponent < 0 ? range * power : range / power);
  divisions = std::trunc(divisions / 10) * 10 + 10;

  axis_ticks ticks;
  ticks.step = divisions > 50 ? unit * 10 : divisions > 20 ? unit * 5 : unit * 2;
  const real quotient = min / ticks.step;
  ticks.first = std::fabs(quotient) >= 2147483647.0L ? min : std::trunc(quotient) * ticks.step;
  if (ticks.first > min) ticks.first -= ticks.step;
  return ticks;
}

}  // namespace kav
