// The vector library and the hash table against the standard library's
// containers doing the same work. Prints "ratio <case> <ours/peer>".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/array.h"
#include "core/array_types.h"
#include "core/hashtable.h"
#include "ratio_reporter.h"

namespace {

// Times appending, heap use and key lookup as pairs of functions, ours_ and peer_, which get the
// same input in the same order. The append and heap pairs build and release their container inside
// the timed loop, so growth and freeing count towards the result. The lookup pairs fill their
// table once before the loop and time the reads alone. DoNotOptimize keeps the compiler from
// dropping work whose result is otherwise unused.
constexpr int kCount = 10000;

void ours_append(benchmark::State& state) {
  for (auto _ : state) {
    std::int32_t* v = nullptr;
    array_new(v, 0, 0, &type_table_integer);
    for (std::int32_t i = 0; i < kCount; ++i) array_append(v, &i);
    benchmark::DoNotOptimize(v);
    array_free(v);
  }
}
void peer_append(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::int32_t> v;
    for (std::int32_t i = 0; i < kCount; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
}

void ours_append_text(benchmark::State& state) {
  TextValue t("a text of some length, past any small-text buffer");
  for (auto _ : state) {
    TextValue* v = nullptr;
    array_new(v, 0, 0, &type_table_string);
    for (int i = 0; i < kCount; ++i) array_append(v, &t);
    benchmark::DoNotOptimize(v);
    array_free(v);
  }
}
void peer_append_text(benchmark::State& state) {
  // At 49 characters the text outgrows the inline buffer of the usual std::string implementations,
  // so each push_back below pays for a heap allocation as well as the copy.
  std::string t("a text of some length, past any small-text buffer");
  for (auto _ : state) {
    std::vector<std::string> v;
    for (int i = 0; i < kCount; ++i) v.push_back(t);
    benchmark::DoNotOptimize(v.data());
  }
}

void ours_heap(benchmark::State& state) {
  for (auto _ : state) {
    std::int32_t* v = nullptr;
    array_new(v, 0, 0, &type_table_integer);
    std::uint32_t seed = 1;
    for (int i = 0; i < kCount; ++i) {
      // Unsigned arithmetic wraps modulo 2^32, so every pass replays one fixed sequence. From seed
      // 1 the first step gives 1103527590, and the shift by 8 makes that 4310654. Only 24 bits
      // remain, so the cast can't turn negative.
      seed = seed * 1103515245u + 12345u;
      auto x = static_cast<std::int32_t>(seed >> 8);
      array_heappush(v, &x);
    }
    while (array_length(v) > 0) array_heappop(v);
    array_free(v);
  }
}
void peer_heap(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::int32_t> v;
    std::uint32_t seed = 1;
    for (int i = 0; i < kCount; ++i) {
      seed = seed * 1103515245u + 12345u;
      v.push_back(static_cast<std::int32_t>(seed >> 8));
      // std::greater keeps the smallest value at the front, where the default order would keep the
      // largest. The pop below must use the same comparison.
      std::push_heap(v.begin(), v.end(), std::greater<>());
    }
    while (!v.empty()) {
      // pop_heap only moves the smallest value to the back; pop_back then removes it.
      std::pop_heap(v.begin(), v.end(), std::greater<>());
      v.pop_back();
    }
  }
}

// The sprite cache's use: integer keys in a table of a few hundred buckets.
void ours_int_lookup(benchmark::State& state) {
  HashTable t;
  t.construct(256);
  // The largest key is 999 * 7919 = 7911081, well inside 32 bits. Values run from 1 to 1000, so no
  // stored value is zero.
  for (std::int32_t i = 0; i < 1000; ++i) t.add(i * 7919, i + 1);
  for (auto _ : state)
    for (std::int32_t i = 0; i < 1000; ++i) benchmark::DoNotOptimize(t.get(i * 7919));
}
void peer_int_lookup(benchmark::State& state) {
  std::unordered_map<std::int32_t, std::intptr_t> t;
  // The timed loop dereferences find without testing for end, so it must ask only for keys added
  // here.
  for (std::int32_t i = 0; i < 1000; ++i) t.emplace(i * 7919, i + 1);
  for (auto _ : state)
    for (std::int32_t i = 0; i < 1000; ++i) benchmark::DoNotOptimize(t.find(i * 7919)->second);
}

void ours_text_lookup(benchmark::State& state) {
  HashTable t;
  t.construct_string_keys(1024, &type_table_integer, false);
  std::vector<TextValue> keys;
  for (int i = 0; i < 1000; ++i) keys.emplace_back("key number " + std::to_string(i));
  for (int i = 0; i < 1000; ++i) t.add_by_string(keys[static_cast<std::size_t>(i)], i + 1);
  for (auto _ : state)
    for (const TextValue& k : keys) benchmark::DoNotOptimize(t.get_by_string(k));
}
void peer_text_lookup(benchmark::State& state) {
  std::unordered_map<std::string, std::intptr_t> t;
  std::vector<std::string> keys;
  // Keys are built before timing, so the loop measures hashing and comparing, not making strings.
  for (int i = 0; i < 1000; ++i) keys.push_back("key number " + std::to_string(i));
  for (int i = 0; i < 1000; ++i) t.emplace(keys[static_cast<std::size_t>(i)], i + 1);
  for (auto _ : state)
    for (const std::string& k : keys) benchmark::DoNotOptimize(t.find(k)->second);
}

BENCHMARK(ours_append);
BENCHMARK(peer_append);
BENCHMARK(ours_append_text);
BENCHMARK(peer_append_text);
BENCHMARK(ours_heap);
BENCHMARK(peer_heap);
BENCHMARK(ours_int_lookup);
BENCHMARK(peer_int_lookup);
BENCHMARK(ours_text_lookup);
BENCHMARK(peer_text_lookup);

}  // namespace

// The BENCHMARK lines register their functions during static initialisation, before main runs.
int main(int argc, char** argv) { return run_ratio_benchmarks(argc, argv); }
