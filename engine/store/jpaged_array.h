// A fixed-capacity table that costs memory only for the entries it uses.
//
// The engine's tables have fixed capacities (5000 variables, 300000 cells,
// ...) so that indices stay valid for the life of a model, but a model uses
// a small part of each. A paged_array takes its storage zeroed from the
// system (untouched pages cost nothing until written) and keeps an
// extent: one past the highest entry it has been told is in use. A copy
// holds the entries below the extent and zeros above it, so the copy of the
// engine a Monte Carlo worker makes costs what the model uses, not what
// the capacities allow.
//
// Entries above the extent read as zero bytes, which is not always the
// value a record's initialisers give (a term's tag): the tables hand out an
// entry (take_slot, new_cell, ...) before anything reads it, and extend the
// extent then. Index 0, which a lookup that finds nothing still reads,
// starts value-initialised.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace kav {

// Whether every byte of x is zero (padding included, which can only make
// an entry look used when it is not).
template <typename T>
bool is_zero_bytes(const T& x) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&x);
  for (size_t i = 0; i < sizeof(T); ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// Copies into zeroed storage. Zero bytes are not written, so that the
// page they would land on stays unwritten and costs nothing.
template <typename T>
void copy_into_zeroed(T& to, const T& from) {
  if (!is_zero_bytes(from)) to = from;
}

// How a copy takes one entry in use into its zeroed storage; a record that
// is mostly capacity (a matrix of maxmat x maxmat) overloads this to copy
// its used part only.
template <typename T>
void copy_used_part(T& to, const T& from) {
  copy_into_zeroed(to, from);
}

// Zeroed storage whose pages cost memory only once written: a mapping of
// its own for a large table (the allocator's heap may hand back used memory
// that calloc must clear page by page), calloc for a small one.
void* allocate_zeroed(size_t bytes);
void free_zeroed(void* p, size_t bytes);

template <typename T, size_t N>
class paged_array {
  // Zero bytes must be a T (an implicit-lifetime type, created by the
  // allocation), and a T must need no destruction.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  static_assert(alignof(T) <= alignof(std::max_align_t));

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  paged_array() : data_(allocate()) {
    if constexpr (!std::is_trivially_default_constructible_v<T>) new (data_) T{};
  }
  paged_array(const paged_array& other) : data_(allocate()) { copy_from(other); }
  paged_array& operator=(const paged_array& other) {
    if (this != &other) {
      paged_array fresh(other);
      swap(fresh);
    }
    return *this;
  }
  ~paged_array() { free_zeroed(data_, N * sizeof(T)); }

  void swap(paged_array& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(extent_, other.extent_);
  }

  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + N; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + N; }
  static constexpr size_t size() { return N; }

  // Entries 0..n-1 are in use (it never shrinks: an entry once handed out
  // may still be read through an old index).
  void extend(size_t n) {
    if (n > extent_) extent_ = n < N ? n : N;
  }
  size_t extent() const { return extent_; }

  // Every entry set to `value`; the whole table is then in use.
  void fill(const T& value) {
    for (size_t i = 0; i < N; ++i) data_[i] = value;
    extent_ = N;
  }

 private:
  static T* allocate() { return static_cast<T*>(allocate_zeroed(N * sizeof(T))); }
  void copy_from(const paged_array& other) {
    extent_ = other.extent_;
    for (size_t i = 0; i < extent_; ++i) copy_used_part(data_[i], other.data_[i]);
  }

  T* data_;
  size_t extent_ = 1;
};

// Work space or cache of a computation (the eigen-analyses' matrices, the
// binomial coefficients): zero bytes taken from the system at its first
// use, holding nothing that the computation cannot make again. A copy
// starts afresh instead of copying it, and takes nothing until it is used:
// copying a generator or an engine costs no system call for it.
template <typename T>
class work_space {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T> &&
                std::is_trivially_default_constructible_v<T>);
  static_assert(alignof(T) <= alignof(std::max_align_t));

 public:
  work_space() = default;
  work_space(const work_space&) {}
  work_space& operator=(const work_space&) { return *this; }
  ~work_space() { clear(); }

  T& operator*() { return in_use(); }
  T* operator->() { return &in_use(); }

  // Back to zero bytes; its storage is given back.
  void clear() {
    if (data_ != nullptr) free_zeroed(data_, sizeof(T));
    data_ = nullptr;
  }

 private:
  T& in_use() {
    if (data_ == nullptr) data_ = static_cast<T*>(allocate_zeroed(sizeof(T)));
    return *data_;
  }
  T* data_ = nullptr;
};

}  // namespace kav
