// The multisite dialog (caption "MULTISITE"): the age-by-site analysis of a
// multisite matrix (jmatrix_multi). The current matrix and its number of
// sites are named in Edit_matrix and Edit_psite (Return); the dialog shows
// the renewal matrix and the stable distribution and reproductive values by
// age and site ("Properties"), the net reproductive rates and mean
// generation lengths ("R0, Tbar"), and the newborns' long-term transitions,
// reproductive value and stable distribution ("Newborn"). It recomputes on
// activation; a run that stops early updates what it reached and leaves the
// rest as it was. Errors are boxes "Multisite - " + message.
#pragma once

#include <cstdint>

#include "ganalysis.h"

class QLineEdit;
class QTableWidget;

namespace kav {

struct multisite_result;

class tform_multi final : public tform_analysis {
  Q_OBJECT
 public:
  explicit tform_multi(analysis_port& main);

  int32_t current_matrix() const { return matrix_; }
  // The number of sites, 0 while not yet known.
  int32_t sites() const { return sites_; }

  // The analysis of the current matrix (sites searched when not known).
  void run_multisite();
  // Return in Edit_matrix: the named matrix becomes current, its sites are
  // searched again and it is analysed; another name is refused.
  void select_matrix();
  // Return in Edit_psite: a number of sites for which the matrix is
  // multisite becomes current and the matrix is analysed again.
  void set_sites();

 protected:
  void reset_state() override;
  void activated() override { run_multisite(); }

 private:
  void create_components();
  void show_result(const multisite_result& r);
  void multisite_error(const std::string& message);

  int32_t matrix_ = 0;
  int32_t sites_ = 0;

  QLineEdit* Edit_matrix = nullptr;
  QLineEdit* Edit_psite = nullptr;
  QTableWidget* StringGrid_renew = nullptr;
  QTableWidget* StringGrid_vs = nullptr;
  QTableWidget* StringGrid_ws = nullptr;
  QTableWidget* StringGrid_r0 = nullptr;
  QLineEdit* Edit_r0_tot = nullptr;
  QLineEdit* Edit_tr0 = nullptr;
  QTableWidget* StringGrid_tbar = nullptr;
  QLineEdit* Edit_tbar_tot = nullptr;
  QTableWidget* StringGrid_longterm = nullptr;
  QTableWidget* StringGrid_v0_w0 = nullptr;
};

}  // namespace kav
