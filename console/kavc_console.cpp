#include "kavc_console.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "jcarlo_parallel.h"
#include "jcarlo_parts.h"
#include "jcommand.h"
#include "jcompil.h"
#include "jengine.h"
#include "jlines.h"
#include "jeval_step.h"
#include "jstop.h"
#include "jsyntax_text.h"
#include "kavc_output.h"
#include "kavc_progress.h"
#include "kavc_signals.h"
#include "qinterp.h"

namespace kav {

namespace {

// One line of a file or of the keyboard.
line_read read_line(std::FILE* in, std::string& line) { return read_limited_line(in, line); }

// A line from the keyboard: a signal interrupts the wait.
line_read read_keyboard(std::FILE* keyboard, std::string& line) {
  if (pending_interrupts() > 0 || termination_signal() != 0) return line_read::end;
  set_interruptible_reads(true);
  const line_read result = read_line(keyboard, line);
  set_interruptible_reads(false);
  if (pending_interrupts() > 0 || termination_signal() != 0) return line_read::end;
  return result;
}

// A signal that must end the wait for input: SIGTERM, SIGHUP, or a SIGINT
// not yet taken.
bool signal_pending() { return pending_interrupts() > 0 || termination_signal() != 0; }

// The signal that ended the program before its command loop (while it
// waited for a model or command file), else 0.
int signal_ending() {
  if (termination_signal() != 0) return termination_signal();
  return pending_interrupts() > 0 ? SIGINT : 0;
}

// A line of a model or command file. A file that can wait (a pipe without
// a writer yet, a FIFO) is read as the keyboard is: a signal interrupts
// the wait and the read ends as at the end of the file.
line_read read_file_line(std::FILE* in, bool waits, std::string& line) {
  if (!waits) return read_line(in, line);
  if (signal_pending()) return line_read::end;
  set_interruptible_reads(true);
  const line_read result = read_line(in, line);
  set_interruptible_reads(false);
  if (signal_pending()) return line_read::end;
  return result;
}

// Opens an input file that may be a FIFO without a writer yet: the open
// waits for one, and a signal interrupts the wait (nullptr, the signal
// pending).
std::FILE* open_waiting_input(const std::string& name) {
  set_interruptible_reads(true);
  std::FILE* file = std::fopen(name.c_str(), "rb");
  set_interruptible_reads(false);
  return file;
}

// The command file, read a line at a time; a byte-order mark before its
// first line is skipped.
class command_file {
 public:
  explicit command_file(std::FILE* in) : in_(in), waits_(in != nullptr && may_wait(in)) {}
  bool named() const { return in_ != nullptr; }
  // Lines read so far (the next one is lines_read() + 1).
  int64_t lines_read() const { return lines_; }
  line_read read(std::string& line) {
    const line_read r = read_file_line(in_, waits_, line);
    if (r == line_read::end) return r;
    if (++lines_ == 1) line.erase(0, line.size() - skip_byte_order_mark(line).size());
    return r;
  }

 private:
  std::FILE* in_;
  bool waits_;
  int64_t lines_ = 0;
};

// Waits for Enter after a file error, so that a user who started kavc from
// a desktop can read the message; without a terminal there is nobody to
// wait for.
void wait_for_enter(std::FILE* keyboard) {
  if (!isatty(fileno(keyboard))) return;
  std::string ignored;
  read_keyboard(keyboard, ignored);
}

void print_banner(console_output& out) {
  out.write_line("       KAV");
  out.write_line("Kavrenna");
  out.write_line("");
}

// The files named on the command line, opened in order.
struct console_files {
  std::string model_name;
  std::FILE* model = nullptr;
  std::FILE* commands = nullptr;

