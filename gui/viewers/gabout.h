// The About box (caption "About KAV"): the product's long name and version,
// shown modally; OK closes it.
#pragma once

#include <QDialog>

namespace kav {

inline constexpr const char* product_long_name = "Kavrenna";
inline constexpr const char* product_version_line = "Version 4.5";

class tform_about final : public QDialog {
  Q_OBJECT
 public:
  explicit tform_about(QWidget* parent);
};

}  // namespace kav
