// Test support: environment variables set and cleared for one test, every
// one it touched put back afterwards, with the working directory. The drive
// and printer settings start cleared.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Changes the process's real environment and undoes it on destruction. Set and Unset both go
// through Save first, which records a variable's value the first time it is touched; the
// destructor then writes those values back and returns to the starting directory, if that could be
// read.
class Environment {
 public:
  Environment() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) cwd_ = cwd;
    for (char letter = 'A'; letter <= 'Z'; ++letter) Unset(std::string("TAMLIN_DRIVE_") + letter);
    for (const char* name : {"TAMLIN_PROGRAM_DIR", "TAMLIN_CURRENT_DIRS", "TAMLIN_CURRENT_DRIVE", "TAMLIN_LPT1", "TAMLIN_ALIASES"})
      Unset(name);
  }
  ~Environment() {
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    if (!cwd_.empty() && chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << cwd_;
  }
  void Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
  }
  void Apply(const std::vector<std::string>& settings) {
    for (const auto& setting : settings) {
      // Splits at the first equals sign, so a value may contain more of them; nothing after it
      // sets an empty value, which differs from unset.
      const auto equals = setting.find('=');
      Set(setting.substr(0, equals), setting.substr(equals + 1));
    }
  }

 private:
  void Save(const std::string& name) {
    // A later change must not overwrite the first record, or the destructor would restore a test's
    // own value.
    for (auto& [known, value] : saved_)
      if (known == name) return;
    const char* value = getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::string cwd_;
};
