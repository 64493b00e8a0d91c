#include "platform/os/random.h"

#include <mutex>
#include <random>
#include <utility>

namespace os {
namespace {

// The generator and its lock; the generator is seeded on first use.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}

std::mt19937_64& Generator() {
  static std::mt19937_64 gen = [] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }();
  return gen;
}

}  // namespace

void SeedRandom(uint64_t seed) {
  std::lock_guard<std::mutex> lock(Lock());
  Generator().seed(seed);
}

int64_t RandomInt(int64_t low, int64_t high) {
  if (high < low) std::swap(low, high);
  std::uniform_int_distribution<int64_t> dist(low, high);
  std::lock_guard<std::mutex> lock(Lock());
  return dist(Generator());
}

}  // namespace os
