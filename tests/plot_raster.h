// Test support: a plot file (a PDF) looked at as a printer would see it,
// through Poppler's tools: its pages and page size from pdfinfo, and its page
// as pixels from pdftoppm (grey, no smoothing, so a line inks whole pixels),
// with the box of inked pixels in a part of it.
#pragma once

#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/file_descriptor.h"
#include "platform/host/program_runner.h"
#include "tests/programs.h"

namespace plot_raster {

// Runs a host program found on PATH, its output into a file; the output, or
// nothing when it did not end with status 0.
inline std::optional<std::string> RunHostTool(const std::string& name, const std::vector<std::string>& arguments,
                                              const std::filesystem::path& scratch) {
  const auto program = platform::FindHostProgram(name);
  if (!program) return std::nullopt;
  std::filesystem::create_directories(scratch);
  const auto outPath = scratch / (name + ".out");
  const platform::FileDescriptor out(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  platform::ProgramRun run;
  run.program = *program;
  run.arguments = arguments;
  run.environment = platform::EnvironmentWith({});
  run.outputFd = out.Get();
  std::string whyNot;
  const auto status = platform::RunProgram(run, whyNot);
  if (!status || *status != 0) return std::nullopt;
  return ReadHostFile(outPath);
}

struct PdfFacts {
  int pages = 0;
  double width = 0;  // points
  double height = 0;
};

inline std::optional<PdfFacts> PdfInfo(const std::filesystem::path& pdf, const std::filesystem::path& scratch) {
  const auto text = RunHostTool("pdfinfo", {pdf.string()}, scratch);
  if (!text) return std::nullopt;
  PdfFacts facts;
  const std::size_t pages = text->find("Pages:");
  const std::size_t size = text->find("Page size:");
  if (pages == std::string::npos || size == std::string::npos) return std::nullopt;
  facts.pages = std::atoi(text->c_str() + pages + 6);
  if (std::sscanf(text->c_str() + size + 10, " %lf x %lf", &facts.width, &facts.height) != 2) return std::nullopt;
  return facts;
}

// A box of pixels, right and bottom included; empty when right < left.
struct Box {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  bool Empty() const { return right < left || bottom < top; }
  Box Grown(int by) const { return Box{left - by, top - by, right + by, bottom + by}; }
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "(" << box.left << "," << box.top << ")-(" << box.right << "," << box.bottom << ")";
}

struct Raster {
  int width = 0;
  int height = 0;
  int channels = 1;
  std::vector<unsigned char> pixels;

  bool Inked(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
    for (int c = 0; c < channels; ++c)
      if (pixels[at + c] < 128) return true;
    return false;
  }
  // The box of the inked pixels inside region (clipped to the page).
  Box InkBox(Box region) const {
    region.left = std::max(region.left, 0);
    region.top = std::max(region.top, 0);
    region.right = std::min(region.right, width - 1);
    region.bottom = std::min(region.bottom, height - 1);
    Box ink{width, height, -1, -1};
    for (int y = region.top; y <= region.bottom; ++y)
      for (int x = region.left; x <= region.right; ++x)
        if (Inked(x, y)) {
          ink.left = std::min(ink.left, x);
          ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y);
          ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
  }
  Box Page() const { return Box{0, 0, width - 1, height - 1}; }
  // Inked pixels outside the box.
  long InkOutside(const Box& box) const {
    long count = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if ((x < box.left || x > box.right || y < box.top || y > box.bottom) && Inked(x, y)) ++count;
    return count;
  }
  // Whether every pixel is a grey (red, green and blue alike).
  bool Grey() const {
    if (channels == 1) return true;
    for (std::size_t at = 0; at + 2 < pixels.size(); at += 3)
      if (pixels[at] != pixels[at + 1] || pixels[at] != pixels[at + 2]) return false;
    return true;
  }
};

// The PDF's one page at dpi; in colour (RGB) or grey.
inline std::optional<Raster> Rasterise(const std::filesystem::path& pdf, int dpi, const std::filesystem::path& scratch,
                                       bool colour = false) {
  const auto stem = scratch / "page";
  std::vector<std::string> arguments = {"-r", std::to_string(dpi), "-aa", "no", "-aaVector", "no", "-singlefile"};
  if (!colour) arguments.push_back("-gray");
  arguments.push_back(pdf.string());
  arguments.push_back(stem.string());
  if (!RunHostTool("pdftoppm", arguments, scratch)) return std::nullopt;
  const std::string bytes = ReadHostFile(scratch / (colour ? "page.ppm" : "page.pgm"));
  Raster raster;
  raster.channels = colour ? 3 : 1;
  int maximum = 0;
  int header = 0;
  if (std::sscanf(bytes.c_str(), colour ? "P6 %d %d %d%n" : "P5 %d %d %d%n", &raster.width, &raster.height,
                  &maximum, &header) != 3 || maximum != 255)
    return std::nullopt;
  const std::size_t size = static_cast<std::size_t>(raster.width) * raster.height * raster.channels;
  if (bytes.size() < header + 1 + size) return std::nullopt;
  raster.pixels.assign(bytes.begin() + header + 1, bytes.begin() + header + 1 + static_cast<long>(size));
  return raster;
}

}  // namespace plot_raster
