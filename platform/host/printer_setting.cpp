#include "platform/host/printer_setting.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/host/program_runner.h"

namespace platform {

PrinterSetting PrinterSetting::Parse(std::string text) {
  PrinterSetting setting;
  setting.text = std::move(text);
  std::string_view value = setting.text;
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (!value.empty() && value.front() == '|') {
    setting.kind = Kind::Command;
    setting.words = SplitOnBlanks(value.substr(1));
    return setting;
  }
  // Made absolute once: the programs a batch starts work in other
  // directories, and what is told to the user is the file really written.
  std::error_code error;
  const auto absolute = std::filesystem::absolute(std::string(value), error);
  setting.path = error ? std::string(value) : absolute.string();
  struct stat st {};
  // Under /dev a path is a device even while it is missing (a printer not
  // plugged in), so that no file is ever made there.
  const bool underDev = setting.path.rfind("/dev/", 0) == 0;
  const bool device = underDev || (stat(setting.path.c_str(), &st) == 0 && S_ISCHR(st.st_mode));
  setting.kind = device ? Kind::Device : Kind::File;
  return setting;
}

std::string PrinterSetting::Problem() const {
  if (kind == Kind::Command) return words.empty() ? "no command after |" : "";
  if (kind == Kind::Device) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? path + " is a directory" : "";
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty() && (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    return parent.string() + " is not a directory";
  return {};
}

}  // namespace platform
