/*
 * Tells what kind of drawing some bytes hold, and edits the header variables of DXF text while
 * leaving its other bytes as they were. Parse walks the text through PairReader, as pairs of a
 * group code line and a value line, and notes the byte offsets of the header and its variables.
 * WithHeaderVariables later cuts and joins the kept text at these offsets, so text and offsets
 * must stay together.
 */
#include "outside/dxf_file.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace outside {

namespace {

// The version strings LibreDWG's reader knows, from MicroCAD to AutoCAD 2018
// (whose format the later releases still write).
constexpr std::string_view kDwgVersions[] = {
    "MC0.0",  "AC1.2",  "AC1.3",  "AC1.40", "AC1.50", "AC2.10", "AC2.21", "AC2.22", "AC1001", "AC1002",
    "AC1003", "AC1004", "AC1005", "AC1006", "AC1007", "AC1008", "AC1009", "AC1010", "AC1011", "AC1012",
    "AC1013", "AC1014", "AC1500", "AC1015", "AC1016", "AC1017", "AC402a", "AC402b", "AC1018", "AC701a",
    "AC1021", "AC1024", "AC1027", "AC1032"};

// Lines are cut at LF, so taking off one CR lets text with either line end be read alike.
std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A group code line: an integer with blanks around it.
bool GroupCode(std::string_view line, int& code) {
  line = TrimmedBlanks(WithoutCr(line));
  // At most six characters keep the value within 999999, so the sum below cannot overflow an int.
  if (line.empty() || line.size() > 6) return false;
  std::size_t i = line[0] == '-' ? 1 : 0;
  // Refuses a lone "-".
  if (i == line.size()) return false;
  int value = 0;
  for (; i < line.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    value = value * 10 + (line[i] - '0');
  }
  code = line[0] == '-' ? -value : value;
  return true;
}

// The whole text must be a number: "1.5x" fails because strtod stops before its end, and "inf"
// because it is not finite. The value may be changed even when the result is false.
bool ParseDouble(const std::string& text, double& value) {
  const std::string trimmed(TrimmedBlanks(text));
  if (trimmed.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(trimmed.c_str(), &end);
  return errno == 0 && end == trimmed.c_str() + trimmed.size() && std::isfinite(value);
}

// Reads the text as lines, two at a time.
class PairReader {
 public:
  // Keeps a view only, so the text must outlive the reader.
  explicit PairReader(std::string_view bytes) : bytes_(bytes) {}
  // The next pair; false at the end of the text, or with damaged set when
  // the code line is no number or the value line is missing.
  bool Next(int& code, std::string& value, std::size_t& offset, bool& damaged) {
    // A false return has two meanings, and this flag tells them apart: unset for a proper end of
    // the text, set for damage.
    damaged = false;
    if (position_ >= bytes_.size()) return false;
    // The pair begins at its code line; the offset counts from the start of the view.
    offset = position_;
    codeLineNumber_ = lineNumber_ + 1;
    const std::string_view codeLine = Line();
    if (!GroupCode(codeLine, code)) {
      damaged = true;
      return false;
    }
    // The text stopped after a code line. An empty value line with its line end is still a value,
    // so "0\n\n" is a full pair while "0\n" is damaged.
    if (position_ >= bytes_.size()) {
      damaged = true;
      return false;
    }
    value = std::string(WithoutCr(Line()));
    return true;
  }
  // The line number of the last pair's code line, counted from 1.
  int CodeLineNumber() const { return codeLineNumber_; }

 private:
  std::string_view Line() {
    // A last line without LF runs to the end of the text, and the position then stays there.
    const std::size_t end = bytes_.find('\n', position_);
    const std::size_t stop = end == std::string_view::npos ? bytes_.size() : end;
    const std::string_view line = bytes_.substr(position_, stop - position_);
    position_ = end == std::string_view::npos ? bytes_.size() : end + 1;
    ++lineNumber_;
    return line;
  }

  std::string_view bytes_;
  std::size_t position_ = 0;
  int lineNumber_ = 0;
  int codeLineNumber_ = 0;
};

// Codes are set right in three columns, so 9 becomes "  9".
std::string CodeLine(int code, const std::string& lineEnd) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d", code);
  return text + lineEnd;
}

}  // namespace

