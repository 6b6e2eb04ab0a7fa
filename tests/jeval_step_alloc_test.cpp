// The time step allocates nothing. This file replaces the global operator
// new of the test program with one that counts the allocations made while a
// test has armed the counter; otherwise it behaves as the standard one, so
// the other tests are unaffected.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine_fixture.h"
#include "jeval_step.h"
#include "term_builder.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Every form that a delete below may free is replaced, the nothrow ones too
// (std::stable_sort's buffer comes from them): memory from the library's own
// operator new would otherwise reach std::free.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kav {
namespace {

using testing::add_matrix_model;
using testing::add_relation_model;
using testing::call;
using testing::define;
using testing::engine_test;
using testing::num;
using testing::op1;
using testing::op2;
using testing::var;

using step_allocation_test = engine_test;

TEST_F(step_allocation_test, StepsAndReinitialisationAllocateNothing) {
  const term n = define(e, "n", num(e, 50));
  add_relation_model(e, "pva", {{n, op2(e, op_add, call(e, fun_binomf, {n, num(e, 0.8L)}),
                                       call(e, fun_poissonf, {n, num(e, 0.25L)}))}});
  const term j = define(e, "j", num(e, 10));
  const term a = define(e, "a", num(e, 4));
  const term fec = var(e, "fec");
  add_matrix_model(e, "mat", 2, {num(e, 0), fec, call(e, fun_gaussf, {num(e, 0.5L), num(e, 0.1L)}), num(e, 0.8L)},
                   {j, a});
  define(e, "fec", op2(e, op_mul, num(e, 1.2L), op1(e, op_rand, num(e, 1))));
  define(e, "m", call(e, fun_meanf, {n}));
  initialise(e);

  allocations = 0;
  counting = true;
  for (int trajectory = 0; trajectory < 3; ++trajectory) {
    reinitialise(e);
    for (int k = 0; k < 200; ++k) advance_step(e);
  }
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_TRUE(out.lines.empty());
}

TEST(allocation_counter, CountsWhenArmed) {
  allocations = 0;
  counting = true;
  auto* p = new int(3);
  counting = false;
  delete p;
  EXPECT_EQ(allocations.load(), 1);
}

}  // namespace
}  // namespace kav
