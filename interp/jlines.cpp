/*
 * Reads lines byte by byte under a length cap, and tells from a stream's file type whether reading
 * may block.
 */
#include "jlines.h"

#include <sys/stat.h>

#include "jcompil.h"

namespace kav {

line_read read_limited_line(std::FILE* in, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
    if (line.size() > max_line_length) return line_read::too_long;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // An empty line still counts as a line, since its newline set the flag.
  return any ? line_read::line : line_read::end;
}

bool may_wait(std::FILE* in) {
  struct stat info;
  return ::fstat(fileno(in), &info) != 0 || !S_ISREG(info.st_mode);
}

}  // namespace kav
