// A print queue as a page printer's destination, reached through libcups
// (IPP, never a spawned lp): each page goes as a PDF job with the page's own
// size as its medium and no scaling, so that a roll or wide-format printer
// plots it 1:1, and the job is followed to its end. A job that is stopped,
// cancelled or aborted, or a queue that does not answer within the time
// limit, is a failed page with what the printer said.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/page_printer.h"

struct _http_s;  // libcups's connection, http_t

namespace platform {

// Seconds a printer may go without progress before a print fails
// (TAMLIN_PRINTER_TIMEOUT, 1 to 86400, default 60): the printer port's writes
// give up when the printer took no byte for so long, and a page printer waits
// so long for its print server, for an answer and for a job to get on.
int PrinterTimeLimitSeconds();
std::string PrinterTimeLimitProblem(std::string_view value);

class CupsQueue final : public PageDestination {
 public:
  // "cups:QUEUE", on the server the CUPS client settings name (CUPS_SERVER,
  // client.conf), or "ipp://HOST[:PORT]/printers/QUEUE"; none for anything
  // else, with SettingProblem saying why.
  static std::unique_ptr<CupsQueue> FromSetting(std::string_view setting);
  static std::string SettingProblem(std::string_view setting);

  void SetTimeLimit(int seconds) { timeLimitSeconds_ = seconds; }

  // The queue as it stands: there, not stopped and accepting jobs.
  std::string Problem() override;
  // The page as a job, waited for until it is done: "QUEUE-JOB" as lpstat
  // names it.
  std::optional<std::string> Take(const PdfPage& page, std::string& whyNot) override;
  std::string Describe() const override;
  // The queue's address, whatever the setting's form.
  const std::string& Uri() const { return uri_; }

 private:
  CupsQueue() = default;
  bool Connect(::_http_s*& http, std::string& whyNot) const;
  std::optional<int> SubmitJob(::_http_s* http, const PdfPage& page, std::string& whyNot) const;
  bool AwaitJob(::_http_s* http, int job, std::string& whyNot) const;
  void CancelJob(::_http_s* http, int job) const;
  std::string ServerName() const;

  std::string host_;      // a host name, or the path of the server's socket
  int port_ = 631;
  std::string resource_;  // /printers/QUEUE
  std::string queue_;
  std::string uri_;       // ipp://HOST:PORT/printers/QUEUE
  bool namedByClient_ = false;  // cups:QUEUE
  int timeLimitSeconds_ = 60;
};

}  // namespace platform
