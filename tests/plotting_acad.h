// Test support: batches that plot on a machine without a CAD renderer. A
// program "acad" in a folder of the test, named first in TAMLIN_PATH, runs
// the acad of build/bin for everything it checks (the scripts' answers, the
// drawing) and then makes the plot file it leaves a test plot of the paper
// the reconfiguration set: 21 x 13.59 inches for the 14-inch paper, 10.25 x
// 7.99 for the 8.5-inch one (small PDFs, that fit under a small file-size
// limit). EpPrints gives the bytes EP prints for them.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/pdf_tools.h"
#include "tests/programs.h"
#include "tests/tmux_session.h"

inline void InstallPlottingAcad(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  MakeSmallTestPlot(folder / "WIDE.PDF", TestPlot{21, 13.59});
  MakeSmallTestPlot(folder / "NARROW.PDF", TestPlot{10.25, 7.99});
  const std::string bin = ShellQuote(TAMLIN_BIN_DIR);
  WriteHostFile(folder / "acad",
                "#!/bin/sh\n"
                "# The stand-in checks the answers and keeps the plotter's paper in ACADPLOT.INI.\n" +
                    bin + "/acad \"$@\" || exit $?\n"
                          "case \"$1\" in [Rr][Ee][Cc][Oo][Nn][Ff][Ii][Gg]) exit 0 ;; esac\n"
                          "plot=$(" + bin + "/tamcmd --host-path \"$1.prp\") || exit 2\n"
                          "case \"$(grep '^width=' ACADPLOT.INI)\" in *7.99*) paper=NARROW ;; *) paper=WIDE ;; esac\n"
                          "exec cp " + ShellQuote(folder.string()) + "/$paper.PDF \"$plot\"\n");
  fs::permissions(folder / "acad", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// What EP prints for the test plot of that paper ("WIDE", "NARROW") with
// these switches ("-w", "-d2").
inline std::string EpPrints(const std::filesystem::path& folder, const std::string& paper,
                            const std::vector<std::string>& switches) {
  const auto out = folder / (paper + ".prn");
  std::filesystem::remove(out);
  std::vector<std::string> arguments = {"-fC:\\" + paper + ".PDF", "-p"};
  arguments.insert(arguments.end(), switches.begin(), switches.end());
  const auto result = RunBinary("ep", arguments, folder,
                                {"TAMLIN_DRIVE_C=" + folder.string(), "TAMLIN_PROGRAM_DIR=C:\\",
                                 "TAMLIN_CURRENT_DRIVE=C", "TAMLIN_CURRENT_DIRS=C:\\", "TAMLIN_LPT1=" + out.string()},
                                folder / "scratch");
  EXPECT_EQ(result.status, 0) << result.err;
  return ReadHostFile(out);
}

// The folder of such an acad, in a temporary folder of its own, removed
// when it goes.
struct PlottingAcad {
  std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("plotting_acad_" + std::to_string(::getpid()));
  PlottingAcad() { InstallPlottingAcad(folder); }
  ~PlottingAcad() { std::filesystem::remove_all(folder); }
  std::string Prints(const std::string& paper, const std::vector<std::string>& switches) const {
    return EpPrints(folder, paper, switches);
  }
};
