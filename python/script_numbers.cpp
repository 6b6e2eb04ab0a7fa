#include "script_numbers.h"

#include <cmath>
#include <cstdio>

#include "jsyntax_text.h"

namespace kav {

real_array real_scalar(real x) {
  real_array out(std::vector<pybind11::ssize_t>{});
  *out.mutable_data() = x;
  return out;
}

real_array real_array_of(const std::vector<real>& values) {
  return real_array(static_cast<pybind11::ssize_t>(values.size()), values.data());
}

real_array real_array_of(const real_vector& v, int32_t n) { return real_array(n, &v[1]); }

namespace {

// x with `decimals` decimals, as printf writes it.
std::string fixed_decimal(real x, int decimals) {
  char buffer[6000];
  std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, x);
  return buffer;
}

real read_back(const std::string& text) {
  real value = 0;
  read_number(text, value);
  return value;
}

}  // namespace

std::string exact_decimal(real x) {
  // The reader builds a value from its integer and fraction digits, which
  // is not always the nearest value to the text: the decimals are tried
  // from few to many until a text reads back to x itself.
  const int leading_zeros = x != 0 && std::fabs(x) < 1 ? static_cast<int>(-std::log10(std::fabs(x))) : 0;
  std::string best = fixed_decimal(x, 0);
  real best_error = std::fabs(read_back(best) - x);
  for (int decimals = 1; decimals <= leading_zeros + 40 && best_error != 0; ++decimals) {
    const std::string text = fixed_decimal(x, decimals);
    const real error = std::fabs(read_back(text) - x);
    if (error < best_error) {
      best = text;
      best_error = error;
    }
  }
  return best;
}

}  // namespace kav
