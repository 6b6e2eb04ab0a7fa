#include "kavc_console.h"

#include <unistd.h>

#include <memory>

#include "jcommand.h"
#include "jcompil.h"
#include "jengine.h"
#include "jeval_step.h"
#include "jsyntax_text.h"
#include "kavc_output.h"
#include "kavc_progress.h"
#include "qinterp.h"

namespace kav {

namespace {

// Reads one line without its line end (a trailing CR of a DOS file is
// dropped too). False at the end of the file with nothing read.
bool read_line(std::FILE* in, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

void put_text(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

void put_line(std::FILE* out, std::string_view text) {
  put_text(out, text);
  std::fputc('\n', out);
}

// Waits for Enter after a file error, so that a user who started kavc from
// a desktop can read the message; without a terminal there is nobody to
// wait for.
void wait_for_enter(std::FILE* keyboard) {
  if (!isatty(fileno(keyboard))) return;
  std::string ignored;
  read_line(keyboard, ignored);
}

void print_banner(std::FILE* console) {
  put_line(console, "       KAV");
  put_line(console, "Kavrenna");
  put_line(console, "");
}

// The files named on the command line, opened in order.
struct console_files {
  std::string model_name;
  std::FILE* model = nullptr;
  std::FILE* commands = nullptr;
  std::FILE* output = nullptr;

  ~console_files() {
    if (model != nullptr) std::fclose(model);
    if (commands != nullptr) std::fclose(commands);
    if (output != nullptr) std::fclose(output);
  }
};

// Asks for or takes the model file name and opens the files. False when the
// program must end (empty answer or unreadable model file).
bool open_files(const std::vector<std::string>& args, std::FILE* keyboard,
                std::FILE* console, console_files& files, int& status) {
  status = exit_ok;
  if (args.empty()) {
    put_text(console, "File name ? ");
    std::fflush(console);
    std::string answer;
    read_line(keyboard, answer);
    files.model_name = trim_text(answer);
    if (files.model_name.empty()) return false;
  } else {
    files.model_name = args[0];
  }
  files.model = std::fopen(files.model_name.c_str(), "rb");
  if (files.model == nullptr) {
    put_line(console, "Error: " + files.model_name + " file not found");
    std::fflush(console);
    wait_for_enter(keyboard);
    status = exit_file_error;
    return false;
  }
  if (args.size() >= 2) {
    files.commands = std::fopen(args[1].c_str(), "rb");
    if (files.commands == nullptr) {
      put_line(console, "Error: " + args[1] + " file not found");
      std::fflush(console);
      wait_for_enter(keyboard);
      return true;
    }
  }
  if (files.commands != nullptr && args.size() >= 3) {
    files.output = std::fopen(args[2].c_str(), "wb");
    if (files.output == nullptr) {
      put_line(console, "Error: " + args[2] + " could not open file");
      std::fflush(console);
      wait_for_enter(keyboard);
    }
  }
  return true;
}

// Compiles the model file, each line lowered and trimmed, up to its end or
// its first error.
void compile_model(engine& e, std::FILE* model, const std::string& name, console_output& out) {
  compiler c;
  start_compile(e, c);
  std::string line;
  while (!c.error && read_line(model, line)) compile_next_line(e, c, trim_text(lower_text(line)));
  if (finish_compile(e, c)) out.write_line("-> file " + name + " has been compiled");
}

// The keyboard as the calculator reads it: the prompt goes where the
// output goes.
class keyboard_lines final : public line_source {
 public:
  keyboard_lines(std::FILE* keyboard, console_output& out) : keyboard_(keyboard), out_(out) {}
  bool read_line(std::string_view prompt, std::string& line) override {
    put_text(out_.sink(), prompt);
    std::fflush(out_.sink());
    return kav::read_line(keyboard_, line);
  }

 private:
  std::FILE* keyboard_;
  console_output& out_;
};

// The command file as the calculator reads it: its lines are lowered,
// trimmed and echoed as command lines are.
class command_file_lines final : public line_source {
 public:
  command_file_lines(std::FILE* commands, console_output& out) : commands_(commands), out_(out) {}
  bool read_line(std::string_view, std::string& line) override {
    if (!kav::read_line(commands_, line)) return false;
    line = trim_text(lower_text(line));
    out_.write_line("> " + line);
    return true;
  }

 private:
  std::FILE* commands_;
  console_output& out_;
};

// Reads command lines from the command file or the keyboard until quit or
// the end of the input.
void command_loop(command_session& session, std::FILE* command_file, std::FILE* keyboard,
                  console_output& out) {
  std::string line;
  while (!session.quit) {
    if (command_file != nullptr) {
      if (!read_line(command_file, line)) break;
      line = trim_text(lower_text(line));
      out.write_line("> " + line);
    } else {
      put_text(out.sink(), "? ");
      std::fflush(out.sink());
      // The end of the keyboard input ends the program as quit does.
      if (!read_line(keyboard, line)) break;
    }
    execute_command(session, kavc_commands(), line);
    std::fflush(out.sink());
  }
}

}  // namespace

int run_kavc(const std::vector<std::string>& args, std::FILE* keyboard, std::FILE* console) {
  print_banner(console);
  console_output out(console);
  std::unique_ptr<engine> e = make_engine(program_kind::kavc, out);
  out.attach(*e);

  console_files files;
  int status = exit_ok;
  if (!open_files(args, keyboard, console, files, status)) {
    std::fflush(console);
    return status;
  }
  if (files.output != nullptr) {
    std::fflush(console);
    out.set_sink(files.output);
  }
  compile_model(*e, files.model, files.model_name, out);
  std::fclose(files.model);
  files.model = nullptr;
  // The models start at time 0 whether or not the compilation succeeded:
  // after a failure the user learns which variables were left undefined.
  initialise(*e);

  keyboard_lines keys(keyboard, out);
  command_file_lines file_lines(files.commands, out);
  kavc_front front(files.commands != nullptr ? static_cast<line_source&>(file_lines) : keys);
  // Runs write the models' first variables until a text command says otherwise.
  set_default_text_list(*e, front.text_capacity());
  carlo_progress progress(carlo_progress::standard_error_terminal());
  front.watch_carlo(&progress);
  command_session session{*e, front};
  command_loop(session, files.commands, keyboard, out);

  close_files(*e);
  std::fflush(out.sink());
  return exit_ok;
}

}  // namespace kav
