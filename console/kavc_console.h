// The console program kavc: banner, the three positional arguments (model
// file, command file, output file), the command loop and the shutdown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kav {

// Exit statuses of kavc.
inline constexpr int exit_ok = 0;
inline constexpr int exit_file_error = 1;  // the model file could not be opened, or the
                                           // standard output is the model or command file
inline constexpr int exit_fatal = 2;       // the model store was exhausted
inline constexpr int exit_output_lost = 3; // some output could not be written
inline constexpr int exit_stopped = 4;     // a command was broken off by SIGINT: its output is
                                           // incomplete (it ends with a "Stopped at" line)
// A SIGTERM or SIGHUP ends kavc with 128 + the signal; so does a SIGINT
// that ends it before the end of its command file (or of its model file).
inline constexpr int exit_usage = 64;      // an option kavc does not understand

struct carlo_split;

// The options before the positional arguments.
struct kavc_options {
  int32_t threads = 0;        // Monte Carlo threads; 0: one per core
  bool fast_variates = false; // fewer draws for the same laws
  // A session that computes one part of its Monte Carlo runs, or merges
  // parts (kavc_parts.h); null for an ordinary session.
  std::shared_ptr<carlo_split> split;
  // The model and command files' contents, read from memory under the
  // names given (a part or a merge runs the texts its part files hold).
  const std::string* model_text = nullptr;
  const std::string* commands_text = nullptr;
};

// "--threads N" (1 to max_carlo_threads) or "--variates exact|fast" into
// options; false with the problem described when the option or its value
// is not understood.
bool read_option(const char* option, const char* value, kavc_options& options, std::string& problem);
// The environment's KAV_THREADS (null when unset) into options; false with
// the problem described when it is not a thread count.
bool read_thread_variable(const char* value, kavc_options& options, std::string& problem);

// Runs kavc with its positional arguments; the keyboard is `keyboard` and the
// console is `console`. Returns the exit status.
int run_kavc(const std::vector<std::string>& args, std::FILE* keyboard, std::FILE* console,
             const kavc_options& options = {});

}  // namespace kav
