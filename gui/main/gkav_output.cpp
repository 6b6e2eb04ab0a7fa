#include "gkav_output.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QWidget>
#include <cstdlib>

#include "jcompil.h"
#include "jengine.h"
#include "jfiles.h"

namespace kav {

namespace {
QString to_qstring(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Messages that are transcript lines rather than boxes.
bool is_line_message(std::string_view prefix) {
  return prefix == prefix_eval || prefix == prefix_math;
}
}  // namespace

kav_output::~kav_output() { close_batch_file(); }

void kav_output::attach(QPlainTextEdit& transcript, QWidget& box_parent) {
  transcript_ = &transcript;
  box_parent_ = &box_parent;
}

output_opening kav_output::open_batch_file(const std::string& name) {
  close_batch_file();
  output_opening opening;
  batch_file_ = open_exclusive_output(name, opening);
  batch_name_ = name;
  batch_failed_ = false;
  return opening;
}

// The first failure of the batch output file is reported (the report goes
// to the transcript and the box, the file being written no more).
void kav_output::batch_failed() {
  batch_lost_ = true;
  if (batch_failed_) return;
  batch_failed_ = true;
  module_error(prefix_symb, write_error_message(batch_name_));
}

void kav_output::close_batch_file() {
  if (batch_file_ == nullptr) return;
  std::FILE* file = batch_file_;
  batch_file_ = nullptr;
  if (std::fclose(file) != 0) batch_failed();
}

void kav_output::write_batch_line(std::string_view line) {
  if (batch_file_ == nullptr) return;
  if (batch_failed_) {
    batch_lost_ = true;
    return;
  }
  const bool written = std::fwrite(line.data(), 1, line.size(), batch_file_) == line.size() &&
                       std::fputc('\n', batch_file_) != EOF;
  if (!written) batch_failed();
}

void kav_output::flush_batch_file() {
  if (batch_file_ == nullptr || batch_failed_) return;
  if (std::fflush(batch_file_) != 0) batch_failed();
}

void kav_output::tell_script(std::string_view text) const {
  if (!batch_mode_) return;
  std::string line = "kav: ";
  line.append(text).append("\n");
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void kav_output::append_to_transcript(std::string_view line) {
  if (transcript_on_ && transcript_ != nullptr) transcript_->appendPlainText(to_qstring(line));
}

void kav_output::write_line(std::string_view line) {
  append_to_transcript(line);
  write_batch_line(line);
}

void kav_output::write_block(const std::vector<std::string>& lines) {
  if (transcript_on_ && transcript_ != nullptr) {
    if (transcript_->blockCount() > transcript_max_lines) transcript_->clear();
    QString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += QLatin1Char('\n');
      text += to_qstring(lines[i]);
    }
    if (!lines.empty()) transcript_->appendPlainText(text);
  }
  for (const std::string& line : lines) write_batch_line(line);
}

void kav_output::module_error(std::string_view prefix, std::string_view message) {
  std::string text(prefix);
  text.append(message);
  if (is_line_message(prefix)) {
    write_line(text);
    return;
  }
  if (holding_ && prefix == prefix_syntax) {
    held_syntax_.push_back(text);
    return;
  }
  if (prefix == prefix_symb) {
    // A store message is a line and a box; in batch mode the line says it,
    // and standard error (the line may be what could not be written).
    write_line(text);
    if (!batch_mode_) error_box(to_qstring(text));
    tell_script(text);
    return;
  }
  error_box(to_qstring(text));
}

void kav_output::compile_error(std::string_view text, std::string_view message, int line) {
  if (!holding_) {
    error_box(to_qstring(compile_error_box_text(text, message, line)));
    return;
  }
  held_compile_error error{std::string(text), std::string(message), line};
  if (error.message.empty()) {
    for (const std::string& syntax : held_syntax_) {
      if (!error.message.empty()) error.message += '\n';
      error.message += syntax;
    }
  }
  held_syntax_.clear();
  held_error_ = std::move(error);
}

void kav_output::hold_compile_messages() {
  holding_ = !batch_mode_;
  held_syntax_.clear();
  held_error_.reset();
}

std::optional<held_compile_error> kav_output::release_compile_messages() {
  holding_ = false;
  for (const std::string& syntax : held_syntax_) error_box(to_qstring(syntax));
  held_syntax_.clear();
  std::optional<held_compile_error> error = std::move(held_error_);
  held_error_.reset();
  return error;
}

void kav_output::fatal(std::string_view prefix, std::string_view message) {
  std::string text(prefix);
  text.append(message);
  write_line(text);
  if (!batch_mode_) error_box(to_qstring(text));
  tell_script(text);
  // Nothing written may be lost: the output files and the batch output file
  // are closed before the program ends.
  if (engine_ != nullptr) close_files(*engine_);
  close_batch_file();
  std::_Exit(kav_exit_fatal);
}

void kav_output::error_box(const QString& text, QWidget* owner) {
  if (batch_mode_) {
    const std::string line = text.toLatin1().toStdString();
    write_line(line);
    tell_script(line);
    return;
  }
  // The box belongs to the window the user works in (a dialog, the
  // calculator), so that closing it does not bring the main window over
  // that window.
  QWidget* in_use = owner != nullptr ? owner : QApplication::activeWindow();
  QMessageBox::critical(in_use != nullptr ? in_use : box_parent_, QStringLiteral("KAV"), text, QMessageBox::Ok);
}

}  // namespace kav
