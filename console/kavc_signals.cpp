#include "kavc_signals.h"

#include <csignal>

namespace kav {

namespace {

// Written by the handlers only; the program reads them. The interrupts
// taken as breaks are counted apart, so that the program never writes what
// a handler writes.
volatile std::sig_atomic_t interrupts_received = 0;
volatile std::sig_atomic_t termination = 0;
int interrupts_taken = 0;
bool installed = false;

extern "C" void on_signal(int signal) {
  if (signal == SIGINT) interrupts_received = interrupts_received + 1;
  else termination = signal;
}

void install(int signal, bool restart) {
  struct sigaction action = {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = restart ? SA_RESTART : 0;
  sigaction(signal, &action, nullptr);
}

void install_all(bool restart) {
  install(SIGINT, restart);
  install(SIGTERM, restart);
  install(SIGHUP, restart);
}

}  // namespace

void install_signal_handlers() {
  installed = true;
  install_all(true);
}

void set_interruptible_reads(bool on) {
  if (installed) install_all(!on);
}

int pending_interrupts() { return interrupts_received - interrupts_taken; }

void take_interrupt() { ++interrupts_taken; }

int termination_signal() { return termination; }

void note_signal(int signal) { on_signal(signal); }

bool signal_watch::break_requested() {
  if (termination_signal() != 0) return true;
  if (pending_interrupts() == 0) return false;
  broke_ = true;
  return true;
}

bool signal_watch::command_done() {
  if (broke_) take_interrupt();
  broke_ = false;
  return pending_interrupts() > 0;
}

}  // namespace kav
