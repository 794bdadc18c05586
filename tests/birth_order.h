// Test support: host files made one after another with birth times in that
// order, for the rule that the oldest of the long names wanting one alias
// keeps it.
//
//   const bool births = WriteInBirthOrder({dir / "A-101 Floor Plan.dwg", dir / "A-101 Floor Plan (copy 223).dwg"});
//
// A file born in the same tick of the host's clock as the one before is made
// again a moment later. False when the file system keeps no birth times: the
// files are made all the same, and the test checks the byte-order fallback.
#pragma once

#include <fcntl.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/drives/directory_reader.h"

inline bool WriteInBirthOrder(std::initializer_list<std::filesystem::path> paths) {
  const auto make = [](const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    if (!std::ofstream(path, std::ios::binary | std::ios::trunc)) throw std::runtime_error("cannot write " + path.string());
  };
  std::optional<std::int64_t> last;
  for (const auto& path : paths) {
    for (int attempt = 0;; ++attempt) {
      make(path);
      const auto born = platform::BirthTimeAt(AT_FDCWD, path.string());
      if (!born) {
        for (const auto& each : paths) make(each);
        return false;
      }
      if (!last || *born > *last) {
        last = born;
        break;
      }
      if (attempt == 1000) throw std::runtime_error("the host's birth times do not advance");
      std::filesystem::remove(path);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}
