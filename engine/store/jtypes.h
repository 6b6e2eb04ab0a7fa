// Basic types shared by every engine module: the model's real type, cell and
// term tags, operator codes and the program switch.
#pragma once

#include <cstdint>
#include <limits>

namespace kav {

// Every model value, constant and analysis result is an 80-bit extended real.
using real = long double;
static_assert(std::numeric_limits<real>::digits == 64,
              "model values need an extended real with a 64-bit significand");

// Which program the engine serves; the few behaviours that differ read it.
enum class program_kind { kav, kavc };

// Tags of cells and terms; the same numbers name the kinds of objects.
enum tag : int32_t {
  tag_list = 0,    // compound expression (value: first cell of the list)
  tag_real = 1,    // real constant (value: real-pool entry)
  tag_op1 = 3,     // unary operator cell (head: operator code)
  tag_op2 = 4,     // binary operator cell (head: operator code)
  tag_var = 5,     // variable
  tag_fun = 6,     // function; first cell of a call
  tag_arg = 7,     // function argument inside a body
  tag_vec = 8,     // vector
  tag_mat = 9,     // matrix
  tag_rel = 10,    // relation
  tag_mod = 11,    // model
  tag_char = 20,   // one character of a name (head: character code)
  tag_undef = 100  // not yet defined
};

// Binary operator codes (head of a tag_op2 cell).
enum binary_op : int32_t {
  op_add = 1, op_mul = 2, op_sub = 3, op_div = 4, op_pow = 5,
  op_lt = 6, op_gt = 7, op_idiv = 8, op_at = 10
};

// Unary operator codes (head of a tag_op1 cell); stochastic ones from 130.
enum unary_op : int32_t {
  op_neg = 101, op_cos = 102, op_sin = 103, op_tan = 104, op_acos = 105,
  op_asin = 106, op_atan = 107, op_ln = 108, op_log = 109, op_exp = 110,
  op_fact = 111, op_sqrt = 112, op_abs = 113, op_trunc = 114, op_round = 115,
  op_ln0 = 116, op_gauss = 130, op_rand = 131, op_ber = 132, op_gamm = 133,
  op_poisson = 134, op_geom = 135, op_expo = 136
};

// A stored expression: a tag and a value whose meaning depends on the tag.
// (tag_undef, 0) is "not yet defined"; (tag_list, 0) is the empty expression.
struct term {
  int32_t tag = tag_undef;
  int32_t value = 0;
  friend bool operator==(const term&, const term&) = default;
};

}  // namespace kav
