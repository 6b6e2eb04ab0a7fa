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

namespace {

// The text with `delta` added to its last digit, carries and
// borrows included; empty when that would go below 0. The sign stays.
std::string step_last_digit(std::string text, int delta) {
  const bool negative = !text.empty() && text[0] == '-';
  int carry = delta;
  for (size_t k = text.size(); k-- > (negative ? 1U : 0U) && carry != 0;) {
    if (text[k] == '.') continue;
    int digit = text[k] - '0' + carry;
    carry = 0;
    while (digit < 0) digit += 10, --carry;
    while (digit > 9) digit -= 10, ++carry;
    text[k] = static_cast<char>('0' + digit);
  }
  if (carry < 0) return {};
  if (carry > 0) text.insert(negative ? 1 : 0, 1, static_cast<char>('0' + carry));
  return text;
}

}  // namespace

std::string nearest_decimal(real x) {
  // The reader builds a value from its integer and fraction digits (the
  // fraction divided by 10 once per digit), which is not always the value
  // nearest to the text. The shortest texts come first; then, where a
  // double or an extended real has its last digits, the neighbours of the
  // correctly rounded text in their last digit.
  const int leading_zeros = x != 0 && std::fabs(x) < 1 ? static_cast<int>(-std::log10(std::fabs(x))) : 0;
  const int last_digits = leading_zeros + 22;
  std::string best = fixed_decimal(x, 0);
  real best_error = std::fabs(read_back(best) - x);
  const auto try_text = [&](const std::string& text) {
    if (text.empty()) return;
    const real error = std::fabs(read_back(text) - x);
    if (error < best_error) {
      best = text;
      best_error = error;
    }
  };
  for (int decimals = 1; decimals <= last_digits && best_error != 0; ++decimals) try_text(fixed_decimal(x, decimals));
  for (int decimals = last_digits - 5; decimals <= last_digits && best_error != 0; ++decimals) {
    const std::string nearest = fixed_decimal(x, decimals);
    for (int delta = -3; delta <= 3 && best_error != 0; ++delta) try_text(step_last_digit(nearest, delta));
  }
  return best;
}

std::string exact_text(real x) {
  const std::string nearest = nearest_decimal(x);
  const real near_value = read_back(nearest);
  if (near_value == x) return nearest;
  // No plain decimal reads back to x (the reader's rounding skips some
  // values): the nearest plus the small remainder, which the evaluator's
  // sum rounds to x exactly.
  const real rest = x - near_value;
  const std::string rest_text = nearest_decimal(std::fabs(rest));
  return "(" + nearest + (rest > 0 ? "+" : "-") + rest_text + ")";
}

}  // namespace kav
