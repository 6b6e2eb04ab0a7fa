// kavc's signals. SIGINT asks to break off the command that runs (a run, a
// Monte Carlo run, a parameter run, an analysis) after its current step;
// a second one, or one while kavc waits for a line, ends the program as
// quit does. SIGTERM and SIGHUP end the program after the current step,
// with every output flushed and closed, with status 128 + the signal.
//
// The handlers only count what arrived (async-signal-safe); the console
// looks at the counts between two steps and around the reading of a line.
// Nothing here touches the engine.
#pragma once

namespace kav {

// Installs the handlers of SIGINT, SIGTERM and SIGHUP. Until then every
// count stays 0.
void install_signal_handlers();

// While a line is read from the keyboard a signal interrupts the read
// (the read then ends as at the end of the input); otherwise interrupted
// reads and writes resume.
void set_interruptible_reads(bool on);

// SIGINTs received and not yet taken as a break.
int pending_interrupts();
// One SIGINT has broken off a command.
void take_interrupt();
// SIGTERM or SIGHUP when one arrived, else 0.
int termination_signal();

// Counts a signal as its handler does (for tests, without raising it).
void note_signal(int signal);

// The signals as one command at a time sees them.
class signal_watch {
 public:
  // Asked after every step of a long command: true when it must stop
  // (SIGINT, SIGTERM or SIGHUP since the command began).
  bool break_requested();
  // After the command: the SIGINT that broke it is taken. True when the
  // program must end as quit does: a further SIGINT arrived, or one that
  // the command could not take as a break.
  bool command_done();

 private:
  bool broke_ = false;
};

}  // namespace kav
