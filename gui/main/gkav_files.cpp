// The main window's file actions and the files named on the command line.
// Model files and command files are read and written byte for byte, as
// Latin-1 text, the program's character set.
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>
#include <optional>

#include "gedit.h"
#include "gimport.h"
#include "gkav.h"
#include "gkav_signals.h"
#include "jengine.h"
#include "jfiles.h"
#include "jlines.h"
#include "jsyntax_text.h"

namespace kav {

namespace {
const QString model_filter = QStringLiteral("KAV model files (*.kav);;All files (*)");
const QString table_filter = QStringLiteral("CSV tables (*.csv);;All files (*)");

// The whole file, or nothing when it cannot be read. A byte-order mark
// that an editor put before the model is no part of it.
bool read_file(const QString& name, QByteArray& bytes) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return false;
  bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  return true;
}

// Opens a command file for reading; one that can wait (a FIFO without a
// writer yet) gives way to a signal.
std::FILE* open_command_file(const std::string& name) {
  set_kav_interruptible_reads(true);
  std::FILE* file = std::fopen(name.c_str(), "rb");
  set_kav_interruptible_reads(false);
  return file;
}

bool is_existing_file(const std::string& name) {
  return !name.empty() && QFileInfo(QString::fromLocal8Bit(name.c_str())).isFile();
}

// Why the batch output file cannot be the file of that name: it would
// overwrite the model or the command file.
QString batch_output_refusal(const engine& e, const std::string& name) {
  const std::optional<file_role> role = role_of_file(e, name);
  if (!role) return {};
  const QString file = QString::fromLocal8Bit(name.c_str());
  if (*role == file_role::model) return QStringLiteral("could not create the file %1: it is the model file").arg(file);
  if (*role == file_role::commands)
    return QStringLiteral("could not create the file %1: it is the command file").arg(file);
  return QStringLiteral("could not create the file %1: it is already open").arg(file);
}
}  // namespace

void tform_kav::read_arguments(const kav_arguments& args) {
  // A name of nothing is ignored; a name of something that cannot be read
  // as a file (a directory, a file without read permission) is reported,
  // once batch mode is known: a batch writes the message and goes on.
  QStringList unreadable;
  QByteArray bytes;
  // A command file is read whatever it is (a regular file, a FIFO, a
  // device): batch mode starts with it, so that nothing waits for a person.
  if (!args.commands.empty() && QFileInfo::exists(QString::fromLocal8Bit(args.commands.c_str()))) {
    batch_mode_ = true;
    output_.set_batch_mode(true);
  }
  const QString model = QString::fromLocal8Bit(args.model.c_str());
  if (is_existing_file(args.model) && read_file(QFileInfo(model).absoluteFilePath(), bytes)) {
    reserve_file(*engine_, identity_of_path(args.model), file_role::model);
    model_file_ = QFileInfo(model).absoluteFilePath();
    model_text_ = QString::fromLatin1(bytes);
    model_named_ = true;
    status_file(model_file_);
  } else if (!model.isEmpty() && QFileInfo::exists(model)) {
    unreadable << model;
  }
  // The batch output file (opened with the command file) gets the report.
  if (batch_mode_) read_batch(args);
  for (const QString& name : unreadable) commands_error(QStringLiteral("could not read the file %1").arg(name));
}

void tform_kav::read_batch(const kav_arguments& args) {
  const QString name = QString::fromLocal8Bit(args.commands.c_str());
  std::FILE* file = is_directory(args.commands) ? nullptr : open_command_file(args.commands);
  if (file == nullptr) {
    if (kav_signal_received() != 0) return;
    batch_refusal(QStringLiteral("could not read the file %1").arg(name));
    return;
  }
  reserve_file(*engine_, identity_of_stream(file), file_role::commands);
  read_batch_lines(file);
  std::fclose(file);
  // A signal during the read ends the program before the batch: the output
  // file of an earlier run stays as it was.
  if (kav_signal_received() != 0) return;
  if (!args.output.empty()) open_batch_output(args.output);
}

