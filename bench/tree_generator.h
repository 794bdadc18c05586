// A deterministic directory tree for the benchmarks of the drive scan: fanout
// subdirectories per level (d00, d01, ...), depth levels, filesPerLeaf plain
// files in each leaf (f0.txt, ...), and about one leaf in oneIn also holds a
// drawing (plan.dwg, PLAN.DWG or Site.Dwg). The same arguments make the same
// tree on every machine: 10 5 2 50 gives 111 111 directories, 200 000 plain
// files and 1 933 drawings.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/host/file_descriptor.h"

struct TreeCounts {
  long directories = 0;
  long files = 0;  // the drawings included
  long drawings = 0;
};

namespace tree_generator {

inline bool MakeFile(const std::string& path) {
  return platform::FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)).IsOpen();
}

inline bool Build(const std::string& path, int level, int fanout, int depth, int filesPerLeaf, int oneIn,
                  std::mt19937& random, TreeCounts& counts) {
  if (::mkdir(path.c_str(), 0755) != 0) return false;
  ++counts.directories;
  if (level == depth) {
    for (int k = 0; k < filesPerLeaf; ++k) {
      if (!MakeFile(path + "/f" + std::to_string(k) + ".txt")) return false;
      ++counts.files;
    }
    // std::mt19937's numbers are fixed by the standard; the distributions
    // are not, so the choices are made from the numbers themselves.
    if (random() % static_cast<std::uint32_t>(oneIn) == 0) {
      static const char* const kDrawings[] = {"plan.dwg", "PLAN.DWG", "Site.Dwg"};
      if (!MakeFile(path + "/" + kDrawings[random() % 3])) return false;
      ++counts.files;
      ++counts.drawings;
    }
    return true;
  }
  for (int i = 0; i < fanout; ++i) {
    const std::string name = (i < 10 ? "/d0" : "/d") + std::to_string(i);
    if (!Build(path + name, level + 1, fanout, depth, filesPerLeaf, oneIn, random, counts)) return false;
  }
  return true;
}

}  // namespace tree_generator

// Makes the tree at root, which must not exist yet; nothing when it does or
// when the tree cannot be made.
inline std::optional<TreeCounts> GenerateTree(const std::filesystem::path& root, int fanout, int depth,
                                              int filesPerLeaf, int oneIn) {
  if (fanout < 0 || depth < 0 || filesPerLeaf < 0 || oneIn < 1) return std::nullopt;
  std::mt19937 random(42);
  TreeCounts counts;
  if (!tree_generator::Build(root.string(), 0, fanout, depth, filesPerLeaf, oneIn, random, counts))
    return std::nullopt;
  return counts;
}
