// The copyright file installed with the programs (share/doc/tamlin/copyright):
// it names every npm package the DWG reader's lock file pins, at that version
// and under the licence the package itself states, and the LibreDWG its
// WebAssembly holds; and each licence it names has its text, as Debian's
// machine-readable format asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/programs.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReader = fs::path(TAMLIN_BUILD_DIR) / "share" / "tamlin" / "dwg";

// One paragraph of the file: its fields, each value with its continuation
// lines (the leading blank and a lone "." dropped).
using Paragraph = std::map<std::string, std::string>;

std::vector<Paragraph> Paragraphs(const std::string& text) {
  std::vector<Paragraph> paragraphs(1);
  std::istringstream in(text);
  std::string line, field;
  while (std::getline(in, line)) {
    if (line.empty()) {
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
      continue;
    }
    if (line[0] == ' ') {
      paragraphs.back()[field] += "\n" + (line == " ." ? "" : line.substr(1));
      continue;
    }
    const std::size_t colon = line.find(':');
    EXPECT_NE(colon, std::string::npos) << "not a field: " << line;
    if (colon == std::string::npos) continue;
    field = line.substr(0, colon);
    paragraphs.back()[field] = line.substr(colon + 1 + (line.size() > colon + 1 && line[colon + 1] == ' '));
  }
  if (paragraphs.back().empty()) paragraphs.pop_back();
  return paragraphs;
}

std::vector<Paragraph> CopyrightFile() {
  return Paragraphs(ReadHostFile(fs::path(TAMLIN_SOURCE_DIR) / "tools" / "copyright"));
}

// The short name: the first line of a License field.
std::string ShortName(const std::string& license) { return license.substr(0, license.find('\n')); }

// A Debian short name for an npm package's SPDX licence.
std::string DebianName(const std::string& spdx) {
  if (spdx == "GPL-3.0" || spdx == "GPL-3.0-only") return "GPL-3";
  if (spdx == "GPL-3.0-or-later") return "GPL-3+";
  if (spdx == "MIT") return "Expat";
  return spdx;
}

TEST(CopyrightFile, EveryLicenceItNamesHasItsText) {
  const auto paragraphs = CopyrightFile();
  ASSERT_GE(paragraphs.size(), 3u);
  EXPECT_TRUE(paragraphs.front().count("Format")) << "the header paragraph comes first";
  std::map<std::string, bool> texts;  // short name: its text is given
  std::vector<std::string> named;
  for (const auto& paragraph : paragraphs) {
    const auto license = paragraph.find("License");
    if (license == paragraph.end()) continue;
    const bool hasText = license->second.find('\n') != std::string::npos;
    if (!paragraph.count("Files")) {
      texts[ShortName(license->second)] = hasText;
      continue;
    }
    EXPECT_TRUE(paragraph.count("Copyright")) << paragraph.at("Files");
    if (hasText) continue;
    // "A and B or C": each of them needs a paragraph of its own.
    const std::string names = std::regex_replace(ShortName(license->second), std::regex(" (and|or) "), "\n");
    std::istringstream each(names);
    for (std::string name; std::getline(each, name);) named.push_back(name);
  }
  ASSERT_FALSE(named.empty());
  for (const auto& name : named) EXPECT_TRUE(texts[name]) << name << " has no text";
}

// A package added to the lock, or one moved to another version, must be
// named here too; its licence is the one its own package.json states.
TEST(CopyrightFile, NamesEachPackageOfTheDwgReaderAtItsVersionAndLicence) {
  const std::string lock = ReadHostFile(fs::path(TAMLIN_SOURCE_DIR) / "outside" / "dwg" / "package-lock.json");
  const std::regex entry(R"re("node_modules/([^"]+)": \{\s*"version": "([^"]+)")re");
  const auto paragraphs = CopyrightFile();
  int packages = 0;
  for (auto it = std::sregex_iterator(lock.begin(), lock.end(), entry); it != std::sregex_iterator(); ++it) {
    ++packages;
    const std::string name = (*it)[1], version = (*it)[2];
    const std::string manifest = ReadHostFile(kReader / "node_modules" / name / "package.json");
    std::smatch license;
    ASSERT_TRUE(std::regex_search(manifest, license, std::regex(R"re("license": "([^"]+)")re"))) << name;
    const Paragraph* found = nullptr;
    for (const auto& paragraph : paragraphs)
      if (paragraph.count("Files") && paragraph.at("Files") == "share/tamlin/dwg/node_modules/" + name + "/*")
        found = &paragraph;
    ASSERT_NE(found, nullptr) << name << " has no Files paragraph";
    EXPECT_EQ(ShortName(found->at("License")), DebianName(license[1])) << name;
    EXPECT_NE(found->at("Comment").find(name + " " + version), std::string::npos) << name << " " << version;
  }
  EXPECT_GE(packages, 1);
}

TEST(CopyrightFile, NamesTheLibreDwgTheReaderHolds) {
  const std::string wasm =
      ReadHostFile(kReader / "node_modules" / "@mlightcad" / "libredwg-web" / "wasm" / "libredwg-web.wasm");
  // Its version string, "LibreDWG 0.13.3.7825...": the release is the first three numbers.
  std::string version;
  const std::regex release(R"(^LibreDWG ([0-9]+\.[0-9]+\.[0-9]+))");
  for (std::size_t at = wasm.find("LibreDWG "); at != std::string::npos && version.empty();
       at = wasm.find("LibreDWG ", at + 1)) {
    std::smatch found;
    const std::string piece = wasm.substr(at, 40);
    if (std::regex_search(piece, found, release)) version = found[1];
  }
  ASSERT_FALSE(version.empty()) << "no version string of LibreDWG in the reader";
  const std::string copyright = ReadHostFile(fs::path(TAMLIN_SOURCE_DIR) / "tools" / "copyright");
  EXPECT_NE(copyright.find("LibreDWG " + version + ","), std::string::npos) << version;
}

}  // namespace