void tform_kav::read_batch_lines(std::FILE* file) {
  // A file that can wait (a FIFO) gives way to a signal while it waits.
  const bool waits = may_wait(file);
  if (waits) set_kav_interruptible_reads(true);
  std::string line;
  for (line_read r; (r = read_limited_line(file, line)) != line_read::end;) {
    if (kav_signal_received() != 0) break;
    if (batch_lines_.empty()) line.erase(0, line.size() - skip_byte_order_mark(line).size());
    // The lines before a line too long run; the batch stops there.
    if (r == line_read::too_long) {
      batch_too_long_ = true;
      break;
    }
    batch_lines_.push_back(line);
  }
  if (waits) set_kav_interruptible_reads(false);
}

void tform_kav::batch_refusal(const QString& message) {
  commands_error(message);
  start_status_ = kav_exit_file_error;
}

void tform_kav::open_batch_output(const std::string& name) {
  // A batch whose output cannot go where it was asked to does not run: its
  // results would be lost, or would overwrite an input.
  if (const QString refusal = batch_output_refusal(*engine_, name); !refusal.isEmpty())
    return batch_refusal(refusal);
  const QString file = QString::fromLocal8Bit(name.c_str());
  const output_opening opening = output_.open_batch_file(name);
  if (opening == output_opening::in_use)
    return batch_refusal(QStringLiteral("could not create the file %1: it is in use by another run").arg(file));
  if (opening != output_opening::opened)
    return batch_refusal(QStringLiteral("could not create the file %1").arg(file));
  reserve_file(*engine_, identity_of_stream(output_.batch_file()), file_role::output);
}

bool tform_kav::save_text(const QString& file_name, const QString& text) {
  QFile file(file_name);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
      file.write(text.toLatin1()) >= 0 && file.flush()) {
    return true;
  }
  commands_error(QStringLiteral("could not write the file %1").arg(file_name));
  return false;
}

void tform_kav::filenewExecute() {
  model_file_ = QString::fromLatin1(untitled_name);
  editor_->set_source_text(QString());
  editor_->newpage(model_file_);
  editor_->show();
}

void tform_kav::fileopenExecute() {
  const QString name =
      QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(), model_filter);
  if (!name.isEmpty()) open_model_file(name);
}

bool tform_kav::open_model_file(const QString& name) {
  QByteArray bytes;
  if (!read_file(name, bytes)) {
    commands_error(QStringLiteral("could not read the file %1").arg(name));
    return false;
  }
  model_file_ = name;
  note_recent_file(name);
  editor_->set_source_text(QString::fromLatin1(bytes));
  editor_->newpage(name);
  // The opened file is what the user works on now: the editor comes in
  // front of the graph and text windows, and the status bar names it.
  editor_->show();
  editor_->raise();
  editor_->activateWindow();
  status_file(name);
  editor_->status(name);
  return true;
}

void tform_kav::fileimportExecute() {
  const QString name =
      QFileDialog::getOpenFileName(this, QStringLiteral("Import table"), QString(), table_filter);
  if (!name.isEmpty()) import_table(name);
}

void tform_kav::import_table(const QString& name) {
  if (!import_) import_ = std::make_unique<tform_import_table>(*this);
  if (!import_->load(name)) return;
  import_->show();
  import_->raise();
  import_->activateWindow();
}

void tform_kav::open_model_text(const QString& text) {
  // A model without a file, as File > New gives: Save asks for a name.
  model_file_ = QString::fromLatin1(untitled_name);
  editor_->set_source_text(text);
  editor_->newpage(model_file_);
  editor_->show();
  editor_->raise();
  editor_->activateWindow();
  status_file(model_file_);
}

void tform_kav::filesaveExecute() {
  if (!editor_->has_active_page()) return;
  if (model_file_ == QLatin1String(untitled_name)) {
    filesaveasExecute();
    return;
  }
  if (save_text(model_file_, editor_->source_text())) editor_->mark_active_saved();
}

bool tform_kav::filesaveasExecute() {
  if (!editor_->has_active_page()) return false;
  QFileDialog dialog(this, QStringLiteral("Save As"), QFileInfo(model_file_).absolutePath(),
                     model_filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("kav"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.selectFile(QFileInfo(model_file_).fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString name = dialog.selectedFiles().constFirst();
  if (QFileInfo::exists(name) &&
      QMessageBox::question(this, QStringLiteral("KAV"),
                            QStringLiteral("Overwrite file %1?").arg(name),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    return false;
  }
  if (!save_text(name, editor_->source_text())) return false;
  model_file_ = name;
  note_recent_file(name);
  editor_->status(name);
  editor_->mark_active_saved();
  editor_->rename_active(name);
  return true;
}

}  // namespace kav
