#include "outside/escp_plot_writer.h"

#include <algorithm>

#include "platform/host/escp.h"

namespace outside {

namespace {

using platform::escp::kCarriageReturn;
using platform::escp::kEsc;
using platform::escp::kLineFeed;

constexpr std::size_t kSendAt = 1 << 16;
constexpr int kLongestFeed = 255;

std::string Code(char code, int parameter) { return std::string{kEsc, code, static_cast<char>(parameter)}; }

}  // namespace

std::optional<Density> DensityOfSwitch(int number) {
  namespace escp = platform::escp;
  switch (number) {
    case 1:
      return Density{escp::kMode60, 60, 180};
    case 2:
      return Density{escp::kMode90, 90, 180};
    case 3:
      return Density{escp::kMode120, 120, 180};
    case 4:
      return Density{escp::kMode180, 180, 180};
    case 5:
      return Density{escp::kMode360, 360, 180};
    case 6:
      return Density{escp::kMode360, 360, 360};
    default:
      return std::nullopt;
  }
}

Carriage CarriageOf(bool wide) { return wide ? Carriage{13.59, 140} : Carriage{7.99, 85}; }

EscpPlotWriter::EscpPlotWriter(const Density& density, int columns, const Carriage& carriage,
                               std::function<bool(std::string_view)> send)
    : density_(density), columns_(columns), carriage_(carriage), send_(std::move(send)) {}

bool EscpPlotWriter::Start() {
  // 10 characters an inch, the carriage's right margin in those columns, and
  // the head printing in one direction only, so that the passes line up.
  out_ += std::string{kEsc, 'P'} + Code('Q', carriage_.rightMargin) + Code('U', 1);
  return Flush(false);
}

bool EscpPlotWriter::Strip(const PlotStrip& strip, int dotsAlong) {
  const int band = density_.BandDots();
  for (int offset = 0; offset < strip.dots && strip.first + offset < dotsAlong; offset += band)
    if (!Band(strip, offset)) return false;
  return true;
}

bool EscpPlotWriter::Band(const PlotStrip& strip, int offset) {
  const int at = strip.first + offset;
  const int byte = offset / 8;
  const int rows = std::min(columns_, strip.rows);
  // Column c of the band is row (rows - 1 - c) of the strip: the plot's y
  // runs from the carriage's left end to its right.
  if (!density_.interleaved()) {
    pass_.clear();
    for (int c = 0; c < rows; ++c) {
      const std::uint8_t* dots = strip.Row(strip.rows - 1 - c) + byte;
      pass_.append(reinterpret_cast<const char*>(dots), 3);
    }
    return Pass(at, reinterpret_cast<const std::uint8_t*>(pass_.data()), rows);
  }
  // 48 dots along: the even ones are the first pass, the odd ones the second.
  std::string first, second;
  first.reserve(static_cast<std::size_t>(rows) * 3);
  second.reserve(static_cast<std::size_t>(rows) * 3);
  for (int c = 0; c < rows; ++c) {
    const std::uint8_t* dots = strip.Row(strip.rows - 1 - c) + byte;
    std::uint32_t even = 0, odd = 0;
    for (int i = 0; i < 48; ++i) {
      const bool ink = (dots[i / 8] >> (7 - i % 8)) & 1;
      std::uint32_t& pass = i % 2 == 0 ? even : odd;
      pass = (pass << 1) | (ink ? 1u : 0u);
    }
    first += {static_cast<char>(even >> 16), static_cast<char>(even >> 8), static_cast<char>(even)};
    second += {static_cast<char>(odd >> 16), static_cast<char>(odd >> 8), static_cast<char>(odd)};
  }
  return Pass(at, reinterpret_cast<const std::uint8_t*>(first.data()), rows) &&
         Pass(at + 1, reinterpret_cast<const std::uint8_t*>(second.data()), rows);
}

bool EscpPlotWriter::Pass(int at, const std::uint8_t* columns, int count) {
  // The columns up to the last with ink; a pass without ink is not sent.
  int last = count;
  while (last > 0 && columns[3 * (last - 1)] == 0 && columns[3 * (last - 1) + 1] == 0 && columns[3 * (last - 1) + 2] == 0)
    --last;
  if (last == 0) return true;
  FeedTo(at);
  out_ += std::string{kEsc, '*', static_cast<char>(density_.mode), static_cast<char>(last % 256),
                      static_cast<char>(last / 256)};
  out_.append(reinterpret_cast<const char*>(columns), static_cast<std::size_t>(last) * 3);
  out_ += kCarriageReturn;
  return Flush(false);
}

void EscpPlotWriter::FeedTo(int at) {
  // ESC J moves the paper by 1/180 inch; for 1/360 inch the line spacing is
  // set (ESC +) and a line fed.
  for (int left = at - fed_; left > 0;) {
    const int step = std::min(left, kLongestFeed);
    out_ += density_.interleaved() ? Code('+', step) + kLineFeed : Code('J', step);
    left -= step;
  }
  fed_ = std::max(fed_, at);
}

bool EscpPlotWriter::Finish(int dotsAlong) {
  FeedTo(dotsAlong);
  // Text goes on at 6 lines an inch, and the head in both directions.
  out_ += std::string{kEsc, '2'} + Code('U', 0);
  return Flush(true);
}

bool EscpPlotWriter::Flush(bool always) {
  if (out_.empty() || (!always && out_.size() < kSendAt)) return true;
  const bool sent = send_(out_);
  out_.clear();
  return sent;
}

}  // namespace outside
