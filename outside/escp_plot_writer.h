// A plot as the 24-pin printer prints it: the drawing's x along the paper
// feed, in bands of 24 dots (two passes of 24, 1/360 inch apart, at 360 x
// 360), each band a bit image of its columns across the carriage followed by
// its line feed. Blank stretches are line feeds alone, and nothing follows
// the plot but the feed to its end: what is printed next comes right under it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "outside/plot_raster.h"

namespace outside {

struct Density {
  int mode = 0;       // of ESC *
  int acrossDpi = 0;  // across the carriage: the bit image's columns
  int alongDpi = 0;   // along the paper: 180, or 360 for two passes
  bool interleaved() const { return alongDpi == 360; }
  // The dots along the paper that one band covers.
  int BandDots() const { return interleaved() ? 48 : 24; }
};

// The density of EP's switch -d1 to -d6.
std::optional<Density> DensityOfSwitch(int number);

// The carriages: the 14-inch one prints 13.59 inches, the 8.5-inch one 7.99;
// ESC Q sets the right margin at 140 or 85 columns of 1/10 inch.
struct Carriage {
  double printableInches = 0;
  int rightMargin = 0;
};
Carriage CarriageOf(bool wide);

class EscpPlotWriter {
 public:
  // columns: the dots across the carriage that the plot fills. send takes
  // the bytes for the printer (in pieces of about 64 KB) and says whether the
  // printer took them.
  EscpPlotWriter(const Density& density, int columns, const Carriage& carriage,
                 std::function<bool(std::string_view)> send);

  // The carriage and the head set up.
  bool Start();
  // The bands of a strip. Its rows run across the plot from the top of the
  // page, that is from the carriage's right end: the plot's x goes along the
  // feed and its y to the right. Strips come in order, each beginning where
  // the last ended, at a multiple of the band's dots.
  bool Strip(const PlotStrip& strip, int dotsAlong);
  // The feed to the plot's end (dotsAlong in all), and the line spacing
  // back to 1/6 inch for the text that follows.
  bool Finish(int dotsAlong);

 private:
  bool Band(const PlotStrip& strip, int offset);
  // One pass of the head at dots along: count columns of three bytes.
  bool Pass(int at, const std::uint8_t* columns, int count);
  void FeedTo(int at);
  bool Flush(bool always);

  Density density_;
  int columns_;
  Carriage carriage_;
  std::function<bool(std::string_view)> send_;
  std::string out_;
  int fed_ = 0;       // the dots along the paper the head has been moved
  std::string pass_;  // one pass's column bytes
};

}  // namespace outside
