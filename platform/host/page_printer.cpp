#include "platform/host/page_printer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

constexpr const char* kPagePrefix = "page-";
constexpr const char* kPageSuffix = ".pdf";
constexpr int kPageDigits = 6;

// The number of a page file's name, or 0 for any other name.
long PageNumber(std::string_view name) {
  const std::string_view prefix = kPagePrefix;
  const std::string_view suffix = kPageSuffix;
  if (name.size() < prefix.size() + kPageDigits + suffix.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - suffix.size()) != suffix)
    return 0;
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  long number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9' || number > 100000000) return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

long LastPageNumber(const std::string& folder) {
  long last = 0;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) last = std::max(last, PageNumber(entry->d_name));
    ::closedir(dir);
  }
  return last;
}

std::string PageName(long number) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%0*ld%s", kPagePrefix, kPageDigits, number, kPageSuffix);
  return name;
}

}  // namespace

std::string PdfFolder::Problem() {
  struct stat st {};
  if (::stat(folder_.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return folder_ + " is not a folder";
    if (::access(folder_.c_str(), W_OK | X_OK) != 0) return "the folder " + folder_ + " cannot be written to";
    return {};
  }
  // A folder that is not there yet is made with the first page.
  const std::string parent = std::filesystem::path(folder_).parent_path().string();
  if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return parent + " is not a folder";
  if (::access(parent.c_str(), W_OK | X_OK) != 0) return "the folder " + folder_ + " cannot be made";
  return {};
}

std::optional<std::string> PdfFolder::Take(const PdfPage& page, std::string& whyNot) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  // Written whole under a name no reader takes for a page, then given its
  // name: a page file is never seen half written.
  const std::string part = folder_ + "/.page-" + std::to_string(::getpid()) + ".part";
  {
    FileDescriptor file(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!file.IsOpen() || !WriteAll(file.Get(), page.bytes) || ::fsync(file.Get()) != 0 || !file.Close()) {
      whyNot = "cannot write a page into " + folder_ + ": " + std::strerror(errno);
      ::unlink(part.c_str());
      return std::nullopt;
    }
  }
  for (long number = LastPageNumber(folder_) + 1;; ++number) {
    const std::string name = folder_ + "/" + PageName(number);
    // A name taken in the meantime is never written over.
    if (::link(part.c_str(), name.c_str()) == 0) {
      ::unlink(part.c_str());
      return name;
    }
    if (errno != EEXIST) {
      whyNot = "cannot name a page in " + folder_ + ": " + std::strerror(errno);
      ::unlink(part.c_str());
      return std::nullopt;
    }
  }
}

PagePrinter::PagePrinter(std::string key, std::string spoolDirectory, std::unique_ptr<PageDestination> destination)
    : key_(std::move(key)), spoolDirectory_(std::move(spoolDirectory)), destination_(std::move(destination)) {}

bool PagePrinter::Fail(std::string why) {
  failed_ = true;
  problem_ = std::move(why);
  return false;
}

bool PagePrinter::Hold(bool& pagesEnded) {
  pagesEnded = false;
  if (spool_) return true;
  std::string whyNot;
  auto taken = PageSpool::Take(spoolDirectory_, key_, whyNot);
  if (!taken) return Fail(whyNot);
  spool_ = std::move(*taken);
  auto content = spool_->Read();
  if (!content) return Fail("cannot read the printer's spool");
  scanner_ = EscpInterpreter(false);
  scanner_.Read(*content, [&](std::size_t) { pagesEnded = true; });
  if (scanner_.InCode()) {
    // A program that stopped half way through a code left it cut: it goes,
    // so that what comes next is never taken for the rest of it.
    content->resize(static_cast<std::size_t>(scanner_.CodeBegan()));
    if (!spool_->Replace(*content)) return Fail("cannot write the printer's spool: " + std::string(std::strerror(errno)));
    scanner_ = EscpInterpreter(false);
    scanner_.Read(*content, [&](std::size_t) { pagesEnded = true; });
  }
  return true;
}

bool PagePrinter::Begin() {
  if (spool_) return true;
  if (std::string why = destination_->Problem(); !why.empty()) return Fail(why);
  bool pagesEnded = false;
  if (!Hold(pagesEnded)) return false;
  // Pages a program left ended but not printed (it was stopped) go first.
  return !pagesEnded || PrintSpooledPages();
}

bool PagePrinter::Write(std::string_view bytes) {
  if (failed_ || !Begin()) return false;
  bool ended = false;
  scanner_.Read(bytes, [&](std::size_t) { ended = true; });
  if (!spool_->Append(bytes))
    return Fail("the printer's spool cannot take the page: " + std::string(std::strerror(errno)));
  return !ended || PrintSpooledPages();
}

bool PagePrinter::PrintSpooledPages() {
  const auto content = spool_->Read();
  if (!content) return Fail("cannot read the printer's spool");
  EscpInterpreter builder;
  std::size_t lastEnd = 0;
  std::string settings;
  std::string why;
  builder.Read(*content, [&](std::size_t end) {
    lastEnd = end;
    settings = builder.Settings();
    const PrintedPage& page = builder.Page();
    // A form feed on a page with nothing on it makes no page.
    if (!page.marked || !why.empty()) return;
    const auto pdf = RenderPage(page, why);
    if (!pdf) return;
    const auto name = destination_->Take(*pdf, why);
    if (name) spool_->NotePage(*name);
  });
  // The pages that ended are done with, gone out or not; the rest stays.
  if (!spool_->Replace(settings + content->substr(lastEnd)))
    return Fail("cannot write the printer's spool: " + std::string(std::strerror(errno)));
  return why.empty() || Fail(why);
}

bool PagePrinter::Close() {
  const bool ok = !failed_;
  spool_.reset();
  failed_ = false;
  return ok;
}

bool PagePrinter::FinishPage() {
  // Read afresh, so that a code cut short here is not what the form feed ends.
  Close();
  bool pagesEnded = false;
  if (!Hold(pagesEnded)) return false;
  if (!pagesEnded && !scanner_.Page().marked) return true;  // nothing to finish
  if (std::string why = destination_->Problem(); !why.empty()) return Fail(why);
  if (pagesEnded && !PrintSpooledPages()) return false;
  return !scanner_.Page().marked || Write(std::string(1, escp::kFormFeed));
}

bool PagePrinter::DropPage() {
  Close();
  bool pagesEnded = false;
  const bool dropped = Hold(pagesEnded) && spool_->Replace(scanner_.Settings());
  Close();
  return dropped;
}

bool PagePrinter::ClearJournal() {
  std::string whyNot;
  auto spool = spool_ ? std::nullopt : PageSpool::Take(spoolDirectory_, key_, whyNot);
  PageSpool* held = spool_ ? &*spool_ : spool ? &*spool : nullptr;
  return held && held->ClearJournal();
}

std::vector<std::string> PagePrinter::PagesInJournal() {
  std::string whyNot;
  auto spool = spool_ ? std::nullopt : PageSpool::Take(spoolDirectory_, key_, whyNot);
  PageSpool* held = spool_ ? &*spool_ : spool ? &*spool : nullptr;
  return held ? held->Pages() : std::vector<std::string>{};
}

}  // namespace platform
