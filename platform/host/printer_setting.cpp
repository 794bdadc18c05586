#include "platform/host/printer_setting.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/host/cups_queue.h"
#include "platform/host/page_printer.h"
#include "platform/host/program_runner.h"

namespace platform {

namespace {

constexpr std::string_view kPdfPrefix = "pdf:";
constexpr std::string_view kCupsPrefix = "cups:";
constexpr std::string_view kIppPrefix = "ipp://";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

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
  if (StartsWith(value, kPdfPrefix)) {
    setting.kind = Kind::PdfPages;
    const std::string folder(value.substr(kPdfPrefix.size()));
    std::error_code error;
    const auto absolute = std::filesystem::absolute(folder, error);
    setting.path = folder.empty() || error ? folder : absolute.lexically_normal().string();
    return setting;
  }
  if (StartsWith(value, kCupsPrefix) || StartsWith(value, kIppPrefix)) {
    setting.kind = Kind::PrintQueue;
    setting.path = std::string(value);
    return setting;
  }
  // Made absolute once: the programs a batch starts work in other
  // directories, and what is told to the user is the file really written.
  std::error_code error;
  const auto absolute = std::filesystem::absolute(std::string(value), error);
  setting.path = error ? std::string(value) : absolute.string();
  // What the path is decides, not where it lies. Under /dev a missing name
  // is a device not plugged in, so that no file is ever made there; /dev/shm
  // holds files like any folder.
  struct stat st {};
  if (stat(setting.path.c_str(), &st) == 0) {
    setting.kind = S_ISCHR(st.st_mode) ? Kind::Device : Kind::File;
  } else {
    const bool deviceFolder = setting.path.rfind("/dev/", 0) == 0 && setting.path.rfind("/dev/shm/", 0) != 0;
    setting.kind = deviceFolder ? Kind::Device : Kind::File;
  }
  return setting;
}

std::string PrinterSetting::Problem() const {
  if (kind == Kind::Command) return words.empty() ? "no command after |" : "";
  if (kind == Kind::PrintQueue) return CupsQueue::SettingProblem(path);
  if (kind == Kind::PdfPages) return path.empty() ? "no folder after pdf:" : PdfFolder(path).Problem();
  if (kind == Kind::Device) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? path + " is a directory" : "";
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty() && (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    return parent.string() + " is not a directory";
  return {};
}

}  // namespace platform