  ~console_files() {
    if (model != nullptr) std::fclose(model);
    if (commands != nullptr) std::fclose(commands);
  }
};

// Opens an input file; a directory opens but cannot be read, so it counts
// as a file that is not there.
std::FILE* open_input(const std::string& name) {
  if (is_directory(name)) return nullptr;
  return open_waiting_input(name);
}

void file_message(console_output& out, std::FILE* keyboard, const std::string& text) {
  out.write_line("Error: " + text);
  out.flush();
  wait_for_enter(keyboard);
}

// Why the output file argument cannot be used: it would overwrite the
// model or command file, or write into a file already written.
std::string output_refusal(const engine& e, const std::string& name) {
  const std::optional<file_role> role = role_of_file(e, name);
  if (!role && output_in_use(name)) return name + " could not open file: it is in use by another run";
  if (!role) return {};
  switch (*role) {
    case file_role::model: return name + " could not open file: it is the model file";
    case file_role::commands: return name + " could not open file: it is the command file";
    case file_role::output: break;
  }
  return name + " could not open file: it is already open";
}

// The output file argument: the output goes there from now on.
void open_output(engine& e, const std::string& name, std::FILE* keyboard, console_output& out) {
  if (const std::string refusal = output_refusal(e, name); !refusal.empty())
    return file_message(out, keyboard, refusal);
  output_opening opening;
  std::FILE* file = open_exclusive_output(name, opening);
  if (opening == output_opening::in_use)
    return file_message(out, keyboard, name + " could not open file: it is in use by another run");
  if (file == nullptr) return file_message(out, keyboard, name + " could not open file");
  out.redirect(file, name);
  reserve_file(e, identity_of_stream(file), file_role::output);
}

// A text held in memory, read as a file; an empty text reads as /dev/null.
std::FILE* open_text(const std::string& text) {
  if (text.empty()) return std::fopen("/dev/null", "rb");
  return fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
}

// Asks for or takes the model file name and opens the files. False when the
// program must end (empty answer or unreadable model file).
bool open_files(engine& e, const std::vector<std::string>& args, std::FILE* keyboard,
                console_output& out, console_files& files, int& status, const kavc_options& options) {
  status = exit_ok;
  if (args.empty()) {
    out.write_text("File name ? ");
    out.flush();
    std::string answer;
    if (read_keyboard(keyboard, answer) != line_read::line) return false;
    files.model_name = trim_text(answer);
    if (files.model_name.empty()) return false;
  } else {
    files.model_name = args[0];
  }
  files.model = options.model_text != nullptr ? open_text(*options.model_text) : open_input(files.model_name);
  if (files.model == nullptr && signal_pending()) return false;
  if (files.model == nullptr) {
    file_message(out, keyboard, files.model_name + " file not found");
    status = exit_file_error;
    return false;
  }
  reserve_file(e, identity_of_stream(files.model), file_role::model);
  if (args.size() >= 2) {
    files.commands = options.commands_text != nullptr ? open_text(*options.commands_text) : open_input(args[1]);
    if (files.commands == nullptr && signal_pending()) return false;
    // A command file was named: without it there is nothing to run, and
    // falling back to the keyboard would hold a script forever.
    if (files.commands == nullptr) {
      file_message(out, keyboard, args[1] + " file not found");
      status = exit_file_error;
      return false;
    }
    reserve_file(e, identity_of_stream(files.commands), file_role::commands);
  }
  if (files.commands != nullptr && args.size() >= 3) open_output(e, args[2], keyboard, out);
  return true;
}

// Compiles the model file, each line lowered and trimmed, up to its end or
// its first error. A line too long is handed over as it was read, for the
// compiler to refuse.
void compile_model(engine& e, std::FILE* model, const std::string& name, console_output& out) {
  compiler c;
  start_compile(e, c);
  std::string line;
  const bool waits = may_wait(model);
  for (line_read r; !c.error && (r = read_file_line(model, waits, line)) != line_read::end;) {
    if (r == line_read::too_long) compile_next_line(e, c, line);
    else compile_next_line(e, c, trim_text(lower_text(line)));
  }
  // A signal during the wait for a line leaves the model unfinished.
  if (signal_pending()) return;
  if (finish_compile(e, c)) out.write_line("-> file " + name + " has been compiled");
}

// A line of commands too long for any command: reported, and the source of
// the lines is read no further.
void line_too_long(console_output& out) { out.module_error(prefix_interp, "line too long"); }

// The keyboard as the calculator reads it: the prompt goes where the
// output goes.
class keyboard_lines final : public line_source {
 public:
  keyboard_lines(std::FILE* keyboard, console_output& out) : keyboard_(keyboard), out_(out) {}
  bool read_line(std::string_view prompt, std::string& line) override {
    out_.write_text(prompt);
    out_.flush();
    const line_read r = read_keyboard(keyboard_, line);
    if (r == line_read::too_long) line_too_long(out_);
    return r == line_read::line;
  }

