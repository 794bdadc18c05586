// Drawing files as ACAD reads them: what a file holds (DXF text, binary DXF,
// DWG of a version, or none of them), and an ASCII DXF drawing checked pair by
// pair with its HEADER section's variables, which a copy can carry changed.
// The check comes before the renderer sees the file: a damaged DXF can make
// the renderer wait for ever on a dialog nobody sees.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace outside {

enum class DrawingKind { Empty, AsciiDxf, BinaryDxf, Dwg, Other };

struct DrawingFormat {
  DrawingKind kind = DrawingKind::Other;
  std::string dwgVersion;       // "AC1032"; for a DWG only
  bool dwgReadable = false;     // a version the DWG reader knows
};

// From the file's first bytes: a DWG starts with its version ("AC1015"),
// DXF text with a group code line (a .dwg that holds DXF text is DXF).
DrawingFormat IdentifyDrawing(std::string_view bytes);

struct DxfPoint {
  double x = 0;
  double y = 0;
};

// A header variable to put in: its name ("$PLIMMAX") and its group code and
// value pairs.
struct HeaderVariable {
  std::string name;
  std::vector<std::pair<int, std::string>> values;
};

class DxfDrawing {
 public:
  // Nothing, with the reason in problem, when the text is not a whole ASCII
  // DXF: group code lines that are numbers, each followed by a value line,
  // sections that end, and the closing EOF.
  static std::optional<DxfDrawing> Parse(std::string bytes, std::string& problem);

  // A point variable of the header ($EXTMIN, $LIMMAX, ...) from its 10 and 20
  // values; nothing when the header has none or it is not numbers.
  std::optional<DxfPoint> HeaderPoint(std::string_view name) const;

  // The drawing's bytes with these variables in place of any of the same
  // names in its header (a header is made when it has none); the rest is left
  // byte for byte, line ends included.
  std::string WithHeaderVariables(const std::vector<HeaderVariable>& variables) const;

  std::size_t PairCount() const { return pairCount_; }

 private:
  struct Variable {
    std::string name;
    std::size_t begin = 0;  // offset of its "9" line
    std::size_t end = 0;    // offset of the line after its last value
    std::vector<std::pair<int, std::string>> values;
  };

  std::string bytes_;
  std::vector<Variable> variables_;
  bool hasHeader_ = false;
  std::size_t headerEnd_ = 0;     // offset of the header's closing "0" ENDSEC line
  std::size_t firstSection_ = std::string::npos;  // offset of the first "0" SECTION line
  std::string lineEnd_ = "\n";
  std::size_t pairCount_ = 0;
};

// A number for a DXF value: fixed notation with twelve decimals, which every
// reader takes.
std::string DxfNumber(double value);

}  // namespace outside