// Tests from the most telling start to the weakest: the binary DXF mark, the known DWG versions,
// the general form of a DWG version, and last a first line that is a group code. When nothing
// fits, the kind keeps its initial value.
DrawingFormat IdentifyDrawing(std::string_view bytes) {
  DrawingFormat format;
  if (bytes.empty()) {
    format.kind = DrawingKind::Empty;
    return format;
  }
  if (bytes.rfind("AutoCAD Binary DXF", 0) == 0) {
    format.kind = DrawingKind::BinaryDxf;
    return format;
  }
  for (const std::string_view version : kDwgVersions) {
    if (bytes.rfind(version, 0) == 0) {
      format.kind = DrawingKind::Dwg;
      format.dwgVersion = version;
      format.dwgReadable = true;
      return format;
    }
  }
  // Another version of the same form: "AC" and four letters, digits or points.
  if (bytes.size() >= 6 && bytes.rfind("AC", 0) == 0) {
    bool versionLike = true;
    for (std::size_t i = 2; i < 6; ++i)
      versionLike = versionLike && (std::isalnum(static_cast<unsigned char>(bytes[i])) || bytes[i] == '.');
    if (versionLike) {
      format.kind = DrawingKind::Dwg;
      // A version such as "AC1099" is thus recognised as DWG, but dwgReadable is not set for it.
      format.dwgVersion = bytes.substr(0, 6);
      return format;
    }
  }
  std::string_view text = bytes;
  // Skips a UTF-8 byte order mark, which would otherwise spoil the first group code.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
  int code = 0;
  const std::size_t end = text.find('\n');
  if (end != std::string_view::npos && GroupCode(text.substr(0, end), code)) format.kind = DrawingKind::AsciiDxf;
  return format;
}

// A small state machine: Between waits for a section or EOF, SectionName takes the pair with the
// name, and InSection runs to ENDSEC. Only header variables are collected; of other sections just
// the framing is checked.
std::optional<DxfDrawing> DxfDrawing::Parse(std::string bytes, std::string& problem) {
  DxfDrawing drawing;
  drawing.bytes_ = std::move(bytes);
  std::size_t start = 0;
  if (drawing.bytes_.rfind("\xEF\xBB\xBF", 0) == 0) start = 3;
  // The first line decides which line end inserted lines will get.
  const std::size_t firstEnd = drawing.bytes_.find('\n');
  if (firstEnd != std::string::npos && firstEnd > 0 && drawing.bytes_[firstEnd - 1] == '\r') drawing.lineEnd_ = "\r\n";

  PairReader reader(std::string_view(drawing.bytes_).substr(start));
  enum class Where { Between, SectionName, InSection } where = Where::Between;
  std::string section;
  bool ended = false;
  int code = 0;
  std::string value;
  std::size_t offset = 0;
  bool damaged = false;
  // Points to the header variable being read, and is null outside one. It points into variables_,
  // whose elements can move when one is added, so it must be set anew after each push_back.
  Variable* variable = nullptr;
  while (!ended && reader.Next(code, value, offset, damaged)) {
    ++drawing.pairCount_;
    // The reader counts from after the byte order mark; adding its length gives an offset into
    // bytes_.
    offset += start;
    const std::string_view word = TrimmedBlanks(value);
    switch (where) {
      case Where::Between:
        if (code == 0 && word == "SECTION") {
          if (drawing.firstSection_ == std::string::npos) drawing.firstSection_ = offset;
          where = Where::SectionName;
        } else if (code == 0 && word == "EOF") {
          // A header is put in before the first section, or before EOF.
          if (drawing.firstSection_ == std::string::npos) drawing.firstSection_ = offset;
          // Stops the loop, so pairs after EOF are not checked, though their bytes stay in the
          // text.
          ended = true;
        } else if (code != 999) {
          // Code 999 marks a comment in DXF and is passed over between sections; other pairs have
          // no place there.
          problem = "the DXF text is damaged at line " + std::to_string(reader.CodeLineNumber()) +
                    ": \"" + std::string(word.substr(0, 20)) + "\" where a section should begin";
          return std::nullopt;
        }
        break;
      case Where::SectionName:
        if (code != 2) {
          problem = "the DXF text is damaged at line " + std::to_string(reader.CodeLineNumber()) +
                    ": a section without a name";
          return std::nullopt;
        }
        section = word;
        where = Where::InSection;
        if (section == "HEADER") drawing.hasHeader_ = true;
        break;
      case Where::InSection:
        if (code == 0 && word == "ENDSEC") {
          if (section == "HEADER") {
            // The last variable has no successor to end it, so it ends where ENDSEC begins. The
            // same offset becomes headerEnd_, the place for new variables.
            if (variable) variable->end = offset;
            drawing.headerEnd_ = offset;
          }
          variable = nullptr;
          where = Where::Between;
        } else if (code == 0 && (word == "SECTION" || word == "EOF")) {
          problem = "the DXF text is damaged: its " + section + " section does not end";
          return std::nullopt;
        } else if (section == "HEADER" && code == 9) {
          if (variable) variable->end = offset;
          // The end is provisional until the next variable or ENDSEC sets it. A variable at 40
          // followed by one at 80 covers bytes 40 up to 80.
          drawing.variables_.push_back(Variable{std::string(word), offset, offset, {}});
          variable = &drawing.variables_.back();
        } else if (variable) {
          variable->values.emplace_back(code, value);
        }
        break;
    }
  }
  // Comes before the check for a missing EOF, because damage also leaves the loop without ended
  // set and would be reported as a text cut short.
  if (damaged) {
    problem = "the DXF text is damaged at line " + std::to_string(reader.CodeLineNumber()) +
              ": a group code that is not a number, or a code without its value";
    return std::nullopt;
  }
  if (!ended) {
    problem = where == Where::Between ? "the DXF text is cut short: it does not end with EOF"
                                      : "the DXF text is cut short: its " + section + " section does not end";
    return std::nullopt;
  }
  return drawing;
}

