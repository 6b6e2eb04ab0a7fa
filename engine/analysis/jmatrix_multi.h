// The multisite analysis: a multisite matrix (k sites of r = n / k ages
// each, Leslie or extended Leslie blocks on the diagonal, migration between
// them) rewritten as an age-by-site life cycle of k x k matrices per age.
// Class (s - 1) r + a is age a at site s. At the dominant eigenvalue lambda
// of the whole matrix it gives the site-by-site renewal matrix R, the
// stable distribution w0 and reproductive value v0 of newborns by site, the
// long-term transitions of newborns, the net reproductive rates (by site
// and overall) with their generation time, the mean generation lengths, and
// the stable distribution and reproductive values by age and site.
//
// The plus class of the last age contributes geometric series in its block
// S(r) (divided by lambda for R, Tmat and the stable distribution): an
// individual of age r + m has survived as S(r)^m L(r) and gives birth
// through F(r), so its births are F(r) S(r)^m L(r) (the powers between F(r)
// and L(r): with migration the blocks do not commute). Each series is
// summed to convergence; only a series that does not converge (spectral
// radius of its ratio at least 1) falls back to its first 100 (101) terms,
// which is what the renewal matrix's eigenvalue check then judges.
#pragma once

#include <cstdint>
#include <string>

#include "jmath_matrix.h"
#include "jmatrix.h"
#include "jtypes.h"

namespace kav {

struct engine;

inline constexpr int32_t max_sites = 10;

enum class multisite_status {
  ok,
  bad_sites,          // more than max_sites sites or fewer than 2 ages per site
  not_multisite,      // the matrix is not multisite for that number of sites
  eigen_failed,       // "Error in eigenvalues computation"
  complex_dominant,   // "No real dominant eigenvalue found"
  not_positive,       // lambda <= 0: stops without a message
  not_finite,         // "matrix entry is not finite"
  renewal_failed,     // the eigenvalues of R failed: stops without a message
  renewal_complex,    // "Renewal matrix: no real dominant eigenvalue found"
  renewal_not_one,    // "Renewal matrix: dominant eigenvalue <> 1"
  renewal_vectors,    // "Error in renewal matrix eigenvector computation"
  newborn_product,    // <v0, w0> <= 0: stops without a message
};

// The message of a status, "" for ok and for the silent stops. The message
// of not_multisite names the number of sites.
std::string multisite_message(multisite_status status, int32_t sites);

// How far a run got: what of the result holds this run's figures.
enum class multisite_stage {
  none,      // nothing computed
  lambda,    // lambda
  renewal,   // and R
  complete,  // everything
};

struct multisite_result {
  multisite_status status = multisite_status::eigen_failed;
  multisite_stage reached = multisite_stage::none;
  int32_t sites = 0;  // k
  int32_t ages = 0;   // r
  real lambda = 0;
  result_matrix renewal;   // R, rows and columns 1..k
  real_vector w0{};        // newborns' stable distribution, sum 1
  real_vector v0{};        // newborns' reproductive value, <v0, w0> = 1
  result_matrix longterm;  // LT(i, j) = w0(i) v0(j)
  result_matrix r0mat;     // site-by-site net reproductive rate
  real r0 = 0;             // <v0, R0mat w0>
  real t_r0 = 0;           // ln R0 / ln lambda; 0 when lambda = 1
  result_matrix tmat;      // site-by-site mean generation length
  real tbar = 0;           // <v0, Tmat w0>
  result_matrix ws;        // ws[a][s]: stable distribution, ages 1..r by sites 1..k
  result_matrix vs;        // vs[a][s]: reproductive values
  // Whether every plus-class series converged (false: a 100-term sum was kept).
  bool series_converged = true;
};

// The analysis of matrix m of the matrix table, at its current numeric
// value, for `sites` sites.
multisite_result multisite_properties(engine& e, int32_t m, int32_t sites);

}  // namespace kav
