// kav's signals. SIGINT, SIGTERM and SIGHUP end kav: the command that runs
// stops after its current step and says where ("Stopped at ..."), a batch
// runs no further line, every output is flushed and closed, and kav exits
// with 128 + the signal. (kav's own break is Ctrl+Alt in the window.)
//
// The handler only notes the signal (async-signal-safe); the main window
// looks at it between two steps, between two lines of a batch and, when
// idle, on a timer.
#pragma once

namespace kav {

// Installs the handlers; until then no signal is noted.
void install_kav_signal_handlers();

// While a command file that can wait (a FIFO) is read, a signal interrupts
// the read; otherwise interrupted reads and writes resume.
void set_kav_interruptible_reads(bool on);

// The first of SIGINT, SIGTERM and SIGHUP that arrived, else 0.
int kav_signal_received();

}  // namespace kav
