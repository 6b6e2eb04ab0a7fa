// kavc: the console program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kavc_console.h"
#include "kavc_import.h"
#include "kavc_signals.h"

namespace {
constexpr const char* usage =
    "usage: kavc [--threads N] [--variates exact|fast] [model [commands [output]]]\n"
    "       kavc --compadre TABLE [--models DIR] [--table OUT.csv] [--force]\n"
    "  model     the model file to compile (asked for when missing)\n"
    "  commands  a file of commands to run instead of the keyboard\n"
    "  output    a file that receives everything after the banner\n"
    "  --threads N          Monte Carlo runs on N threads (default: KAV_THREADS,\n"
    "                       else one per core); the results are the same for any N\n"
    "  --variates fast      random variates with fewer draws (same laws, other\n"
    "                       numbers than the default exact mode)\n"
    "  --compadre TABLE     a COMPADRE or COMADRE flat table (CSV) of matrices:\n"
    "    --models DIR       one model file per matrix, DIR/<MatrixID>.kav\n"
    "    --table OUT.csv    one row of descriptors per matrix (lambda, damping_ratio,\n"
    "                       period, R0, generation_time, T, life_expectancy,\n"
    "                       irreducible, primitive, ergodic, flags, notes)\n"
    "    --force            replace files that exist (kept otherwise)\n";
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
  if (const std::vector<std::string> all(argv + 1, argv + argc); kav::is_import_call(all))
    return kav::run_import(all, stdout, stderr);
  kav::install_signal_handlers();
  kav::kavc_options options;
  std::string problem;
  if (!kav::read_thread_variable(std::getenv("KAV_THREADS"), options, problem))
    std::fprintf(stderr, "kavc: %s (ignored)\n", problem.c_str());
  std::vector<std::string> args;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (!kav::read_option(argv[i], i + 1 < argc ? argv[i + 1] : nullptr, options, problem)) {
      std::fprintf(stderr, "kavc: %s\n%s", problem.c_str(), usage);
      return kav::exit_usage;
    }
  }
  for (; i < argc && args.size() < 3; ++i) args.emplace_back(argv[i]);
  return kav::run_kavc(args, stdin, stdout, options);
}