 private:
  std::FILE* keyboard_;
  console_output& out_;
};

// The command file as the calculator reads it: its lines are lowered,
// trimmed and echoed as command lines are.
class command_file_lines final : public line_source {
 public:
  command_file_lines(command_file& commands, console_output& out) : commands_(commands), out_(out) {}
  bool read_line(std::string_view, std::string& line) override {
    const line_read r = commands_.read(line);
    if (r == line_read::too_long) line_too_long(out_);
    if (r != line_read::line) return false;
    line = trim_text(lower_text(line));
    out_.write_line("> " + line);
    return true;
  }

 private:
  command_file& commands_;
  console_output& out_;
};

// The console's control of long commands and kavc's stop check: the output
// is flushed before the first step, and a SIGINT (or SIGTERM, SIGHUP)
// breaks the command off after its current step.
class console_control final : public command_control {
 public:
  explicit console_control(console_output& out) : out_(out) {}
  void steps_starting() override { out_.flush(); }
  bool stop_requested(const progress& where) override {
    if (!signals_.break_requested()) return false;
    stopped_ = true;
    where_ = where;
    return true;
  }
  // After a command: a command stopped by a signal says where it stopped,
  // so that its output does not look complete. True when the program must
  // end.
  bool command_done() {
    last_stopped_ = stopped_;
    if (stopped_) {
      out_.write_line(stopped_text(where_));
      broken_ = true;
    }
    stopped_ = false;
    return signals_.command_done() || termination_signal() != 0;
  }
  // Some command was stopped before its end; the last one was.
  bool any_broken() const { return broken_; }
  bool last_stopped() const { return last_stopped_; }

 private:
  console_output& out_;
  signal_watch signals_;
  bool stopped_ = false;
  bool broken_ = false;
  bool last_stopped_ = false;
  progress where_;
};

// The next command line, echoed when it comes from the command file; false
// at the end of the lines.
bool next_command(command_file& commands, std::FILE* keyboard, console_output& out,
                  std::string& line) {
  line_read r;
  if (commands.named()) {
    r = commands.read(line);
    if (r == line_read::line) {
      line = trim_text(lower_text(line));
      out.write_line("> " + line);
    }
  } else {
    out.write_text("? ");
    out.flush();
    // The end of the keyboard input ends the program as quit does.
    r = read_keyboard(keyboard, line);
  }
  if (r == line_read::too_long) line_too_long(out);
  // The echo is out before the command starts.
  out.flush();
  return r == line_read::line;
}

// How the command loop ended.
enum class loop_end { done, signal_in_command, signal_at_read };

// Reads command lines from the command file or the keyboard until quit,
// the end of the input, or a signal that ends the program.
loop_end command_loop(kavc_session& session, console_control& control, command_file& commands,
                      std::FILE* keyboard, console_output& out, carlo_progress& progress) {
  std::string line;
  while (!session.quit && !signal_pending()) {
    if (!next_command(commands, keyboard, out, line)) break;
    execute_command(session, kavc_commands(), line);
    progress.erase();
    if (control.command_done()) return loop_end::signal_in_command;
    out.flush();
  }
  return signal_pending() ? loop_end::signal_at_read : loop_end::done;
}

// The exit status after the command loop: a signal that ended the program
// before the end of its command file, or SIGTERM or SIGHUP, gives 128 + the
// signal; a command broken off by SIGINT, exit_stopped; a SIGINT at the
// keyboard's prompt ends the program as quit does.
int status_after_loop(loop_end end, const command_file& commands, const console_control& control,
                      console_output& out) {
  // The lines of the command file left unread: where the program stopped,
  // unless the command it stopped in has said it.
  const bool lines_left = end != loop_end::done && commands.named();
  if (lines_left && !(end == loop_end::signal_in_command && control.last_stopped()))
    out.write_line(stopped_at_line_text(commands.lines_read() + 1));
  if (const int signal = termination_signal(); signal != 0) return 128 + signal;
  if (lines_left) return 128 + SIGINT;
  return control.any_broken() ? exit_stopped : exit_ok;
}

// Standard output sent by the shell into the model or the command file
// (kavc model.kav commands.cmd >> commands.cmd) would write into what kavc
// reads: the message, or empty when the output is elsewhere.
std::string console_refusal(std::FILE* console, const std::vector<std::string>& args) {
  const file_identity console_id = identity_of_stream(console);
  if (!args.empty() && same_file(console_id, identity_of_path(args[0])))
    return "Error: standard output is the model file";
  if (args.size() >= 2 && same_file(console_id, identity_of_path(args[1])))
    return "Error: standard output is the command file";
  return {};
}

// A thread count from 1 to max_carlo_threads, the whole text.
bool read_thread_count(const char* text, int32_t& threads) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (*end != 0 || n < 1 || n > max_carlo_threads) return false;
  threads = static_cast<int32_t>(n);
  return true;
}

}  // namespace

