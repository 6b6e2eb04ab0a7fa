// Little-endian bytes of integers, 80-bit reals and strings: the layout of
// the files a program writes for another run of itself to read (Monte
// Carlo parts). Reals keep all 80 bits (x86 extended precision), so a
// value read back is the value written.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "jtypes.h"

namespace kav {

static_assert(std::numeric_limits<real>::digits == 64, "reals are x86 80-bit extended precision");
inline constexpr size_t real_bytes = 10;

class byte_writer {
 public:
  explicit byte_writer(std::string& out) : out_(out) {}
  void u8(uint8_t x) { out_.push_back(static_cast<char>(x)); }
  void u32(uint32_t x) { unsigned_bytes(x, 4); }
  void u64(uint64_t x) { unsigned_bytes(x, 8); }
  void i32(int32_t x) { u32(static_cast<uint32_t>(x)); }
  void number(real x) {
    char bytes[sizeof(real)] = {};
    std::memcpy(bytes, &x, sizeof(real));
    out_.append(bytes, real_bytes);
  }
  void text(std::string_view s) {
    u64(s.size());
    out_.append(s);
  }

 private:
  void unsigned_bytes(uint64_t x, int count) {
    for (int k = 0; k < count; ++k) out_.push_back(static_cast<char>((x >> (8 * k)) & 0xff));
  }
  std::string& out_;
};

// Reads what byte_writer wrote; past the end every read gives 0 and ok()
// turns false for good.
class byte_reader {
 public:
  explicit byte_reader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  bool at_end() const { return pos_ == in_.size(); }
  size_t position() const { return pos_; }
  uint8_t u8() { return static_cast<uint8_t>(unsigned_bytes(1)); }
  uint32_t u32() { return static_cast<uint32_t>(unsigned_bytes(4)); }
  uint64_t u64() { return unsigned_bytes(8); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  real number() {
    real x = 0;
    if (!take(real_bytes)) return 0;
    char bytes[sizeof(real)] = {};
    std::memcpy(bytes, in_.data() + pos_ - real_bytes, real_bytes);
    std::memcpy(&x, bytes, sizeof(real));
    return x;
  }
  std::string text() {
    const uint64_t size = u64();
    if (!ok_ || size > in_.size() - pos_) {
      ok_ = false;
      return {};
    }
    std::string s(in_.substr(pos_, size));
    pos_ += size;
    return s;
  }
  // A count of items of at least `item_bytes` each: false (and not ok)
  // when the rest of the input cannot hold that many.
  uint32_t count(size_t item_bytes) {
    const uint32_t n = u32();
    if (ok_ && item_bytes > 0 && n > (in_.size() - pos_) / item_bytes) ok_ = false;
    return ok_ ? n : 0;
  }

 private:
  bool take(size_t n) {
    if (!ok_ || n > in_.size() - pos_) {
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }
  uint64_t unsigned_bytes(int count) {
    if (!take(static_cast<size_t>(count))) return 0;
    uint64_t x = 0;
    for (int k = 0; k < count; ++k)
      x |= static_cast<uint64_t>(static_cast<unsigned char>(in_[pos_ - static_cast<size_t>(count) + static_cast<size_t>(k)])) << (8 * k);
    return x;
  }
  std::string_view in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// FNV-1a, 64 bits: a checksum that any changed byte changes.
inline uint64_t checksum_of(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

}  // namespace kav
