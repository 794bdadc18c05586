// DXF drawings that the tests, the benchmarks and the demo drives plot, made
// here rather than kept as files: ASCII DXF of the oldest common kind (R12
// entities), with the extents and limits recorded in the header as AutoCAD
// records them.
//
//   dxf_samples::DxfWriter w(25.4);     // a millimetre drawing of inch sizes
//   w.Rectangle(2, 2, 3, 3);            // a 1-inch square, 25.4 mm a side
//   std::string bytes = w.Bytes();
//
// TestDrawing() is the drawing the plot tests measure: a frame, a 1-inch
// square, a circle of 2 inches, text, a title block, and marks just outside
// the default window (0.375 to 21.625 by 0 to 13.59 inches) and far outside
// it; its limits are 0,0 to 24,14.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

namespace dxf_samples {

class DxfWriter {
 public:
  // Every co-ordinate and size is multiplied by unit; units is the $INSUNITS
  // the header records (1 inches, 4 millimetres, 0 none, as an R12 file).
  explicit DxfWriter(double unit = 1, int units = -1) : unit_(unit), units_(units < 0 ? (unit == 1 ? 1 : 4) : units) {}

  void Limits(double x0, double y0, double x1, double y1) {
    limits_[0] = x0 * unit_;
    limits_[1] = y0 * unit_;
    limits_[2] = x1 * unit_;
    limits_[3] = y1 * unit_;
  }
  void Line(double x0, double y0, double x1, double y1, int colour = 256) {
    Entity("LINE", colour);
    Point(10, x0, y0);
    Point(11, x1, y1);
    Extend(x0, y0);
    Extend(x1, y1);
  }
  void Rectangle(double x0, double y0, double x1, double y1) {
    Line(x0, y0, x1, y0);
    Line(x1, y0, x1, y1);
    Line(x1, y1, x0, y1);
    Line(x0, y1, x0, y0);
  }
  void Circle(double x, double y, double radius) {
    Entity("CIRCLE", 256);
    Point(10, x, y);
    Number(40, radius);
    Extend(x - radius, y - radius);
    Extend(x + radius, y + radius);
  }
  void Text(double x, double y, double height, const std::string& text) {
    Entity("TEXT", 256);
    Point(10, x, y);
    Number(40, height);
    Pair(1, text);
    Extend(x, y);
    Extend(x + height * 0.9 * static_cast<double>(text.size()), y + height);
  }
  int EntityCount() const { return entities_; }

  std::string Bytes() const {
    std::string out;
    Pair(out, 999, "made by the tests of Tamlin");
    Pair(out, 0, "SECTION");
    Pair(out, 2, "HEADER");
    Pair(out, 9, "$ACADVER");
    Pair(out, 1, "AC1009");
    if (units_ != 0) {
      Pair(out, 9, "$INSUNITS");
      Pair(out, 70, std::to_string(units_));
    }
    HeaderPoint(out, "$EXTMIN", extents_[0], extents_[1]);
    HeaderPoint(out, "$EXTMAX", extents_[2], extents_[3]);
    HeaderPoint(out, "$LIMMIN", limits_[0], limits_[1]);
    HeaderPoint(out, "$LIMMAX", limits_[2], limits_[3]);
    // The paper settings most files carry, which a plot must not take.
    HeaderPoint(out, "$PLIMMIN", 0, 0);
    HeaderPoint(out, "$PLIMMAX", 12, 9);
    Pair(out, 9, "$PSVPSCALE");
    Pair(out, 40, "0.0");
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "SECTION");
    Pair(out, 2, "ENTITIES");
    out += entityText_;
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "EOF");
    return out;
  }

 private:
  static std::string Format(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
  }
  static void Pair(std::string& out, int code, const std::string& value) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d\n", code);
    out += text + value + "\n";
  }
  static void HeaderPoint(std::string& out, const char* name, double x, double y) {
    Pair(out, 9, name);
    Pair(out, 10, Format(x));
    Pair(out, 20, Format(y));
  }
  void Pair(int code, const std::string& value) { Pair(entityText_, code, value); }
  void Number(int code, double value) { Pair(code, Format(value * unit_)); }
  void Point(int code, double x, double y) {
    Number(code, x);
    Number(code + 10, y);
  }
  void Entity(const char* kind, int colour) {
    Pair(0, kind);
    Pair(8, "0");
    if (colour != 256) Pair(62, std::to_string(colour));
    ++entities_;
  }
  void Extend(double x, double y) {
    extents_[0] = std::min(extents_[0], x * unit_);
    extents_[1] = std::min(extents_[1], y * unit_);
    extents_[2] = std::max(extents_[2], x * unit_);
    extents_[3] = std::max(extents_[3], y * unit_);
  }

  double unit_;
  int units_;
  std::string entityText_;
  int entities_ = 0;
  double extents_[4] = {1e20, 1e20, -1e20, -1e20};
  double limits_[4] = {0, 0, 12 * unit_, 9 * unit_};
};

