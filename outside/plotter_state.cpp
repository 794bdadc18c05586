/*
 * Keeps the plotter settings as KEY=VALUE lines in one small file, written whole on saving and
 * searched by key on loading.
 */
#include "outside/plotter_state.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/host_file.h"

namespace outside {

namespace {

// The first line that starts with the key and "=" wins. A missing key gives the same empty text as
// an empty value.
std::string Value(const std::string& state, const std::string& key) {
  std::istringstream in(state);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

}  // namespace

bool SavePlotterSettings(const PlotterSettings& settings) {
  std::ofstream state(kPlotterStateFile, std::ios::binary | std::ios::trunc);
  state << "width=" << settings.width << "\nhorizontal=" << settings.horizontal << "\nlength=" << settings.length
        << "\nvertical=" << settings.vertical << "\n";
  // The flush brings a late write error out before the result is taken; a file that could not be
  // opened also ends as false.
  return static_cast<bool>(state.flush());
}

std::optional<PlotterSettings> LoadPlotterSettings() {
  const std::string state = platform::ReadWholeFile(kPlotterStateFile).value_or("");
  if (state.empty()) return std::nullopt;
  // The values are given by position, so their order must follow the members of PlotterSettings.
  return PlotterSettings{Value(state, "width"), Value(state, "horizontal"), Value(state, "length"),
                         Value(state, "vertical")};
}

// The error code form keeps a file that is already gone from throwing.
void ForgetPlotterSettings() {
  std::error_code ignored;
  std::filesystem::remove(kPlotterStateFile, ignored);
}

}  // namespace outside
