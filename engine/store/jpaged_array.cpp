// Zeroed storage for the engine's tables.
#include "jpaged_array.h"

#include <sys/mman.h>

#include <cstdlib>

namespace kav {

namespace {

// Below this a table shares the allocator's heap: a mapping costs a system
// call and at least a page.
constexpr size_t own_mapping_bytes = size_t{16} << 10;

}  // namespace

void* allocate_zeroed(size_t bytes) {
  if (bytes < own_mapping_bytes) {
    void* p = std::calloc(1, bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void free_zeroed(void* p, size_t bytes) {
  if (bytes < own_mapping_bytes) {
    std::free(p);
    return;
  }
  munmap(p, bytes);
}

}  // namespace kav
