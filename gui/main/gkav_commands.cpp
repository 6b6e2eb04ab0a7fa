// The command line, the history, compilation and batch mode.
#include <QPlainTextEdit>
#include <algorithm>

#include "ganalysis.h"
#include "gedit.h"
#include "ggraph.h"
#include "gkav.h"
#include "gkav_signals.h"
#include "jcompil.h"
#include "jeval_step.h"
#include "jinterp.h"
#include "jrun.h"
#include "jstop.h"
#include "jsyntax_text.h"

namespace kav {

namespace {
// The lines of the editor's text, in the program's character set.
std::vector<std::string> source_lines(const QString& text) {
  std::vector<std::string> lines;
  const QByteArray bytes = text.toLatin1();
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}
}  // namespace

void tform_kav::execute_line(const std::string& line) {
  ++busy_;
  const int32_t variables_before = engine_->st.var_nb;
  kav_session session{*engine_, front_};
  stop_->forget();
  execute_command(session, kav_commands(), line);
  // A command a signal stopped says where, so that its output does not
  // look complete.
  if (kav_signal_received() != 0 && stop_->stopped()) output_.write_line(stopped_text(stop_->stopped_at()));
  end_busy();
  // A new variable (newvar) belongs in the objects tree.
  if (engine_->st.var_nb != variables_before) objects_changed();
}

void tform_kav::enter_command_line(const QString& typed) {
  if (!compiled_) return;
  if (refuse_when_busy()) {
    // The refused text must not stay to be glued onto the next command.
    Edit1->clear();
    return;
  }
  if (typed.size() > static_cast<qsizetype>(max_line_length)) {
    // Refused whole, as a command file's line is: no command is that long.
    Edit1->clear();
    return output_.module_error(prefix_interp, "line too long");
  }
  const std::string line = trim_text(lower_text(typed.toLatin1().toStdString()));
  output_.write_line("> " + line);
  if (!line.empty()) history_.store(line);
  history_browse_ = 0;
  Edit1->clear();
  execute_line(line);
}

void tform_kav::browse_history(int step) {
  const int wanted = std::max(0, history_browse_ + step);
  if (wanted > 0 && history_.line_back(wanted).empty()) return;  // nothing further back
  history_browse_ = wanted;
  const std::string line = history_.line_back(history_browse_);
  Edit1->setText(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
}

void tform_kav::recall_command_line() {
  const std::string line = history_.take_recall();
  Edit1->setText(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
}

bool tform_kav::compile() {
  if (refuse_when_busy()) return false;
  ++busy_;
  reset_generator(engine_->rng);
  reset_store(*engine_);
  if (editor_->isHidden()) editor_->show();
  output_.hold_compile_messages();
  compiled_ = kav::compile(*engine_, source_lines(editor_->source_text()));
  if (const std::optional<held_compile_error> error = output_.release_compile_messages())
    show_compile_error(*error);
  if (compiled_) {
    editor_->say(QString());
    initialise(*engine_);
    front_.init_line(*engine_);
    set_default_text_list(*engine_, kav_text_capacity);
    init_graph_windows();
    status_file(model_file_);
    editor_->status(model_file_);
    for (tform_analysis* dialog : analysis_dialogs_) dialog->reset_after_compile();
    prepare_windows();
  }
  // A failed compilation has emptied the store: nothing is left for the
  // model actions to work on.
  set_model_actions_enabled(compiled_);
  end_busy();
  return compiled_;
}

void tform_kav::show_compile_error(const held_compile_error& error) {
  QString message = QString::fromLatin1(error.message.data(), static_cast<qsizetype>(error.message.size()));
  // The cursor first, so that the line is in view behind the box.
  editor_->show_compile_error(error.line, message.replace(QLatin1Char('\n'), QStringLiteral("; ")));
  const std::string box = compile_error_box_text(error.text, error.message, error.line);
  output_.error_box(QString::fromLatin1(box.data(), static_cast<qsizetype>(box.size())), editor_.get());
  // Back to the line: without a window manager to do it, the editor takes
  // the keys again once the box has closed.
  editor_->activateWindow();
}

void tform_kav::filecompileExecute() { compile(); }

void tform_kav::run_initExecute() {
  if (!refuse_when_busy()) execute_line("init");
}

void tform_kav::run_runExecute() {
  if (!refuse_when_busy()) execute_line("run");
}

void tform_kav::montecarlo_runExecute() {
  if (!refuse_when_busy()) execute_line("montecarlo");
}

void tform_kav::run_batch() {
  compile();
  for (std::size_t k = 0; k < batch_lines_.size(); ++k) {
    if (close_pending_) break;  // the window was closed during the batch
    if (kav_signal_received() != 0) {
      output_.write_line(stopped_at_line_text(static_cast<int64_t>(k) + 1));
      break;
    }
    output_.write_line("> " + batch_lines_[k]);
    output_.flush_batch_file();
    execute_line(batch_lines_[k]);
  }
  // The command file went on with a line no command can be: the batch ends
  // there, as kavc's does.
  if (batch_too_long_ && kav_signal_received() == 0 && !close_pending_)
    output_.module_error(prefix_interp, "line too long");
  // A write error of an output file still reaches the batch output file.
  close_outputs();
  close();
}

}  // namespace kav