// The first variable of that name decides, even if a later one has a usable point. Both code 10
// (x) and code 20 (y) must hold a number; other codes are ignored.
std::optional<DxfPoint> DxfDrawing::HeaderPoint(std::string_view name) const {
  for (const Variable& variable : variables_) {
    if (variable.name != name) continue;
    DxfPoint point;
    bool x = false;
    bool y = false;
    for (const auto& [code, value] : variable.values) {
      if (code == 10) x = ParseDouble(value, point.x);
      if (code == 20) y = ParseDouble(value, point.y);
    }
    if (x && y) return point;
    return std::nullopt;
  }
  return std::nullopt;
}

std::string DxfDrawing::WithHeaderVariables(const std::vector<HeaderVariable>& variables) const {
  std::string added;
  for (const HeaderVariable& variable : variables) {
    added += CodeLine(9, lineEnd_) + variable.name + lineEnd_;
    for (const auto& [code, value] : variable.values) added += CodeLine(code, lineEnd_) + value + lineEnd_;
  }
  std::string out;
  out.reserve(bytes_.size() + added.size() + 64);
  // Without a header a whole new section is built. The offset is set by then, since Parse succeeds
  // only after EOF, and comments before the first section stay in front.
  if (!hasHeader_) {
    out.append(bytes_, 0, firstSection_);
    out += CodeLine(0, lineEnd_) + "SECTION" + lineEnd_ + CodeLine(2, lineEnd_) + "HEADER" + lineEnd_ + added +
           CodeLine(0, lineEnd_) + "ENDSEC" + lineEnd_;
    out.append(bytes_, firstSection_, std::string::npos);
    return out;
  }
  std::size_t copied = 0;
  // Variables are in text order, so the copying moves forward only. With one replaced at 40 to 80
  // and the header's end at 200, it copies 0 to 40, then 80 to 200, then the new variables, then
  // the rest from 200.
  for (const Variable& own : variables_) {
    bool replaced = false;
    for (const HeaderVariable& variable : variables) replaced = replaced || variable.name == own.name;
    if (!replaced) continue;
    out.append(bytes_, copied, own.begin - copied);
    copied = own.end;
  }
  out.append(bytes_, copied, headerEnd_ - copied);
  out += added;
  out.append(bytes_, headerEnd_, std::string::npos);
  return out;
}

std::string DxfNumber(double value) {
  char text[64];
  // Negative zero compares equal to 0 and is written without its sign. 25.4 becomes
  // "25.400000000000".
  std::snprintf(text, sizeof text, "%.12f", value == 0 ? 0.0 : value);
  return text;
}

}  // namespace outside
