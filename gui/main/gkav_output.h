// kav's text output: where every line and message of the engine goes in the
// desktop program.
//  - Lines (write_line, write_block) are appended to the main window's
//    transcript while the transcript is on (the notext command switches it),
//    and in batch mode with an output file also written to that file,
//    whether the transcript is on or not.
//  - Evaluation and numerical messages ("Eval - ", "Math - ") are lines like
//    the others; store messages ("Symb - ") are shown in a message box and
//    also written as a line; every other message (expression reader,
//    compiler, commands, dialogs) is a modal message box with one OK button;
//    a compile error shows the offending text, the message and the line
//    number in one box. While the window compiles, a compile error and the
//    syntax messages that led to it are held instead, for the window to
//    show at the error's line and in one box that says what is wrong.
//  - Exhaustion of the store shows its box and ends the program at once,
//    after closing the batch output file and the engine's output files.
//  - In batch mode nobody is there to click: every box's text (with its
//    prefix) becomes a transcript line instead, written to the batch output
//    file like the others, and the batch goes on. The script that started
//    the batch sees those texts and the store's messages (a write error
//    among them) on standard error too, "kav: " before each.
#pragma once

#include <QString>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jfiles.h"
#include "joutput.h"

class QPlainTextEdit;
class QWidget;

namespace kav {

struct engine;

// The transcript is emptied before a block is appended once it holds more
// lines than this.
inline constexpr int transcript_max_lines = 10000;

// Exit status of kav when the model store is exhausted.
inline constexpr int kav_exit_fatal = 2;
// Exit status of kav when some output could not be written.
inline constexpr int kav_exit_output_lost = 3;
// Exit status of kav when a file of a batch could not be used: the command
// file could not be read whole, the batch output file could not be created
// or is an input, a file or save command was refused or failed.
inline constexpr int kav_exit_file_error = 1;
// Exit status of kav for a usage error (an option it does not know).
inline constexpr int kav_exit_usage = 64;
// A SIGINT, SIGTERM or SIGHUP ends kav with 128 + the signal.

// A compile error held for the window.
struct held_compile_error {
  std::string text;  // what the compiler refused
  // What is wrong: the compiler's message or, when it has none, the syntax
  // messages (prefix included) before it, one a line.
  std::string message;
  int line = 0;
};

class kav_output final : public text_output {
 public:
  kav_output() = default;
  ~kav_output() override;
  kav_output(const kav_output&) = delete;
  kav_output& operator=(const kav_output&) = delete;

  // The transcript and the window that owns the message boxes.
  void attach(QPlainTextEdit& transcript, QWidget& box_parent);
  // The engine whose output files a fatal error closes.
  void attach_engine(engine& e) { engine_ = &e; }

  // The transcript switch of the notext command.
  bool transcript_on() const { return transcript_on_; }
  void set_transcript_on(bool on) { transcript_on_ = on; }

  // Batch mode: boxes become lines (see above).
  bool batch_mode() const { return batch_mode_; }
  void set_batch_mode(bool on) { batch_mode_ = on; }

  // Creates (or empties) the batch output file, for this run alone (see
  // open_exclusive_output): whether it could be.
  output_opening open_batch_file(const std::string& name);
  // Flushes and closes it; a write that failed is reported once
  // ("Symb - file NAME: write error") and the file is written no more.
  void close_batch_file();
  std::FILE* batch_file() const { return batch_file_; }
  // Some output of the batch could not be written.
  bool batch_lost() const { return batch_lost_; }
  bool has_batch_file() const { return batch_file_ != nullptr; }
  // A line for the batch output file only (the elapsed time of a run).
  void write_batch_line(std::string_view line);
  // Flushes the batch output file, so that a command's echo is in it while
  // the command runs (a failure is reported as a write's).
  void flush_batch_file();

  void write_line(std::string_view line) override;
  void write_block(const std::vector<std::string>& lines) override;
  void module_error(std::string_view prefix, std::string_view message) override;
  void compile_error(std::string_view text, std::string_view message, int line) override;
  [[noreturn]] void fatal(std::string_view prefix, std::string_view message) override;

  // A modal error box with one OK button, over `owner` if given, else over
  // the window in use; a line in batch mode.
  void error_box(const QString& text, QWidget* owner = nullptr);

  // From hold to release (outside batch mode, where every message stays a
  // line), a compile error and the syntax messages are held; release gives
  // the error, and shows the syntax messages no error followed as before.
  void hold_compile_messages();
  std::optional<held_compile_error> release_compile_messages();

 private:
  void append_to_transcript(std::string_view line);
  // In batch mode, the text on standard error too.
  void tell_script(std::string_view text) const;

  QPlainTextEdit* transcript_ = nullptr;
  QWidget* box_parent_ = nullptr;
  engine* engine_ = nullptr;
  bool transcript_on_ = true;
  bool batch_mode_ = false;
  void batch_failed();

  std::FILE* batch_file_ = nullptr;
  std::string batch_name_;
  bool batch_failed_ = false;
  bool batch_lost_ = false;

  bool holding_ = false;
  std::vector<std::string> held_syntax_;
  std::optional<held_compile_error> held_error_;
};

}  // namespace kav
