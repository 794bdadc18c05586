// Support for the fuzz targets. Each target checks properties that must hold
// for any input; one that does not ends the run with a message, so the fuzzer
// keeps the input as a finding and the corpus replay of `make check` fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition)                                                                       \
  do {                                                                                              \
    if (!(condition)) {                                                                             \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                                 \
    }                                                                                               \
  } while (false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

inline std::string Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// How a DOS text file falls into lines, worked out apart from the reader under
// test: CR LF, a lone CR and a lone LF end a line, ^Z ends the file, and each
// line keeps at most its first 32767 bytes.
inline std::vector<std::string> TextLines(std::string_view bytes) {
  constexpr std::size_t kLongest = 32767;
  const auto end = bytes.find('\x1A');
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto stop = bytes.find_first_of("\r\n", at);
    const auto line = bytes.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at);
    lines.emplace_back(line.substr(0, kLongest));
    if (stop == std::string_view::npos) break;
    at = stop + 1;
    if (bytes[stop] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return lines;
}

}  // namespace fuzz
