// Times the listing of a folder of 10 000 drawings read afresh from the host
// (a search of *.* with nothing kept), with 8.3 names against the same count
// of long names, whose aliases the listing makes: numbered sheets ("Sheet
// 01234.dwg", aliases that read as the name, SHE01234.DWG), long names with
// bases of their own ("A-1234 Floor Plan.dwg", hashed aliases), and long names
// that all share one base ("Project2041_GA sheet 1234 plan.dwg"), where most
// first aliases collide and the collisions are settled, the oldest file of
// each keeping the alias. Goal: the listings of numbered sheets and of long
// names with bases of their own each at most 1.5 times as long as the 8.3
// one; the shared base is shown with what its contests cost. Medians of 51
// runs, the listings taking turns.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/tree_generator.h"
#include "platform/drives/drive_map.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDrawings = 10000;
constexpr int kRuns = 51;

bool MakeFolder(const fs::path& folder, const std::function<std::string(int)>& name) {
  if (!fs::create_directories(folder)) return false;
  for (int i = 0; i < kDrawings; ++i)
    if (!tree_generator::MakeFile((folder / name(i)).string())) return false;
  return true;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("tamlin-alias-bench-" + std::to_string(::getpid()));
  static const char* const kDisciplines[] = {"A", "S", "M", "E", "P"};
  static const char* const kTitles[] = {"Floor Plan", "Foundation Detail", "Section", "Elevation", "Roof Plan"};
  const bool made =
      MakeFolder(root / "SHORT", [](int i) { return "DWG" + std::to_string(100000 + i).substr(1) + ".DWG"; }) &&
      MakeFolder(root / "Numbered sheets",
                 [](int i) { return "Sheet " + std::to_string(100000 + i).substr(1) + ".dwg"; }) &&
      MakeFolder(root / "Sheets with titles",
                 [](int i) {
                   return std::string(kDisciplines[i % 5]) + "-" + std::to_string(1000 + i / 5) + " " +
                          kTitles[(i / 5) % 5] + ".dwg";
                 }) &&
      MakeFolder(root / "One project",
                 [](int i) { return "Project2041_GA sheet " + std::to_string(i) + " plan.dwg"; });
  if (!made) {
    std::printf("cannot make the folders under %s\n", root.c_str());
    fs::remove_all(root);
    return 1;
  }
  platform::DriveMap drives;
  drives.MapDrive('C', root.string());
  drives.SetCurrentDrive('C');

  const auto numberedFolder = drives.DosPathOfHost((root / "Numbered sheets").string());
  const auto titledFolder = drives.DosPathOfHost((root / "Sheets with titles").string());
  const auto sharedFolder = drives.DosPathOfHost((root / "One project").string());
  constexpr int kListings = 4;
  const std::string specs[kListings] = {"C:\\SHORT\\*.*", numberedFolder.value_or("C:\\NONE") + "\\*.*",
                                        titledFolder.value_or("C:\\NONE") + "\\*.*",
                                        sharedFolder.value_or("C:\\NONE") + "\\*.*"};
  // The listings take turns, so a busy moment of the machine falls on all of
  // them alike.
  std::vector<double> times[kListings];
  std::size_t counts[kListings] = {};
  for (int run = 0; run < kRuns; ++run) {
    for (int k = 0; k < kListings; ++k) {
      drives.Forget();
      const auto start = Clock::now();
      const auto search = drives.Find(specs[k], 0);
      times[k].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      counts[k] = search ? search->Count() : 0;
    }
  }
  const double shortMs = Median(times[0]), numberedMs = Median(times[1]), titledMs = Median(times[2]),
               sharedMs = Median(times[3]);
  const std::size_t shortCount = counts[0], numberedCount = counts[1], titledCount = counts[2],
                    sharedCount = counts[3];
  fs::remove_all(root);

  std::printf("listing of %d drawings, median of %d runs:\n", kDrawings, kRuns);
  std::printf("  8.3 names                      %7.2f ms (%zu entries)\n", shortMs, shortCount);
  std::printf("  numbered sheets, readable      %7.2f ms (%zu entries), %.2f times the 8.3 listing\n", numberedMs,
              numberedCount, numberedMs / shortMs);
  std::printf("  long names, bases of their own %7.2f ms (%zu entries), %.2f times the 8.3 listing\n", titledMs,
              titledCount, titledMs / shortMs);
  std::printf("  long names, one shared base    %7.2f ms (%zu entries), %.2f times the 8.3 listing\n", sharedMs,
              sharedCount, sharedMs / shortMs);
  // The goal is for a folder of drawings named as people name them. Where
  // nearly every name shares its first five characters, nearly every alias is
  // contested, and the oldest file of each contest is found by one birth-time
  // look-up per contested name: that folder is shown for what it costs.
  const bool met = titledCount == kDrawings && sharedCount == kDrawings && shortCount == kDrawings &&
                   numberedCount == kDrawings && titledMs <= 1.5 * shortMs && numberedMs <= 1.5 * shortMs;
  std::printf("goal (numbered and titled long names each at most 1.5 times the 8.3 listing, every drawing "
              "listed): %s\n",
              met ? "met" : "NOT met");
  std::printf("one shared base: %.1f us a drawing more than the 8.3 listing, for the birth-time look-ups\n"
              "of the contested aliases\n",
              (sharedMs - shortMs) * 1000.0 / kDrawings);
  return 0;
}
