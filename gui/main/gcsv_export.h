// "Copy as CSV" and "Save as CSV...", the exports of every text window and
// analysis grid: the windows build the CSV text (jcsv_grid), this module
// puts it on the clipboard or in a file.
//
// The analysis dialogs' grids show formatted numbers; a cell that shows a
// number keeps the value itself in grid_value_role, so that the export has
// the full 80-bit value, not the few digits on screen. A cell set as
// missing (a result that is undefined) is exported as an empty field.
#pragma once

#include <QMetaType>
#include <QString>
#include <functional>
#include <string>

#include "jcsv_grid.h"
#include "jtypes.h"

class QAction;
class QTableWidget;
class QWidget;

namespace kav {

// What a grid cell holds besides its text.
struct grid_value {
  bool defined = false;  // false: the result is missing (undefined)
  real value = 0;
};
inline constexpr int grid_value_role = Qt::UserRole + 1;

// Puts `text` on the clipboard as plain text.
void copy_csv(const std::string& text);

// Writes `text` to the file under the output lock (a file another run
// writes is refused whole); false after an error box parented to `parent`.
bool write_csv_file(QWidget& parent, const QString& file_name, const std::string& text);

// Asks for a file name ("CSV file (*.csv)", `proposed` preset, the
// overwrite question), then writes the text; the name written, or empty.
QString save_csv_as(QWidget& parent, const QString& proposed, const std::string& text);

// The two actions, "Copy as CSV" and "Save as CSV...", owned by `owner`:
// `text` builds the CSV when one is chosen, `proposed` the file name the
// save proposes.
struct csv_actions {
  QAction* copy = nullptr;
  QAction* save = nullptr;
};
csv_actions make_csv_actions(QWidget& owner, std::function<std::string()> text,
                             std::function<QString()> proposed);

// A grid of the analysis dialogs as CSV: row 0 is the header (its empty
// corner named `corner`), each later row a record; a cell is its value
// when it holds one (grid_value_role), missing when empty or set missing,
// a number when its whole text is one (a typed value, a label), else its
// text, blanks trimmed.
csv_grid csv_of_grid(const QTableWidget& grid, const QString& corner);

}  // namespace kav

Q_DECLARE_METATYPE(kav::grid_value)
