/*
 * Builds a fixed modal dialog: a raised panel with the name and version between two icons, and an
 * OK button below. All the work is done in the constructor, and the widgets belong to the dialog
 * through Qt parentage.
 */
#include "gabout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "gkav_images.h"

namespace kav {

namespace {
QLabel* icon_label(QWidget* parent, const QIcon& icon) {
  auto* label = new QLabel(parent);
  label->setPixmap(icon.pixmap(32, 32));
  return label;
}
}  // namespace

tform_about::tform_about(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About KAV"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  // The labels are children of the panel and so inherit its 8 point font; the OK button is a child
  // of the dialog and keeps the default font.
  QFont small = panel->font();
  small.setPointSize(8);
  panel->setFont(small);
  auto* inside = new QHBoxLayout(panel);
  inside->addWidget(icon_label(panel, kav_icon(kav_image::montecarlo, *style())));
  auto* texts = new QVBoxLayout;
  auto* name = new QLabel(QString::fromLatin1(product_long_name), panel);
  name->setObjectName(QStringLiteral("ProductName"));
  auto* version = new QLabel(QString::fromLatin1(product_version_line), panel);
  version->setObjectName(QStringLiteral("Version"));
  texts->addWidget(name);
  texts->addWidget(version);
  // Stretch 1 gives spare width to the texts, so the icons stay at the sides.
  inside->addLayout(texts, 1);
  inside->addWidget(icon_label(panel, kav_icon(kav_image::graph, *style())));
  layout->addWidget(panel);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // The size must be settled before the move below, because rect().center() is half of it and is
  // subtracted from the screen's centre.
  adjustSize();
  // Centered on the screen.
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

}  // namespace kav
