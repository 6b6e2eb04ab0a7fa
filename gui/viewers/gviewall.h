// The objects tree (caption "OBJECTS"): one node per model (a matrix model
// with its matrix and vector, a relation model with its relations), the
// user functions, the relations outside models and every variable. The
// selected node's object is printed in Memo1.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace kav {

class window_port;

class tform_view_all final : public QWidget {
  Q_OBJECT
 public:
  explicit tform_view_all(window_port& main);

  // Rebuilds the tree for the current store and selects its first node.
  void init_viewall();
  // Memo1 := the text of the selected node.
  void show_selected();

  QTreeWidget& tree() { return *TreeView1; }
  QPlainTextEdit& memo() { return *Memo1; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  window_port& main_;
  QTreeWidget* TreeView1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* StatusBar1 = nullptr;
};

}  // namespace kav
