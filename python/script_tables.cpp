/*
 * Turns a published matrix table into a Python dictionary of metadata, model texts, set-aside rows
 * and, on request, the descriptors as CSV text. The file is read, parsed and analysed with
 * Python's lock released, filling plain C++ values only. The lists, dictionaries and any exception
 * are made afterwards, once the lock is held again.
 */
#include "script_tables.h"

#include <pybind11/stl.h>

#include "jcompadre.h"
#include "jcompadre_descriptors.h"
#include "jcompadre_model.h"
#include "jcsv.h"

namespace py = pybind11;

namespace kav {

namespace {

py::dict metadata_of(const compadre_matrix& m) {
  py::dict out;
  out["row"] = m.row;
  out["id"] = m.id;
  out["species"] = m.species;
  out["dimension"] = m.dimension;
  out["authors"] = m.authors;
  out["journal"] = m.journal;
  out["year"] = m.year;
  out["doi"] = m.doi;
  out["split"] = m.split;
  out["composite"] = m.composite;
  out["survival_issue"] = m.survival_issue;
  out["population"] = m.population;
  out["country"] = m.country;
  out["stages"] = m.stages;
  out["flags"] = data_flags(m);
  // An empty text when matA holds NA entries, since such a matrix gets no model file.
  out["model_text"] = compadre_model_text(m);
  return out;
}

}  // namespace

py::dict read_compadre_table(const std::string& path, bool descriptors) {
  std::string problem;
  compadre_table table;
  std::string csv_text;
  bool read = false;
  {
    // Reading and describing a large table takes a while: other threads go on.
    const py::gil_scoped_release unlocked;
    csv_table csv;
    read = read_csv_file(path, csv, problem);
    if (read) {
      table = compadre_from_csv(csv);
      if (descriptors) csv_text = descriptors_csv(describe_table(table));
    }
  }
  // Checked out here because setting a Python exception needs the lock, which the end of the block
  // above took back.
  if (!read) {
    PyErr_SetString(PyExc_OSError, ("Import - " + problem).c_str());
    throw py::error_already_set();
  }
  py::list matrices, errors;
  for (const compadre_matrix& m : table.matrices) matrices.append(metadata_of(m));
  for (const csv_row_error& bad : table.errors) errors.append(py::make_tuple(bad.row, bad.line, bad.reason));
  py::dict out;
  out["matrices"] = matrices;
  out["errors"] = errors;
  // Present in either case: an empty text when descriptors is false.
  out["descriptors_csv"] = csv_text;
  return out;
}

}  // namespace kav
