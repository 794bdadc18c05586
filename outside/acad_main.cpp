// A stand-in for AutoCAD, for the tests and the demo: it does exactly what the
// batch file relies on and no more. "acad Reconfig NAME" checks the answers of
// NAME.scr and keeps the plotter settings it configures; "acad DRAWING SCRIPT"
// checks the plot script's answers and writes the plot file DRAWING.prp beside
// the drawing, a short text record of what a real plot would have used.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drives/dos_names.h"
#include "platform/drives/drive_map.h"
#include "platform/host/program_runner.h"
#include "platform/host/help_text.h"
#include "platform/program_options.h"
#include "platform/settings_help.h"
#include "prompt/dos_view.h"

namespace {

namespace fs = std::filesystem;

// The plotter configuration the stand-in keeps between runs, in its working
// directory, as AutoCAD keeps its own beside it. The user script puts the
// default configuration back, which removes the file.
constexpr const char* kStateFile = "ACADPLOT.INI";

int Fail(const std::string& message) {
  std::cerr << "ACAD: " << message << "\n";
  return 2;
}

bool Number(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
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

// "X,Y" with two numbers.
bool Point(std::string_view text) {
  const std::size_t comma = text.find(',');
  return comma != std::string_view::npos && Number(text.substr(0, comma)) && Number(text.substr(comma + 1));
}

// The answers of a script: its CR LF lines. The last line must be ended too.
bool ScriptAnswers(const std::string& bytes, std::vector<std::string>& lines, std::string& problem) {
  if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) {
    problem = "the script does not end with a line end";
    return false;
  }
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return true;
}

// Each answer: a fixed text, or "#" for a number.
bool CheckAnswers(const std::vector<std::string>& lines, const std::vector<std::string>& expected,
                  std::string& problem) {
  if (lines.size() != expected.size()) {
    problem = "the script holds " + std::to_string(lines.size()) + " answers, not " + std::to_string(expected.size());
    return false;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool ok = expected[i] == "#" ? Number(lines[i]) : lines[i] == expected[i];
    if (!ok) {
      problem = "answer " + std::to_string(i + 1) + " is \"" + lines[i] + "\", expected " +
                (expected[i] == "#" ? std::string("a number") : "\"" + expected[i] + "\"");
      return false;
    }
  }
  return true;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// NAME.scr in the working directory, found without regard to case.
bool ReadScript(const std::string& name, std::string& bytes, std::string& problem) {
  const auto path = prompt::DosView::FileInHostDirectory(".", name + ".scr");
  if (!path) {
    problem = "script " + name + ".scr not found";
    return false;
  }
  bytes = ReadWhole(*path);
  return true;
}

int Reconfigure(const std::string& name) {
  std::string bytes;
  std::string problem;
  std::vector<std::string> lines;
  if (!ReadScript(name, bytes, problem) || !ScriptAnswers(bytes, lines, problem)) return Fail(problem);
  if (lines == std::vector<std::string>{"0"}) {
    // The user's script: leave the configuration menu, back to the configuration without our plotter.
    std::error_code ignored;
    fs::remove(kStateFile, ignored);
    std::cout << "ACAD: configuration restored\n";
    return 0;
  }
  const std::vector<std::string> expected{"5", "",  "6", "Y", "2",   "N",   "#", "#", "#",   "#", "0",
                                          "N", "N", "I", "0,0", "MAX", "Y", "N", "1=1", "0", "Y", "0"};
  if (!CheckAnswers(lines, expected, problem)) return Fail(name + ".scr: " + problem);
  std::ofstream state(kStateFile, std::ios::binary | std::ios::trunc);
  state << "width=" << lines[6] << "\nhorizontal=" << lines[7] << "\nlength=" << lines[8] << "\nvertical=" << lines[9]
        << "\n";
  if (!state.flush()) return Fail(std::string("cannot write ") + kStateFile);
  std::cout << "ACAD: plotter configured, paper width " << lines[6] << ", density " << lines[7] << " x " << lines[9]
            << "\n";
  return 0;
}

std::string StateValue(const std::string& state, const std::string& key) {
  std::istringstream in(state);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

int Plot(const std::string& drawing, const std::string& scriptName) {
  std::string bytes;
  std::string problem;
  std::vector<std::string> lines;
  if (!ReadScript(scriptName, bytes, problem) || !ScriptAnswers(bytes, lines, problem)) return Fail(problem);
  if (lines.size() != 13) return Fail(scriptName + ".scr holds " + std::to_string(lines.size()) + " answers, not 13");
  // Answer 3 is the area; a window carries its two corners after embedded CRs.
  std::string area = lines[2];
  std::string lowerLeft;
  std::string upperRight;
  const bool window = !area.empty() && area[0] == 'W';
  if (window) {
    const std::size_t first = area.find('\r');
    const std::size_t second = first == std::string::npos ? first : area.find('\r', first + 1);
    if (area.substr(0, first) != "W" || second == std::string::npos) return Fail("answer 3 holds no window corners");
    lowerLeft = area.substr(first + 1, second - first - 1);
    upperRight = area.substr(second + 1);
    if (!Point(lowerLeft) || !Point(upperRight)) return Fail("answer 3 holds no window corners");
    area = "W";
  } else if (area != "E" && area != "L" && !area.empty()) {
    return Fail("answer 3 is \"" + area + "\", not an area");
  }
  std::vector<std::string> checked = lines;
  checked[2] = "-";
  checked[9] = window ? (lines[9].rfind("1=", 0) == 0 && Number(lines[9].substr(2)) ? "-" : lines[9])
                      : (lines[9] == "F" ? "-" : lines[9]);
  if (!CheckAnswers(checked, {"4", "", "-", "Y", "I", "0,0", "MAX", "Y", "N", "-", "", "", "0"}, problem))
    return Fail(scriptName + ".scr: " + problem);

  const std::string state = ReadWhole(kStateFile);
  if (state.empty()) return Fail("no plotter configured: run ACAD Reconfig first");

  auto drives = platform::DriveMap::FromEnvironment();
  prompt::DosView dos(drives);
  const auto dwg = dos.ExistingFile(drawing + ".dwg");
  if (!dwg) return Fail("drawing " + drawing + ".dwg not found");

  std::string record = "AutoCAD stand-in plot record\r\n";
  record += "drawing: " + drawing + ".dwg\r\n";
  record += "area: " + std::string(window ? "window" : area == "E" ? "extents" : area == "L" ? "limits" : "display") +
            "\r\n";
  if (window) record += "window: " + lowerLeft + " to " + upperRight + "\r\n";
  record += "scale: " + std::string(window ? lines[9] : "fit") + "\r\n";
  record += "paper width: " + StateValue(state, "width") + "\r\n";
  record += "density: " + StateValue(state, "horizontal") + " x " + StateValue(state, "vertical") + "\r\n";
  if (!dos.WriteFile(drawing + ".prp", record)) return Fail("cannot write " + drawing + ".prp");
  std::cout << "ACAD: plotted " << drawing << ".dwg into " << drawing << ".prp\n";
  return 0;
}

std::string Help() {
  return "Usage: acad Reconfig NAME\n"
         "       acad DRAWING SCRIPT\n"
         "       acad --help | --version\n"
         "\n"
         "A stand-in for AutoCAD that the batch files of Tamlin can run.\n"
         "\n" +
         platform::HelpEntry("Reconfig NAME", "check the answers of NAME.scr (working directory) and keep the "
                                              "plotter settings it configures; the user script (the single "
                                              "answer 0) puts the default configuration back") +
         platform::HelpEntry("DRAWING SCRIPT", "check the plot script SCRIPT.scr and write the plot file "
                                               "DRAWING.prp beside DRAWING.dwg (DOS paths)") +
         platform::HelpEntry("-h, --help", "this help") +
         platform::HelpEntry("--version", "the version and its date") +
         "\n"
         "It plots nothing: the plot file is a short text record of the drawing, the\n"
         "area, the window, the scale and the configured paper width and density. It\n"
         "exits with status 2 and a message when a script or a drawing is not what the\n"
         "batch needs.\n"
         "\n" +
         platform::SettingsHelp();
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = platform::TakeCommonOptions(argc, argv, {.program = "acad", .help = Help})) return *status;
  platform::TakeFileSizeLimitAsFullDisk();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 2) {
    std::cerr << "acad: takes two arguments, Reconfig NAME or DRAWING SCRIPT (acad --help says more)\n";
    return 2;
  }
  if (platform::RefuseUnusableSetting()) return 2;
  std::string first = args[0];
  for (char& c : first) c = platform::DosUpper(c);
  if (first == "RECONFIG") return Reconfigure(args[1]);
  return Plot(args[0], args[1]);
}
