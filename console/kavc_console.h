// The console program kavc: banner, the three positional arguments (model
// file, command file, output file), the command loop and the shutdown.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kav {

// Exit statuses of kavc.
inline constexpr int exit_ok = 0;
inline constexpr int exit_file_error = 1;  // the model file could not be opened, or the
                                           // standard output is the model or command file
inline constexpr int exit_fatal = 2;       // the model store was exhausted
inline constexpr int exit_output_lost = 3; // some output could not be written
// A SIGTERM or SIGHUP ends kavc with 128 + the signal.

// Runs kavc with its positional arguments; the keyboard is `keyboard` and the
// console is `console`. Returns the exit status.
int run_kavc(const std::vector<std::string>& args, std::FILE* keyboard, std::FILE* console);

}  // namespace kav
