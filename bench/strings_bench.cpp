// Measures the string services the pick lists and the script writer lean on:
// sorting a directory's worth of names, and number formatting.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "services/strings.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The seed is fixed, so each run and each call starts the same sequence and timings compare like
// with like; a count of 0 gives an empty list.
std::vector<std::string> FileNames(int count) {
  std::vector<std::string> names;
  unsigned seed = 2024;
  for (int i = 0; i < count; ++i) {
    std::string name;
    for (int k = 0; k < 8; ++k) {
      // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The letter comes
      // from bits 16 and up because the low bits of such a sequence repeat after short periods.
      seed = seed * 1103515245u + 12345u;
      name += static_cast<char>('A' + (seed >> 16) % 26);
    }
    names.push_back(name + ".DWG");
  }
  return names;
}

}  // namespace

int main() {
  for (int count : {500, 5000, 50000}) {
    auto names = FileNames(count);
    auto start = std::chrono::steady_clock::now();
    // The three timings depend on this order: each sort works on what the one before left in
    // names.
    SortStrings(names, false);
    const double random = MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    SortStrings(names, false);
    const double sorted = MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    SortStrings(names, true);
    const double reversed = MillisecondsSince(start);
    std::printf("SortStrings %6d names: random %.3f ms, already sorted %.3f ms, reversing %.3f ms\n", count, random,
                sorted, reversed);
  }

  constexpr int kCalls = 200000;
  std::size_t total = 0;
  auto start = std::chrono::steady_clock::now();
  // Steps of 0.3302 run from 0 to about 66,039.67, so the integer part grows from one digit to
  // five. Printing the summed lengths keeps the results in use.
  for (int i = 0; i < kCalls; ++i) total += FormatNumber(NumberText(i * 0.013 * 25.4), "###.####").size();
  const double ms = MillisecondsSince(start);
  std::printf("FormatNumber(NumberText(x), \"###.####\"): %.3f us per call (%zu bytes)\n", ms * 1000.0 / kCalls,
              total);
  return 0;
}
