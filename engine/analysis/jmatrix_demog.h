// Demographic parameters of a projection matrix, computed from its dominant
// eigenvalue lambda (> 0), r = ln0(lambda) and its stable distribution w.
//
// A Leslie matrix gets the full set from its age schedule; an extended
// Leslie matrix the full set with the geometric tail of its plus class; any
// other matrix the entropy rate of its associated Markov chain and, when the
// model file marked reproduction entries, the net reproductive rate by the
// next-generation matrix and the mean generation length. A marked entry
// counts as reproduction whole, or for the part the model file gave
// (entry#part), the rest of it as survival: F holds the parts, U = A - F.
//
// A quantity that cannot be formed (a logarithm of 0, a division by 0: an
// extended Leslie matrix without a positive fertility) is left empty
// rather than holding a NaN; presenters show it as undefined.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "jmath_matrix.h"
#include "jmatrix.h"
#include "jtypes.h"

namespace kav {

struct engine;

enum class demography_kind { leslie, extended_leslie, general };

// How the next-generation computation of R0 of a general matrix ended.
enum class r0_outcome {
  not_computed,      // no marked entries, or the Markov chain was not built
  found,             // R0 > 0 (with T0)
  not_positive,      // R0 <= 0: nothing is shown
  no_convergence,    // "R0 - convergence"
  eigen_failure,     // "R0 - Error in eigenvalue computation FN"
  complex_dominant,  // "R0 - No real dominant eigenvalue found"
};

struct demography {
  demography_kind kind = demography_kind::general;

  // Leslie and extended Leslie: all ten; general: r0, t0, tbar and h.
  std::optional<real> r0;      // net reproductive rate R0
  std::optional<real> t0;      // R0 generation time T0 = ln R0 / r
  std::optional<real> tc;      // cohort generation time Tc
  std::optional<real> tbar;    // mean generation length T
  std::optional<real> s;       // demographic entropy S
  std::optional<real> e;       // demographic uncertainty E
  std::optional<real> h;       // entropy rate H
  std::optional<real> phi;     // reproductive potential Phi
  std::optional<real> sigma2;  // entropic variance Sigma2
  std::optional<real> gamma;   // correlation index Gamma

  // Leslie only: the first age at which net maternity is largest.
  int32_t max_age = 0;
  real max_progeny = 0;  // MaxP, the net maternity at that age
  real max_value = 0;    // MaxV, its share p of the stable birth flow

  // General matrices.
  bool reducible = false;  // a zero component of w: no Markov chain
  bool has_marks = false;  // the model file marked reproduction entries
  r0_outcome r0_result = r0_outcome::not_computed;
};

// The Markov chain associated with A and its stationary distribution:
// P(i, j) = a(i, j) w(j) / (lambda w(i)). No chain when a w(i) is 0.
struct markov_chain {
  bool built = false;
  int32_t order = 0;               // n
  std::unique_ptr<real_matrix> p;  // when built
  real_vector pi{};
};

markov_chain make_markov_chain(int32_t n, const real_matrix& a, real lambda, const real_vector& w);

// A reproduction entry: the whole entry (a[row][col]), or the part the
// model file gave after its '#' (entry#part), the rest being survival.
struct marked_entry {
  marked_entry() = default;
  marked_entry(int32_t r, int32_t c, std::optional<real> p = std::nullopt) : row(r), col(c), part(p) {}
  int32_t row = 0;
  int32_t col = 0;
  std::optional<real> part;
};

// The reproduction of a marked entry of a.
inline real reproduction_part(const marked_entry& k, const real_matrix& a) {
  return k.part ? *k.part : a[k.row][k.col];
}

demography demography_leslie(int32_t n, const real_matrix& a, real lambda, real r);
demography demography_extended_leslie(int32_t n, const real_matrix& a, real lambda, real r);
// May write math messages while it looks for the eigenvalues of the
// next-generation matrix; clears the math error flag afterwards. The first
// form builds the Markov chain from lambda and w; the second takes one
// already built (a report that also shows the return times builds it once:
// its stationary distribution is the costly part).
demography demography_general(engine& e, int32_t n, const real_matrix& a, real lambda, real r,
                              const real_vector& w, const std::vector<marked_entry>& marks);
demography demography_general(engine& e, int32_t n, const real_matrix& a, real r, const markov_chain& mc,
                              const std::vector<marked_entry>& marks);

// The marked entries of matrix m of the matrix table, in the order met,
// with their parts evaluated now (the current values of the variables).
std::vector<marked_entry> marked_entries(engine& e, int32_t m);

}  // namespace kav
