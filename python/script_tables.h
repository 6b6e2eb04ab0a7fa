// The published tables of matrix models (COMPADRE / COMADRE flat CSV) for a
// script: the matrices' metadata and model files, the rows set aside, and
// the descriptors table kavc's --compadre TABLE --table writes.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

namespace kav {

// {"matrices": [dict of the metadata, "model_text"], "errors": [(row, line,
// reason)], "descriptors_csv": text}; OSError when the file cannot be read.
pybind11::dict read_compadre_table(const std::string& path, bool descriptors);

}  // namespace kav
