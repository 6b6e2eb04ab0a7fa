// kavc: the console program.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kavc_console.h"
#include "kavc_signals.h"

namespace {
constexpr const char* usage =
    "usage: kavc [model [commands [output]]]\n"
    "  model     the model file to compile (asked for when missing)\n"
    "  commands  a file of commands to run instead of the keyboard\n"
    "  output    a file that receives everything after the banner\n";
constexpr const char* version = "kavc 0.1.0\n";

// Writes a text that is all the program has to say; a failure is reported
// as any lost output is.
int say(const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return kav::exit_ok;
  std::fputs("Error: Symb - file standard output: write error\n", stderr);
  return kav::exit_output_lost;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0)) return say(usage);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return say(version);
  kav::install_signal_handlers();
  std::vector<std::string> args;
  for (int i = 1; i < argc && i <= 3; ++i) args.emplace_back(argv[i]);
  return kav::run_kavc(args, stdin, stdout);
}
