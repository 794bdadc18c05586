/*
 * Reads the .scr scripts of the working directory and turns them into plotter settings or a plot
 * request. Both readers split the file into answers first, then compare these with a fixed list,
 * where "#" stands for a number. The plot script's area and scale depend on each other, so they
 * are judged separately and masked with "-" before that comparison. A refusal travels back as a
 * problem text that the caller shows.
 */
#include "outside/acad_scripts.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/host/host_file.h"
#include "prompt/dos_view.h"

namespace outside {

namespace {

// Takes off spaces but not tabs. The result still points into the caller's text.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "X,Y" with two numbers.
bool Point(std::string_view text) {
  // Splits at the first comma, so in "1,2,3" the second part is "2,3", which is no number, and the
  // point is refused.
  const std::size_t comma = text.find(',');
  return comma != std::string_view::npos && IsScriptNumber(text.substr(0, comma)) &&
         IsScriptNumber(text.substr(comma + 1));
}

// The text must have passed Point first, since a missing comma is not noticed here.
void PointValues(std::string_view text, double& x, double& y) {
  const std::size_t comma = text.find(',');
  x = ScriptNumberValue(text.substr(0, comma));
  y = ScriptNumberValue(text.substr(comma + 1));
}

// The answers of a script: its CR LF lines. The last line must be ended too.
bool ScriptAnswers(const std::string& bytes, std::vector<std::string>& lines, std::string& problem) {
  // An empty file is refused here too. The check also guarantees that the search in the loop below
  // finds a line end each time.
  if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) {
    problem = "the script does not end with a line end";
    return false;
  }
  std::size_t start = 0;
  while (start < bytes.size()) {
    // Splits at the pair CR LF, so "5\r\n\r\n" gives "5" and an empty answer. A lone CR stays
    // inside its answer, which the window corners of a plot script need.
    const std::size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return true;
}

// Each answer: a fixed text, or "#" for a number.
bool CheckAnswers(const std::vector<std::string>& lines, const std::vector<std::string>& expected,
                  std::string& problem) {
  // The counts must agree before the loop, which uses one index for both lists.
  if (lines.size() != expected.size()) {
    problem = "the script holds " + std::to_string(lines.size()) + " answers, not " + std::to_string(expected.size());
    return false;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Fixed answers must match exactly, in case and blanks; a number may have blanks around it.
    const bool ok = expected[i] == "#" ? IsScriptNumber(lines[i]) : lines[i] == expected[i];
    if (!ok) {
      problem = "answer " + std::to_string(i + 1) + " is \"" + lines[i] + "\", expected " +
                (expected[i] == "#" ? std::string("a number") : "\"" + expected[i] + "\"");
      return false;
    }
  }
  return true;
}

// NAME.scr in the working directory, found without regard to case, as lines.
bool ReadAnswers(const std::string& name, std::vector<std::string>& lines, std::string& problem) {
  const auto path = prompt::DosView::FileInHostDirectory(".", name + ".scr");
  if (!path) {
    problem = "script " + name + ".scr not found";
    return false;
  }
  // A file that cannot be read counts as empty and so is refused for its missing line end.
  return ScriptAnswers(platform::ReadWholeFile(*path).value_or(""), lines, problem);
}

}  // namespace

// "25.4", ".5" and "5." pass; "", ".", "-1", "1e3" and "1 2" do not. The digits flag is what
// refuses a lone point.
bool IsScriptNumber(std::string_view text) {
  text = Trimmed(text);
  bool digits = false;
  bool point = false;
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

double ScriptNumberValue(std::string_view text) {
  // strtod would also take signs, exponents and words such as "inf", so the stricter check comes
  // first.
  if (!IsScriptNumber(text)) return 0;
  return std::strtod(std::string(Trimmed(text)).c_str(), nullptr);
}

Reconfiguration ReadReconfigurationScript(const std::string& name) {
  Reconfiguration result;
  std::vector<std::string> lines;
  if (!ReadAnswers(name, lines, result.problem)) return result;
  // Must come before the comparison below, which would refuse a single answer for its count.
  if (lines == std::vector<std::string>{"0"}) {
    result.userScript = true;
    return result;
  }
  const std::vector<std::string> expected{"5", "",  "6", "Y", "2",   "N",   "#", "#", "#",   "#", "0",
                                          "N", "N", "I", "0,0", "MAX", "Y", "N", "1=1", "0", "Y", "0"};
  if (!CheckAnswers(lines, expected, result.problem)) {
    result.problem = name + ".scr: " + result.problem;
    return result;
  }
  // Indexes 6 to 9 are the four "#" places of the list, in the field order of PlotterSettings:
  // width, horizontal, length, vertical.
  result.settings = PlotterSettings{lines[6], lines[7], lines[8], lines[9]};
  return result;
}

std::optional<PlotRequest> ReadPlotScript(const std::string& name, std::string& problem) {
  std::vector<std::string> lines;
  if (!ReadAnswers(name, lines, problem)) return std::nullopt;
  // The count is settled before answers 3 and 10 are picked out by index.
  if (lines.size() != 13) {
    problem = name + ".scr holds " + std::to_string(lines.size()) + " answers, not 13";
    return std::nullopt;
  }
  PlotRequest request;
  // Answer 3 is the area; a window carries its two corners after embedded CRs.
  const std::string& area = lines[2];
  const bool window = !area.empty() && area[0] == 'W';
  if (window) {
    const std::size_t first = area.find('\r');
    // Without a first CR there is no second search, because npos + 1 would wrap to 0 and start at
    // the beginning.
    const std::size_t second = first == std::string::npos ? first : area.find('\r', first + 1);
    if (area.substr(0, first) != "W" || second == std::string::npos) {
      problem = "answer 3 holds no window corners";
      return std::nullopt;
    }
    // For "W\r0,0\r10,5" the CRs are at 1 and 5, so the corners are the 3 characters from 2,
    // "0,0", and the rest, "10,5".
    request.lowerLeft = area.substr(first + 1, second - first - 1);
    request.upperRight = area.substr(second + 1);
    if (!Point(request.lowerLeft) || !Point(request.upperRight)) {
      problem = "answer 3 holds no window corners";
      return std::nullopt;
    }
    request.area = PlotRequest::Area::Window;
    PointValues(request.lowerLeft, request.left, request.bottom);
    PointValues(request.upperRight, request.right, request.top);
  } else if (area == "E" || area.empty()) {
    request.area = PlotRequest::Area::Extents;
    request.areaGiven = !area.empty();
  } else if (area == "L") {
    request.area = PlotRequest::Area::Limits;
  } else {
    problem = "answer 3 is \"" + area + "\", not an area";
    return std::nullopt;
  }
  std::vector<std::string> checked = lines;
  checked[2] = "-";
  // A fitting scale is masked: "1=" and a number for a window, "F" otherwise. One such as "2=1"
  // keeps its text, so CheckAnswers stops at answer 10 and quotes it.
  checked[9] = window ? (lines[9].rfind("1=", 0) == 0 && IsScriptNumber(lines[9].substr(2)) ? "-" : lines[9])
                      : (lines[9] == "F" ? "-" : lines[9]);
  if (!CheckAnswers(checked, {"4", "", "-", "Y", "I", "0,0", "MAX", "Y", "N", "-", "", "", "0"}, problem)) {
    problem = name + ".scr: " + problem;
    return std::nullopt;
  }
  request.scale = lines[9];
  // "1=25.4" gives 25.4 drawing units per inch; other areas keep the default of 1.
  if (window) request.unitsPerInch = ScriptNumberValue(lines[9].substr(2));
  return request;
}

}  // namespace outside
