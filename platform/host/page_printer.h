// A printer on LPT1 for offices whose printers take pages, not the 24-pin
// printer's bytes: it reads those bytes as that printer would and makes each
// page (everything up to a form feed) into a PDF page for a destination: a
// folder of PDF files or a print queue. The page a program begins and
// another ends (EP's plot, Tamsel's stamp under it) is kept in the printer's
// spool between them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/escp_interpreter.h"
#include "platform/host/page_renderer.h"
#include "platform/host/page_spool.h"

namespace platform {

// Where finished pages go.
class PageDestination {
 public:
  virtual ~PageDestination() = default;
  // Why pages cannot be taken now; empty when they can.
  virtual std::string Problem() = 0;
  // Takes a finished page for good: the name it goes by (a file, a job), or
  // none with whyNot.
  virtual std::optional<std::string> Take(const PdfPage& page, std::string& whyNot) = 0;
  // "the PDF pages in /home/u/PRINTED", "the print queue office".
  virtual std::string Describe() const = 0;
};

// Each page a PDF file in a folder (made when missing), named so that the
// names sort in printing order: page-000001.pdf, page-000002.pdf, ...
class PdfFolder final : public PageDestination {
 public:
  explicit PdfFolder(std::string folder) : folder_(std::move(folder)) {}
  std::string Problem() override;
  std::optional<std::string> Take(const PdfPage& page, std::string& whyNot) override;
  std::string Describe() const override { return "the PDF pages in " + folder_; }

 private:
  std::string folder_;
};

class PagePrinter {
 public:
  // key names the printer (its spool); spoolDirectory holds the spools.
  PagePrinter(std::string key, std::string spoolDirectory, std::unique_ptr<PageDestination> destination);

  // Takes bytes as the printer would; each page they end goes to the
  // destination. False when the spool did not take them or a page did not
  // go out (Problem() says why); after that every write fails until Close().
  bool Write(std::string_view bytes);
  // This program's part is done: the spool is let go for the next. False
  // when something written since the last Close() was lost.
  bool Close();
  // Ends the unfinished page as a form feed would (the end of a batch);
  // false when it did not go out.
  bool FinishPage();
  // Lets the unfinished page go unprinted (one that cannot go out must not
  // be printed with another's); false when the spool could not be written.
  bool DropPage();
  // Why the last write failed.
  const std::string& Problem() const { return problem_; }

  // Empty when the destination takes pages now, else why not.
  std::string DestinationProblem() { return destination_->Problem(); }
  std::string Describe() const { return destination_->Describe(); }

  // The journal of finished pages (for a batch's summary): cleared, read.
  bool ClearJournal();
  std::vector<std::string> PagesInJournal();

 private:
  // Takes the spool and follows it; pagesEnded: it holds ended pages.
  bool Hold(bool& pagesEnded);
  bool Begin();
  bool PrintSpooledPages();
  bool Fail(std::string why);

  std::string key_;
  std::string spoolDirectory_;
  std::unique_ptr<PageDestination> destination_;
  std::optional<PageSpool> spool_;
  EscpInterpreter scanner_{false};  // follows the spool: where its pages end
  bool failed_ = false;
  std::string problem_;
};

}  // namespace platform
