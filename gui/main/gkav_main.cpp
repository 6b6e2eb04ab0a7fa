// kav: the desktop program. Qt takes its own options (-platform, ...) from
// the command line; the rest are the model file, the command file and the
// batch output file, by position. --help and --version print and exit
// before any window is made (no display is needed for them).
#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "gkav.h"
#include "gkav_output.h"

namespace {
constexpr const char* usage =
    "usage: kav [model [commands [output]]]\n"
    "  model     a model file to open in the editor\n"
    "  commands  a file of commands: kav compiles the model, runs each line and\n"
    "            exits (batch mode); its problems are also said on standard error\n"
    "  output    with a command file, the transcript lines and the elapsed time of\n"
    "            every run are also written to this file\n"
    "Exit status:\n"
    "  0    done\n"
    "  1    in batch mode, a file could not be used: the command file could not be\n"
    "       read whole, the output file could not be created (or is an input or\n"
    "       another run's output), a file or save command was refused or failed\n"
    "  2    the model store was exhausted\n"
    "  3    some output could not be written\n"
    "  64   a usage error\n"
    "  128+N  ended by signal N (SIGINT 130, SIGHUP 129, SIGTERM 143); the output\n"
    "       says where it stopped\n";
constexpr const char* version = "kav 0.1.0\n";

// Writes a text that is all the program has to say; a failure is reported
// as any lost output is.
int say(const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fputs("kav: Symb - file standard output: write error\n", stderr);
  return kav::kav_exit_output_lost;
}

int usage_error(const QString& problem) {
  std::fprintf(stderr, "kav: %s\n%s", problem.toLocal8Bit().constData(), usage);
  return kav::kav_exit_usage;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return say(usage);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return say(version);
  QApplication app(argc, argv);
  // What Qt left: kav's own words, options anywhere among the files. kav
  // has no option beyond the two above: any other is a usage error, never a
  // file name; after "--" every word is a file.
  const QStringList words = QApplication::arguments();
  QStringList files;
  bool options_end = false;
  for (qsizetype i = 1; i < words.size(); ++i) {
    const QString& word = words.at(i);
    if (!options_end && word == QStringLiteral("--")) options_end = true;
    else if (!options_end && word == QStringLiteral("--help")) return say(usage);
    else if (!options_end && word == QStringLiteral("--version")) return say(version);
    else if (!options_end && word.startsWith(QStringLiteral("--"))) return usage_error(QStringLiteral("unknown option ") + word);
    else if (files.size() == 3) return usage_error(QStringLiteral("too many files (") + word + QStringLiteral(")"));
    else files << word;
  }
  kav::kav_arguments args;
  if (files.size() > 0) args.model = files[0].toLocal8Bit().toStdString();
  if (files.size() > 1) args.commands = files[1].toLocal8Bit().toStdString();
  if (files.size() > 2) args.output = files[2].toLocal8Bit().toStdString();
  // The user's settings file, where the desktop keeps such files.
  const QString settings =
      QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kav"), QStringLiteral("kav")).fileName();
  return kav::run_kav(args, settings);
}