// Where the test drawing's parts are, in inches.
struct TestDrawingParts {
  static constexpr double frame[4] = {0.5, 0.5, 21.5, 13.0};
  static constexpr double square[4] = {2, 2, 3, 3};
  static constexpr double circle[3] = {10, 7, 1};  // centre and radius
  static constexpr double limits[4] = {0, 0, 24, 14};
  static constexpr double extents[4] = {-2, -1.5, 23.5, 15};
  // The far mark above the limits (which a limits plot must clip away).
  static constexpr double aboveLimits[4] = {5, 14.2, 6, 15};
};

inline void AddTestDrawing(DxfWriter& w) {
  using P = TestDrawingParts;
  w.Limits(P::limits[0], P::limits[1], P::limits[2], P::limits[3]);
  w.Rectangle(P::frame[0], P::frame[1], P::frame[2], P::frame[3]);
  w.Rectangle(P::square[0], P::square[1], P::square[2], P::square[3]);
  w.Circle(P::circle[0], P::circle[1], P::circle[2]);
  w.Text(3, 11, 0.3, "TAMLIN TEST PLOT");
  // The title block, one line of it in red.
  w.Rectangle(15, 0.5, 21.5, 2.5);
  w.Line(15, 1.5, 21.5, 1.5, 1);
  w.Line(18, 0.5, 18, 1.5);
  w.Text(15.2, 1.8, 0.3, "PLOT TEST");
  w.Text(15.2, 0.8, 0.2, "SCALE 1:1");
  w.Text(18.2, 0.8, 0.2, "SHEET 1 OF 1");
  // Just outside the default window: left, right, above, below.
  w.Rectangle(0.05, 6, 0.3, 7);
  w.Rectangle(21.7, 6, 21.95, 7);
  w.Rectangle(10, 13.65, 11, 13.9);
  w.Rectangle(10, -0.3, 11, -0.05);
  // Far outside it; these make the extents.
  w.Rectangle(-2, 5, -1, 6);
  w.Circle(23, 7, 0.5);
  w.Rectangle(P::aboveLimits[0], P::aboveLimits[1], P::aboveLimits[2], P::aboveLimits[3]);
  w.Rectangle(5, -1.5, 6, -0.5);
}

// The test drawing in inches (unit 1) or millimetres (unit 25.4).
inline std::string TestDrawing(double unit = 1) {
  DxfWriter w(unit);
  AddTestDrawing(w);
  return w.Bytes();
}

// A drawing of about count entities for the benchmarks: a grid of small
// squares and circles with a frame round it, in inches.
inline std::string ManyEntities(int count, int* made = nullptr) {
  DxfWriter w;
  w.Limits(0, 0, 21, 13);
  w.Rectangle(0.5, 0.5, 20.5, 12.5);
  // Cells of five entities (a square and a circle), on a grid as wide as the frame.
  const int cells = std::max(1, (count - 4) / 5);
  int columns = 1;
  while (columns * columns * 11 < cells * 19) ++columns;
  const int rows = (cells + columns - 1) / columns;
  const double stepX = 19.0 / columns;
  const double stepY = 11.0 / rows;
  for (int i = 0; i < cells; ++i) {
    const double x = 1 + stepX * (i % columns);
    const double y = 1 + stepY * (i / columns);
    w.Rectangle(x, y, x + stepX * 0.4, y + stepY * 0.4);
    w.Circle(x + stepX * 0.7, y + stepY * 0.5, std::min(stepX, stepY) * 0.2);
  }
  if (made) *made = w.EntityCount();
  return w.Bytes();
}

// A small plan for the demo drives: a frame with a title block naming it, a
// few rooms and a door swing, in inches.
inline std::string DemoPlan(const std::string& title, int rooms) {
  DxfWriter w;
  w.Limits(0, 0, 21.25, 13.59);
  w.Rectangle(0.5, 0.5, 20.75, 13.09);
  w.Rectangle(15, 0.5, 20.75, 2.5);
  w.Text(15.3, 1.6, 0.35, title);
  w.Text(15.3, 0.9, 0.2, "DEMO DRAWING - SCALE 1:1");
  const double width = 13.0 / rooms;
  for (int i = 0; i < rooms; ++i) {
    const double x = 1.5 + width * i;
    w.Rectangle(x, 4, x + width, 11);
    w.Circle(x + width / 2, 7.5, width / 5);
    w.Text(x + 0.3, 10.3, 0.25, "ROOM " + std::to_string(i + 1));
  }
  w.Line(1.5, 4, 1.5, 3);
  w.Line(1.5, 3, 2.5, 4);
  return w.Bytes();
}

}  // namespace dxf_samples
