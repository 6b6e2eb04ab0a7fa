#include "jwhole_output.h"

#include <cstdio>

namespace kav {

bool write_exclusive_output(const std::string& name, std::string_view bytes,
                            output_opening& result) {
  std::FILE* stream = open_exclusive_output(name, result);
  if (stream == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  // Closing lets the lock go; a failed close is a lost write too.
  return std::fclose(stream) == 0 && written;
}

}  // namespace kav
