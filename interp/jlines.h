// The lines of a command or model file as both programs read them: one line
// at a time, never more than the compiler takes, so that a file without line
// ends (/dev/zero) or a pipe that never ends cannot fill the memory.
#pragma once

#include <cstdio>
#include <string>

namespace kav {

enum class line_read { line, end, too_long };

// Reads one line without its line end (a trailing CR of a DOS file is
// dropped too). A line longer than the compiler takes is cut after
// max_line_length + 1 characters, the rest left unread. A read that fails
// (a signal interrupting the wait of a pipe) ends as the end of the file.
line_read read_limited_line(std::FILE* in, std::string& line);

// Whether reading the stream can wait (a pipe, a FIFO, a terminal, a
// device): only such a read needs to give way to a signal.
bool may_wait(std::FILE* in);

}  // namespace kav
