/*
 * Shows the compiled objects of the engine as a tree and prints the selected one as text.
 * init_viewall() builds the nodes from the store, tagging them with a kind and, for a relations
 * group, a model number. show_selected() reads those tags back through node_lines() and queries
 * the engine again, so the memo follows the engine's present state while the tree stays as it was
 * built. After the store's objects have been replaced, init_viewall() has to run again.
 */
#include "gviewall.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "gwindow_port.h"
#include "jengine.h"
#include "jsyntax_print.h"
#include "jutil.h"

namespace kav {

namespace {
const QRect view_all_design(300, 50, 706, 530);

// What a node stands for; kept in the node, so that an object named like a
// group node is still printed as an object.
enum node_kind { object_node, variables_node, relations_node, functions_node, other_relations_node };
constexpr int kind_role = Qt::UserRole;
constexpr int model_role = Qt::UserRole + 1;

// Latin-1 maps each byte to one character, so node_lines() can turn a node's text back into the
// same bytes and look the name up.
QString qtext(const std::string& text) { return QString::fromLatin1(text.c_str()); }

// With a null parent the node becomes a top-level one. Either constructor appends it to its owner,
// so nodes appear in the order of the calls, and the tree deletes them on clear(). The model
// number matters for relations_node alone; other nodes keep 0.
QTreeWidgetItem* add_node(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text,
                          node_kind kind, int32_t model = 0) {
  auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  item->setText(0, text);
  item->setData(0, kind_role, kind);
  item->setData(0, model_role, model);
  return item;
}

// A nonzero matrix index marks a matrix model, which gets two children and no relations group.
// Otherwise the slots 1 to size are walked, and a slot holding 0 has no relation and gets no node.
void add_model_node(const engine& e, int32_t m, QTreeWidget* tree) {
  const model_record& model = e.st.models[m];
  QTreeWidgetItem* node = add_node(nullptr, tree, qtext(name_of(e, tag_mod, m)), object_node);
  if (model.matrix != 0) {
    add_node(node, tree, qtext(name_of(e, tag_mat, model.matrix)), object_node);
    add_node(node, tree, qtext(name_of(e, tag_vec, model.vector)), object_node);
    return;
  }
  QTreeWidgetItem* relations = add_node(node, tree, QStringLiteral("Relations"), relations_node, m);
  for (int32_t r = 1; r <= model.size; ++r)
    if (model.relations[r] != 0)
      add_node(relations, tree, qtext(name_of(e, tag_rel, model.relations[r])), object_node);
}

std::vector<std::string> model_relation_lines(const engine& e, int32_t m) {
  std::vector<std::string> lines;
  const model_record& model = e.st.models[m];
  for (int32_t r = 1; r <= model.size; ++r) {
    if (model.relations[r] == 0) continue;
    const std::vector<std::string> more = object_lines(e, model.relations[r], tag_rel);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

// Group nodes are told by their stored kind, not by their caption. An object node stores no index:
// its name is resolved anew at each call, which gives both the kind and the index that
// object_lines needs.
std::vector<std::string> node_lines(const engine& e, const QTreeWidgetItem& item) {
  switch (item.data(0, kind_role).toInt()) {
    case variables_node: return variable_listing(e);
    case relations_node: return model_relation_lines(e, item.data(0, model_role).toInt());
    case functions_node: return function_listing(e);
    case other_relations_node: return free_relation_listing(e);
    default: break;
  }
  const resolved object = resolve(e, item.text(0).toLatin1().toStdString());
  // Kind 0 means that the name no longer stands for an object, as can happen when the tree is
  // older than the store. The memo then stays empty.
  if (object.kind == 0) return {};
  return object_lines(e, object.index, object.kind);
}
}  // namespace

tform_view_all::tform_view_all(window_port& main) : QWidget(&main.owner_widget(), Qt::Window), main_(main) {
  setWindowTitle(QStringLiteral("OBJECTS"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* split = new QSplitter(this);
  TreeView1 = new QTreeWidget(split);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Memo1 = new QPlainTextEdit(split);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  Memo1->setFont(fixed);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);
  auto* bar = new QStatusBar(this);
  bar->setSizeGripEnabled(false);
  StatusBar1 = new QLabel(bar);
  bar->addWidget(StatusBar1, 1);
  layout->addWidget(bar);
  place_window(*this, view_all_design);
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, &tform_view_all::show_selected);
}

void tform_view_all::init_viewall() {
  const engine& e = main_.eng();
  const store& s = e.st;
  TreeView1->clear();
  for (int32_t m = 1; m <= s.model_nb; ++m) add_model_node(e, m, TreeView1);
  // Function numbers up to fun_nb_predef belong to the predefined ones and are left out. With 12
  // predefined and 15 in total, nodes are made for 13, 14 and 15; with no user function the group
  // itself is missing.
  if (s.fun_nb > s.fun_nb_predef) {
    QTreeWidgetItem* node = add_node(nullptr, TreeView1, QStringLiteral("Functions"), functions_node);
    for (int32_t f = s.fun_nb_predef + 1; f <= s.fun_nb; ++f)
      add_node(node, TreeView1, qtext(name_of(e, tag_fun, f)), object_node);
  }
  QTreeWidgetItem* others = nullptr;
  for (int32_t r = 1; r <= s.rel_nb; ++r) {
    if (s.rels[r].model != 0) continue;
    // The group is created when the first relation without a model turns up, so a store that has
    // none shows no empty heading.
    if (others == nullptr)
      others = add_node(nullptr, TreeView1, QStringLiteral("Other relations"), other_relations_node);
    add_node(others, TreeView1, qtext(name_of(e, tag_rel, r)), object_node);
  }
  QTreeWidgetItem* variables = add_node(nullptr, TreeView1, QStringLiteral("Variables"), variables_node);
  for (int32_t v = 1; v <= s.var_nb; ++v) add_node(variables, TreeView1, qtext(name_of(e, tag_var, v)), object_node);
  // The Variables group is added unconditionally, so a first top-level node exists even for an
  // empty store. The direct call below fills the memo also when the current item did not change
  // and no signal came.
  TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
  show_selected();
}

void tform_view_all::show_selected() {
  const QTreeWidgetItem* item = TreeView1->currentItem();
  Memo1->clear();
  StatusBar1->clear();
  if (item == nullptr) return;
  QStringList lines;
  for (const std::string& line : node_lines(main_.eng(), *item)) lines << qtext(line);
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  StatusBar1->setText(item->text(0));
}

void tform_view_all::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Values may have changed while another window was active, so the selected object is printed
  // again on return. The tree and its selection are left alone.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) show_selected();
}

}  // namespace kav
