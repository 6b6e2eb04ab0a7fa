// Files as the programs see them: which files are in use (so that an output
// never overwrites an input or interleaves with another output), and output
// that is never lost in silence.
//
// Two names are the same file when they lead to the same device and inode
// ("a.txt", "./a.txt", a hard link). Only regular files are compared:
// devices such as /dev/null may be opened any number of times.
//
// An output stream that fails a write, flush or close is reported once,
// "Symb - file NAME: write error", is written no more (a file with a hole
// in its middle would be worse than one cut short), and marks the engine's
// output as lost, so that a program can end with a failure status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

struct engine;
struct file_record;

// Device and inode of a regular file; known is false for anything else
// (no such file, a directory, a device, a pipe).
struct file_identity {
  bool known = false;
  uint64_t device = 0;
  uint64_t inode = 0;
};

file_identity identity_of_path(const std::string& name);
file_identity identity_of_stream(std::FILE* stream);
bool same_file(const file_identity& a, const file_identity& b);

// Whether the name is a directory (which opens, but reads as nothing).
bool is_directory(const std::string& name);

// What a file the program holds is to it.
enum class file_role { model, commands, output };

struct reserved_file {
  file_identity id;
  file_role role;
};

// The engine's view of its files beyond the file table.
struct file_state {
  std::vector<reserved_file> reserved;  // the program's own inputs and outputs
  bool output_lost = false;             // some output could not be written
  bool file_refused = false;            // a file a command named could not be opened or
                                        // written (kav's batch mode ends with a failure)
  // The file table's outputs are written to /dev/null: a part of a split
  // Monte Carlo session keeps its lines for the merge, which writes the files.
  bool discard_outputs = false;
};

// Remembers a file the program holds (an unknown identity is ignored).
void reserve_file(engine& e, const file_identity& id, file_role role);

// What the file of this name already is to the program (an input, or an
// output already open: one of the program's own or of the file table);
// nullopt when it is none of these and may be opened as an output.
std::optional<file_role> role_of_file(const engine& e, const std::string& name);

// Why an output of this name must not be opened: empty when it may be,
// else the message ("file NAME is the model file", "file already opened").
std::string output_conflict(const engine& e, const std::string& name);

// Outputs of two runs at once (two programs, or one program twice) must not
// interleave: every output file a program writes is opened by
// open_exclusive_output, which holds an exclusive lock (flock) on a regular
// file for as long as the stream is open, taken before the file is emptied,
// so that a file another run writes is refused whole and never mixed.
// Devices and pipes are not locked (/dev/null serves any number of runs).
enum class output_opening { opened, cannot_create, in_use };

// Creates or empties the file for writing; nullptr when it cannot be
// created or another run holds it (how is in `result`).
std::FILE* open_exclusive_output(const std::string& name, output_opening& result);

// Whether another run holds the file of this name open as its output (a
// file written whole by a library that opens it itself, a picture, asks
// this first).
bool output_in_use(const std::string& name);

// "file NAME is in use by another run".
std::string in_use_message(const std::string& name);

// The message of an output that could not be written.
std::string write_error_message(std::string_view name);

// Writes text to an output file of the file table; after a failure the
// file is reported once and written no more.
void write_output(engine& e, file_record& file, std::string_view text);
// Flushes, or flushes and closes, an output file of the file table with
// the same report.
void flush_output(engine& e, file_record& file);
void close_output(engine& e, file_record& file);

}  // namespace kav
