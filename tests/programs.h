// Test support: running the built executables (build/bin) with an environment of
// our choosing, and reading back what they wrote.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/file_descriptor.h"
#include "platform/host/program_runner.h"

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs build/bin/NAME with these arguments in workingDirectory; environment
// entries NAME=value are put over ours. Output goes through files in scratch.
inline ProgramResult RunBinary(const std::string& name, const std::vector<std::string>& arguments,
                               const std::filesystem::path& workingDirectory,
                               const std::vector<std::string>& environment, const std::filesystem::path& scratch,
                               const std::string& input = "") {
  std::filesystem::create_directories(scratch);
  WriteHostFile(scratch / (name + ".in"), input);
  const platform::FileDescriptor in(::open((scratch / (name + ".in")).c_str(), O_RDONLY | O_CLOEXEC));
  const auto outPath = scratch / (name + ".out");
  const auto errPath = scratch / (name + ".err");
  const platform::FileDescriptor out(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  const platform::FileDescriptor err(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  platform::ProgramRun run;
  run.program = std::string(TAMLIN_BIN_DIR) + "/" + name;
  run.arguments = arguments;
  run.workingDirectory = workingDirectory.string();
  run.environment = platform::EnvironmentWith(environment);
  run.inputFd = in.Get();
  run.outputFd = out.Get();
  run.errorFd = err.Get();
  std::string whyNot;
  const auto status = platform::RunProgram(run, whyNot);
  ProgramResult result;
  result.status = status.value_or(-1);
  result.out = ReadHostFile(outPath);
  result.err = status ? ReadHostFile(errPath) : whyNot;
  return result;
}

// Drive C: in a temporary folder with the program directory C:\TAMLIN and
// C:\DWG, LPT1 a file beside it and the run reports in a folder beside it:
// the environment a batch's programs get.
struct StandInDrives {
  std::filesystem::path root;
  std::filesystem::path c;
  std::filesystem::path program;
  std::filesystem::path lpt1;
  std::filesystem::path reports;

  explicit StandInDrives(const std::string& name)
      : root(std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()))),
        c(root / "c"),
        program(c / "TAMLIN"),
        lpt1(root / "lpt1.prn"),
        reports(root / "state" / "tamlin") {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(c / "DWG");
  }
  ~StandInDrives() { std::filesystem::remove_all(root); }

  std::vector<std::string> Environment() const {
    return {"TAMLIN_DRIVE_C=" + c.string(), "TAMLIN_PROGRAM_DIR=C:\\TAMLIN", "TAMLIN_LPT1=" + lpt1.string(),
            "TAMLIN_CURRENT_DRIVE=C", "TAMLIN_CURRENT_DIRS=C:\\TAMLIN", "XDG_STATE_HOME=" + (root / "state").string()};
  }
  ProgramResult Run(const std::string& name, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& moreEnvironment = {}, const std::string& input = "") const {
    // A setting given here takes the place of the drives' own of that name.
    std::vector<std::string> environment;
    for (const std::string& entry : Environment()) {
      const std::string name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const std::string& more : moreEnvironment) replaced = replaced || more.rfind(name, 0) == 0;
      if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), moreEnvironment.begin(), moreEnvironment.end());
    return RunBinary(name, arguments, program, environment, root / "scratch", input);
  }
};
