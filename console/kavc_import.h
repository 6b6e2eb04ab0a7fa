// kavc --compadre TABLE [--models DIR] [--table OUT.csv] [--force]: a
// published table of matrices (COMPADRE / COMADRE flat CSV) written as one
// model file per matrix and/or as a table of descriptors, without the
// command loop. Rows that cannot be read are reported with their row
// number and reason; the others go on.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kav {

// Whether the arguments (after the program name) ask for an import.
bool is_import_call(const std::vector<std::string>& args);

// Runs the import; messages go to out, the usage problems to err. The
// exit status: 0, 1 when the table or an output file could not be read or
// written (or a model file was kept), 64 for arguments it does not
// understand.
int run_import(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace kav
