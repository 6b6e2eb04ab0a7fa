// The command core shared by both programs.
//
// A command table maps words to one-character keys and handlers;
// execute_command folds a line, splits off the command word and runs the
// command with the rest of the line. The commands both programs have (init,
// run, montecarlo, param, change, newvar, text, file, view, the memory
// listing, tobs, echo) are defined here once, with every check and message;
// what differs between the programs (the Init line, the lines around runs,
// the observers that follow runs, the listings' layout, the capacity of the
// text interp list) comes from the program's command_front. A program's
// table (qinterp for kavc, jinterp for kav) is typed on the program's own
// session and lists these handlers (through shared_command) beside its own
// commands, which get the program's session and so never cast the front.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "jcarlo.h"
#include "jengine.h"
#include "jrun.h"

namespace kav {

// The first line of every run and Monte Carlo run made with fast variates.
inline constexpr std::string_view fast_variates_line =
    "Fast variates: same laws, fewer draws (other numbers than the exact mode)";

// What a program puts around the shared commands. The defaults add nothing
// to what the engine writes itself; each program overrides what it shows.
class command_front {
 public:
  virtual ~command_front() = default;
  // Most variables of the text interp list (10 in kav, 20 in kavc).
  virtual int32_t text_capacity() const { return max_text_vars; }
  // After init, change and newvar have initialised the models.
  virtual void init_line(engine&) {}
  // Before a run or parameter run of `steps` steps; `typed` says whether
  // the run command had arguments.
  virtual void run_starting(engine&, int32_t /*steps*/, bool /*typed*/) {}
  // After a run; after a parameter run, which leaves the models initialised.
  virtual void run_finished(engine&, bool /*parameter*/) {}
  virtual run_observers run_views() { return {}; }
  // Before and after a Monte Carlo run.
  virtual void carlo_starting(engine&, const carlo_request&) {}
  virtual void carlo_finished(engine&, bool /*completed*/) {}
  virtual carlo_observers carlo_views() { return {}; }
  // Before and after an analysis that steps a model (stochastic
  // sensitivities, Lyapunov exponent); `status` names it ("Lyapunov 1000").
  virtual void analysis_starting(engine&, std::string_view /*status*/) {}
  virtual void analysis_finished(engine&) {}
  // The full listing of view, and the memory listing.
  virtual void full_listing(engine&) {}
  virtual void memory_listing(engine&) {}
};

// What a command works on: the engine, the program's front, and the flags a
// command may raise for the program that runs it. Each program derives its
// own session from it with what its own commands need (kavc_session,
// kav_session); the commands both programs share take this one.
struct command_session {
  engine& e;
  command_front& front;
  bool quit = false;  // set by the quit command; the program's loop ends
};

// A handler of a program's own command, on the program's session.
template <class Session>
using basic_command_handler = void (*)(Session& session, std::string_view args);

// A handler that needs only what every program's session has.
using command_handler = basic_command_handler<command_session>;

// One row of a program's command table: the key, the words that select it
// (at most four), and the handler (null while the command does nothing).
template <class Session>
struct basic_command_entry {
  char key;
  std::string_view words[4];
  basic_command_handler<Session> handler;
};

// A handler on command_session in a program's table: «shared_command<run_command>»
// stands where the table wants a handler on the program's session, which is
// a command_session.
template <command_handler Handler, class Session>
void shared_command(Session& session, std::string_view args) {
  static_assert(std::is_base_of_v<command_session, Session>);
  Handler(session, args);
}

// The key of a word that is no command.
inline constexpr char no_command_key = '=';

// The row of the table that the word selects, or null.
template <class Session>
const basic_command_entry<Session>* find_command(std::span<const basic_command_entry<Session>> table,
                                                 std::string_view word) {
  for (const basic_command_entry<Session>& entry : table)
    for (std::string_view w : entry.words)
      if (!w.empty() && w == word) return &entry;
  return nullptr;
}

// The key of the word in the table, or no_command_key.
template <class Session>
char command_key_of(std::span<const basic_command_entry<Session>> table, std::string_view word) {
  const basic_command_entry<Session>* entry = find_command(table, word);
  return entry != nullptr ? entry->key : no_command_key;
}

// A command line folded to lower case and trimmed, split into the command
// word and the trimmed rest; both empty for a blank line.
std::pair<std::string, std::string> command_words(std::string_view line);

// Runs one command line. A word that is no command does nothing, silently.
template <class Session>
void execute_command(std::type_identity_t<Session>& session,
                     std::span<const basic_command_entry<Session>> table, std::string_view line) {
  const auto [word, args] = command_words(line);
  const basic_command_entry<Session>* entry = find_command(table, word);
  if (entry != nullptr && entry->handler != nullptr) entry->handler(session, args);
}

// ---- argument readers ------------------------------------------------------

// A command's error: "Interp - " and the message.
void interp_error(command_session& session, std::string_view message);
// interp_error, then false: a check that fails ends with `return refuse(...)`.
inline bool refuse(command_session& session, std::string_view message) {
  interp_error(session, message);
  return false;
}

// The items of an argument text cut at every blank, each trimmed; two
// blanks in a row give an empty item. kavc takes at most 100: cutting a
// 101st reports the rest of the text as a syntax error, and the result is
// then false (the flag cleared: the command stops).
bool command_items(command_session& session, std::string_view args, std::vector<std::string>& items);

// The text before the first blank and the trimmed text after it (empty
// when there is no blank).
std::pair<std::string, std::string> first_word(std::string_view args);

// The variable a name stands for: dictionary, then variable table; 0 if none.
int32_t variable_named(const engine& e, std::string_view name);

// ---- the commands both programs have -----------------------------------------

void init_command(command_session& session, std::string_view args);
void run_command(command_session& session, std::string_view args);
void montecarlo_command(command_session& session, std::string_view args);
void param_command(command_session& session, std::string_view args);
void change_command(command_session& session, std::string_view args);
void newvar_command(command_session& session, std::string_view args);
void text_command(command_session& session, std::string_view args);
void file_command(command_session& session, std::string_view args);
void view_command(command_session& session, std::string_view args);
void memory_command(command_session& session, std::string_view args);
void tobs_command(command_session& session, std::string_view args);
void echo_command(command_session& session, std::string_view args);

}  // namespace kav