bool read_option(const char* option, const char* value, kavc_options& options, std::string& problem) {
  const std::string name = option;
  if (name == "--threads") {
    if (read_thread_count(value, options.threads)) return true;
    problem = "--threads needs a whole number of threads from 1 to " + std::to_string(max_carlo_threads);
    return false;
  }
  if (name == "--variates") {
    const std::string mode = value == nullptr ? "" : value;
    if (mode == "exact" || mode == "fast") {
      options.fast_variates = mode == "fast";
      return true;
    }
    problem = "--variates needs exact or fast";
    return false;
  }
  problem = "unknown option " + name;
  return false;
}

bool read_thread_variable(const char* value, kavc_options& options, std::string& problem) {
  if (value == nullptr || read_thread_count(value, options.threads)) return true;
  problem = "KAV_THREADS needs a whole number of threads from 1 to " + std::to_string(max_carlo_threads);
  return false;
}

int run_kavc(const std::vector<std::string>& args, std::FILE* keyboard, std::FILE* console,
             const kavc_options& options) {
  if (const std::string refusal = console_refusal(console, args); !refusal.empty()) {
    std::fputs((refusal + "\n").c_str(), stderr);
    return exit_file_error;
  }
  console_output out(console);
  print_banner(out);
  std::unique_ptr<engine> e = make_engine(program_kind::kavc, out);
  out.attach(*e);
  // Output redirected by the shell into a file: no file command may open
  // that file a second time.
  reserve_file(*e, identity_of_stream(console), file_role::output);
  e->settings.carlo_threads = options.threads;
  e->rng.fast = options.fast_variates;

  console_files files;
  int status = exit_ok;
  e->split = options.split;
  e->files.discard_outputs = options.split && options.split->mode == split_mode::part;
  if (!open_files(*e, args, keyboard, out, files, status, options)) {
    out.finish();
    if (const int signal = signal_ending(); signal != 0) return 128 + signal;
    return out.lost() && status == exit_ok ? exit_output_lost : status;
  }
  compile_model(*e, files.model, files.model_name, out);
  std::fclose(files.model);
  files.model = nullptr;
  if (const int signal = signal_ending(); signal != 0) {
    close_files(*e);
    out.finish();
    return 128 + signal;
  }
  // The models start at time 0 whether or not the compilation succeeded:
  // after a failure the user learns which variables were left undefined.
  initialise(*e);

  keyboard_lines keys(keyboard, out);
  command_file commands(files.commands);
  command_file_lines file_lines(commands, out);
  kavc_front front(commands.named() ? static_cast<line_source&>(file_lines) : keys);
  console_control control(out);
  front.set_control(&control);
  e->stop = &control;
  // Runs write the models' first variables until a text command says otherwise.
  set_default_text_list(*e, front.text_capacity());
  carlo_progress progress(carlo_progress::standard_error_terminal());
  front.watch_carlo(&progress);
  kavc_session session{*e, front};
  const loop_end end = command_loop(session, control, commands, keyboard, out, progress);
  e->stop = nullptr;
  status = status_after_loop(end, commands, control, out);

  close_files(*e);
  out.finish();
  if (status != exit_ok) return status;
  return out.lost() || e->files.output_lost ? exit_output_lost : exit_ok;
}

}  // namespace kav
