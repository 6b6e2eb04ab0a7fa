/*
 * Notes the first of three signals in one flag that callers poll, and installs the same handler
 * again to change how interrupted reads behave.
 */
#include "gkav_signals.h"

#include <csignal>
#include <initializer_list>

namespace kav {

namespace {

// Written by the handler only.
volatile std::sig_atomic_t received = 0;
bool installed = false;

extern "C" void on_kav_signal(int signal) {
  if (received == 0) received = signal;
}

void install_all(bool restart) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action = {};
    action.sa_handler = on_kav_signal;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART a blocked read returns with EINTR, so its caller gets a chance to look at
    // the flag.
    action.sa_flags = restart ? SA_RESTART : 0;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void install_kav_signal_handlers() {
  installed = true;
  install_all(true);
}

void set_kav_interruptible_reads(bool on) {
  if (installed) install_all(!on);
}

int kav_signal_received() { return received; }

}  // namespace kav
