// Numbers typed into the analysis dialogs' edits and grid cells, read as
// the dialogs read them: blanks at both ends ignored, the whole text a
// number or refused (the caller then shows its message and keeps the value
// it holds).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "jtypes.h"

class QTableWidget;

namespace kav {

// An integer with an optional sign ("3", "-2"); none for anything else.
std::optional<int64_t> typed_integer(const QString& text);

// A finite real in the C library's decimal forms ("0.1", "-2", "1e-3",
// "  0.1000"); none for anything else (an empty text included).
std::optional<real> typed_real(const QString& text);

// Widens the columns of a grid whose texts do not fit their width, keeping
// the design width as the least.
void fit_columns(QTableWidget& grid, int design_width);

}  // namespace kav
