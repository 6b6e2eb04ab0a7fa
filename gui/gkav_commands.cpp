// The command line, the history and batch mode.
#include <QPlainTextEdit>

#include "gedit.h"
#include "gkav.h"
#include "jinterp.h"
#include "jsyntax_text.h"

namespace kav {

// Typed lines, the run commands and batch lines all come through here. busy_ is a count, not a
// flag, so a nested call leaves the window busy until the outermost one ends.
void tform_kav::execute_line(const std::string& line) {
  ++busy_;
  command_front forms;  // kav's own forms come with its shared commands
  command_session session{*engine_, forms};
  execute_command(session, kav_commands(), line);
  --busy_;
}

void tform_kav::enter_command_line(const QString& typed) {
  if (!compiled_) return;
  if (refuse_when_busy()) return;
  const std::string line = trim_text(lower_text(typed.toLatin1().toStdString()));
  output_.write_line("> " + line);
  if (!line.empty()) history_.store(line);
  Edit1->clear();
  execute_line(line);
}

void tform_kav::recall_command_line() {
  // Latin-1 matches the conversion in enter_command_line: one byte is one character both ways.
  const std::string line = history_.take_recall();
  Edit1->setText(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
}

void tform_kav::run_initExecute() {
  if (!refuse_when_busy()) execute_line("init");
}

void tform_kav::run_runExecute() {
  if (!refuse_when_busy()) execute_line("run");
}

void tform_kav::montecarlo_runExecute() {
  if (!refuse_when_busy()) execute_line("montecarlo");
}

// Runs the lines in order; the batch file is closed only after the last one, since every line may
// still write to it.
void tform_kav::run_batch() {
  for (const std::string& line : batch_lines_) {
    output_.write_line("> " + line);
    execute_line(line);
  }
  output_.close_batch_file();
  close();
}

}  // namespace kav
