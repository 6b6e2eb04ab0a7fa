// Outputs written whole in one go: a picture or a saved table, made in
// memory by a library and then put into its file.
#pragma once

#include <string>
#include <string_view>

#include "jfiles.h"

namespace kav {

// Writes the bytes under the lock open_exclusive_output takes, so that a file
// another run holds is refused before a byte of it changes. True when every
// byte was written and the file closed; `result` says whether it could be
// opened at all (in_use: another run holds it).
bool write_exclusive_output(const std::string& name, std::string_view bytes,
                            output_opening& result);

}  // namespace kav
