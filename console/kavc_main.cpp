// kavc: the console program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kavc_console.h"
#include "kavc_import.h"
#include "kavc_parts.h"
#include "kavc_signals.h"

namespace {
// One text serves two ends: --help prints it on standard output with status 0, and the argument
// loop in main prints it on standard error after a complaint, with status 64.
constexpr const char* usage =
    "usage: kavc [--threads N] [--variates exact|fast] [model [commands [output]]]\n"
    "       kavc --compadre TABLE [--models DIR] [--table OUT.csv] [--force]\n"
    "       kavc [--threads N] [--variates exact|fast] --part K/N|slurm model commands part\n"
    "       kavc --merge output part...\n"
    "  model     the model file to compile (asked for when missing)\n"
    "  commands  a file of commands to run instead of the keyboard\n"
    "  output    a file that receives everything after the banner\n"
    "  --threads N          Monte Carlo runs on N threads (default: KAV_THREADS,\n"
    "                       else one per core, at most 16); the results are the\n"
    "                       same for any N\n"
    "  --variates fast      random variates with fewer draws (same laws, other\n"
    "                       numbers than the default exact mode)\n"
    "  --compadre TABLE     a COMPADRE or COMADRE flat table (CSV) of matrices:\n"
    "    --models DIR       one model file per matrix, DIR/<MatrixID>.kav\n"
    "    --table OUT.csv    one row of descriptors per matrix (lambda, damping_ratio,\n"
    "                       period, R0, generation_time, T, life_expectancy,\n"
    "                       irreducible, primitive, ergodic, flags, notes)\n"
    "    --force            replace files that exist (kept otherwise)\n"
    "  --part K/N           run the commands with every Monte Carlo run doing its\n"
    "                       K-th share of the trajectories; write the part file\n"
    "                       (\"%k\" in its name stands for K); --part slurm takes K\n"
    "                       and N from the Slurm job array's environment\n"
    "  --merge              write output exactly as the whole run would have,\n"
    "                       from the part files 1..N, in any order\n"
    "Options may stand anywhere among the files; \"--\" ends them.\n"
    "Exit status:\n"
    "  0    done\n"
    "  1    the model or command file could not be opened\n"
    "  2    the model store was exhausted\n"
    "  3    some output could not be written\n"
    "  4    a command was broken off by SIGINT: its output is incomplete\n"
    "  64   a usage error\n"
    "  128+N  ended by signal N (SIGINT 130, SIGHUP 129, SIGTERM 143) before the\n"
    "       end of its commands; the output says where it stopped\n";
constexpr const char* version = "kavc 0.1.0\n";

// Writes a text that is all the program has to say; a failure is reported
// as any lost output is.
int say(const char* text) {
  // fputs may only fill the buffer, so the flush is what shows whether the text really left, for
  // instance to a full disk.
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return kav::exit_ok;
  std::fputs("Error: Symb - file standard output: write error\n", stderr);
  return kav::exit_output_lost;
}
}  // namespace

// More Monte Carlo threads than cores buy no speed and cost a copy of the
// model each: said on standard error, and the run goes on as asked.
void warn_about_threads(int32_t threads) {
  const unsigned cores = std::thread::hardware_concurrency();
  // A core count of 0 means the system could not tell, so there is nothing to compare with. The
  // default thread count 0 also passes in silence, being no larger than any core count.
  if (cores == 0 || threads <= static_cast<int32_t>(cores)) return;
  std::fprintf(stderr, "kavc: %d threads on %u cores: each thread holds a copy of the model\n",
               static_cast<int>(threads), cores);
}

// Settles what the command line asks for in a fixed order: help or version alone, an import, a
// part or a merge, and last an ordinary session, whose words are split here into options and at
// most three files. The special calls parse their own arguments and return before that loop.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0)) return say(usage);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return say(version);
  // An import is started before the signal handlers are installed, so SIGINT and SIGTERM keep the
  // action they had when the program began.
  if (const std::vector<std::string> all(argv + 1, argv + argc); kav::is_import_call(all))
    return kav::run_import(all, stdout, stderr);
  // Installed ahead of the part and merge calls because those run a session through run_kavc too.
  kav::install_signal_handlers();
  if (const std::vector<std::string> all(argv + 1, argv + argc); kav::is_part_call(all))
    return kav::run_part_call(all, stdout, stderr);
  kav::kavc_options options;
  std::string problem;
  // Read before the options, so a --threads on the command line has the last word; a bad value in
  // the environment is only warned about, while a bad option ends the program.
  if (!kav::read_thread_variable(std::getenv("KAV_THREADS"), options, problem))
    std::fprintf(stderr, "kavc: %s (ignored)\n", problem.c_str());
  // Options anywhere among the files, each with its value; after "--" every
  // word is a file.
  std::vector<std::string> args;
  // The first "--" is dropped and sets this flag; a second one is then taken as a file name.
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    if (!options_end && std::strcmp(argv[i], "--") == 0) {
      options_end = true;
    } else if (!options_end && std::strncmp(argv[i], "--", 2) == 0) {
      // The option gets the next word as its value, or null at the end of the line, and the step
      // below skips that word. "m.kav --threads 4 c.txt" thus leaves the files m.kav and c.txt.
      if (!kav::read_option(argv[i], i + 1 < argc ? argv[i + 1] : nullptr, options, problem)) {
        std::fprintf(stderr, "kavc: %s\n%s", problem.c_str(), usage);
        return kav::exit_usage;
      }
      ++i;
    } else if (args.size() == 3) {
      std::fprintf(stderr, "kavc: too many files (%s)\n%s", argv[i], usage);
      return kav::exit_usage;
    } else {
      args.emplace_back(argv[i]);
    }
  }
  // Waits for the whole line, so it judges the thread count finally in force.
  warn_about_threads(options.threads);
  return kav::run_kavc(args, stdin, stdout, options);
}
