// The main window's file actions and the files named on the command line.
// Model files and command files are read and written byte for byte, as
// Latin-1 text, the program's character set.
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <optional>

#include "gedit.h"
#include "jengine.h"
#include "jfiles.h"
#include "gkav.h"

namespace kav {

namespace {
const QString model_filter = QStringLiteral("KAV model files (*.kav);;All files (*)");

// The whole file, or nothing when it cannot be read.
bool read_file(const QString& name, QByteArray& bytes) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return false;
  bytes = file.readAll();
  return true;
}

// The lines of a text, without their line ends (LF or CR LF).
std::vector<std::string> split_lines(const QByteArray& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!line.empty()) lines.push_back(line);
  return lines;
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
  const QString commands = QString::fromLocal8Bit(args.commands.c_str());
  if (is_existing_file(args.commands) && read_file(commands, bytes)) {
    batch_lines_ = split_lines(bytes);
    batch_mode_ = true;
    output_.set_batch_mode(true);
    reserve_file(*engine_, identity_of_path(args.commands), file_role::commands);
    if (!args.output.empty()) open_batch_output(args.output);
  } else if (!commands.isEmpty() && QFileInfo::exists(commands)) {
    unreadable << commands;
  }
  for (const QString& name : unreadable) commands_error(QStringLiteral("could not read the file %1").arg(name));
}

void tform_kav::open_batch_output(const std::string& name) {
  if (const QString refusal = batch_output_refusal(*engine_, name); !refusal.isEmpty())
    return commands_error(refusal);
  if (!output_.open_batch_file(name))
    return commands_error(QStringLiteral("could not create the file %1").arg(QString::fromLocal8Bit(name.c_str())));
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
  if (name.isEmpty()) return;
  QByteArray bytes;
  if (!read_file(name, bytes)) {
    commands_error(QStringLiteral("could not read the file %1").arg(name));
    return;
  }
  model_file_ = name;
  editor_->set_source_text(QString::fromLatin1(bytes));
  editor_->newpage(name);
  // The opened file is what the user works on now: the editor comes in
  // front of the graph and text windows, and the status bar names it.
  editor_->show();
  editor_->raise();
  editor_->activateWindow();
  status_file(name);
  editor_->status(name);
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
  editor_->status(name);
  editor_->mark_active_saved();
  editor_->rename_active(name);
  return true;
}

}  // namespace kav
