/*
 * Turns a queue setting into an IPP address and prints pages on it, one connection for each check
 * or page. A setting is checked in full before an object is built from it, so the later steps can
 * rely on the shape of the address. Printing runs in a fixed order: connect, submit the PDF, then
 * poll the job until it ends or makes no progress for the time limit. Failures come back as text,
 * through the returned string or whyNot. Every request carries a time limit whose flag is a local
 * variable of the sending method, so each method registers its own flag before it sends.
 */
#include "platform/host/cups_queue.h"

#include <cups/cups.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/host/file_descriptor.h"

namespace platform {

namespace {

constexpr std::string_view kCupsPrefix = "cups:";
constexpr std::string_view kIppPrefix = "ipp://";
constexpr std::string_view kPrintersPath = "/printers/";
constexpr int kDefaultTimeLimit = 60;
constexpr int kLongestTimeLimit = 86400;

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// CUPS names queues with up to 127 printable characters, none of them a
// blank, a slash, a backslash, a hash or a quote.
bool ValidQueueName(std::string_view name) {
  // The bytes are compared as unsigned, so only 0x21 to 0x7E can pass. As a slash is refused, a
  // path such as /printers/a/b names no queue either.
  if (name.empty() || name.size() > 127) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte < 127 && c != '/' && c != '\\' && c != '#' && c != '"' && c != '\'';
  });
}

// Once a request has waited this long, libcups is told to give up on it.
int GiveUp(http_t*, void* timedOut) {
  *static_cast<bool*>(timedOut) = true;
  // Zero ends the wait; the flag lets the caller tell a timeout from another failure.
  return 0;
}

// Joins all the values of an attribute with commas, leaving out empty ones and IPP's keyword
// "none", which stands for no reason at all. So "none" alone gives an empty text, and
// "media-empty" with "toner-low" gives "media-empty, toner-low". A missing attribute gives an
// empty text too.
std::string Text(ipp_t* ipp, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
  if (!attribute) return {};
  std::string text;
  for (int i = 0; i < ippGetCount(attribute); ++i) {
    const char* value = ippGetString(attribute, i, nullptr);
    if (!value || !*value || std::string_view(value) == "none") continue;
    if (!text.empty()) text += ", ";
    text += value;
  }
  return text;
}

// Takes the first value only; a missing attribute gives the fallback, so each caller picks one
// that suits its check.
int Number(ipp_t* ipp, const char* name, int otherwise = 0) {
  ipp_attribute_t* attribute = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
  return attribute ? ippGetInteger(attribute, 0) : otherwise;
}

// The caller owns the result until it hands it to cupsDoRequest or cupsDoIORequest, which free the
// request whatever the outcome.
ipp_t* Request(ipp_op_t operation, const std::string& uri) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  return request;
}

// What a printer or job said, after a colon; nothing when it said nothing.
std::string Said(const std::string& message) { return message.empty() ? "" : ": " + message; }
// A null pointer has to become an empty text here, as a std::string must not be built from null.
std::string Said(const char* message) { return Said(std::string(message ? message : "")); }

}  // namespace

int PrinterTimeLimitSeconds() {
  const char* value = std::getenv("TAMLIN_PRINTER_TIMEOUT");
  if (!value || !*value || !PrinterTimeLimitProblem(value).empty()) return kDefaultTimeLimit;
  // The check has already let through only digits in range, so atoi can neither fail nor overflow.
  return std::atoi(value);
}

std::string PrinterTimeLimitProblem(std::string_view value) {
  int seconds = 0;
  for (const char c : value) {
    // Looking at the sum before the next digit keeps it from overflowing: it is at most 86400
    // here, so the step below reaches 864009 at most, however long the text is.
    if (c < '0' || c > '9' || seconds > kLongestTimeLimit) return "not a whole number of seconds from 1 to 86400";
    seconds = seconds * 10 + (c - '0');
  }
  // Catches what the loop lets through: an empty text and "0" leave 0, and "86401" goes over the
  // limit only with its last digit.
  if (seconds < 1 || seconds > kLongestTimeLimit) return "not a whole number of seconds from 1 to 86400";
  return {};
}

std::string CupsQueue::SettingProblem(std::string_view setting) {
  if (setting.substr(0, kCupsPrefix.size()) == kCupsPrefix) {
    const std::string_view queue = setting.substr(kCupsPrefix.size());
    if (queue.empty()) return "no queue after cups:";
    return ValidQueueName(queue) ? "" : std::string(queue) + " is not the name of a print queue";
  }
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  const std::string uri(setting);
  // Statuses below OK are errors, among them a part too long for its buffer. The scheme must be
  // exactly "ipp", so an ipps address is refused as well.
  if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                      &port, resource, sizeof resource) < HTTP_URI_STATUS_OK ||
      std::string_view(scheme) != "ipp" || !*host)
    return uri + " is not an address ipp://HOST[:PORT]/printers/QUEUE";
  const std::string_view path = resource;
  // The prefix is compared first: on a path shorter than "/printers/" the second substr would
  // throw, and the || keeps it from being reached.
  if (path.substr(0, kPrintersPath.size()) != kPrintersPath ||
      !ValidQueueName(path.substr(kPrintersPath.size())))
    return uri + " names no queue (ipp://HOST[:PORT]/printers/QUEUE)";
  return {};
}

std::unique_ptr<CupsQueue> CupsQueue::FromSetting(std::string_view setting) {
  // Everything below depends on this check: the address is split again without looking at the
  // status, and the queue name is cut out at a fixed offset.
  if (!SettingProblem(setting).empty()) return nullptr;
  std::unique_ptr<CupsQueue> queue(new CupsQueue());
  queue->timeLimitSeconds_ = PrinterTimeLimitSeconds();
  if (setting.substr(0, kCupsPrefix.size()) == kCupsPrefix) {
    queue->namedByClient_ = true;
    queue->queue_ = std::string(setting.substr(kCupsPrefix.size()));
    // The client settings as they are now (CUPS_SERVER), not as first read.
    cupsSetServer(nullptr);
    queue->host_ = cupsServer();
    queue->port_ = ippPort();
    queue->resource_ = std::string(kPrintersPath) + queue->queue_;
    // A server on a socket is "localhost" in the addresses it is asked about.
    const bool socket = !queue->host_.empty() && queue->host_.front() == '/';
    queue->uri_ = "ipp://" + (socket ? std::string("localhost") : queue->host_) + ":" +
                  std::to_string(queue->port_) + queue->resource_;
    return queue;
  }
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  const std::string uri(setting);
  httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host, &port,
                  resource, sizeof resource);
  queue->host_ = host;
  queue->port_ = port > 0 ? port : 631;
  queue->resource_ = resource;
  queue->queue_ = queue->resource_.substr(kPrintersPath.size());
  queue->uri_ = "ipp://" + queue->host_ + ":" + std::to_string(queue->port_) + queue->resource_;
  return queue;
}

// A socket's path stands alone, as a port means nothing there.
std::string CupsQueue::ServerName() const {
  return !host_.empty() && host_.front() == '/' ? host_ : host_ + ":" + std::to_string(port_);
}

std::string CupsQueue::Describe() const {
  return "the print queue " + queue_ + (namedByClient_ ? "" : " at " + ServerName());
}

// On success the caller owns the connection and must put it into an Http at once; on failure http
// is null and whyNot is set. The limit is given in milliseconds here, but in seconds to
// httpSetTimeout.
bool CupsQueue::Connect(http_t*& http, std::string& whyNot) const {
  http = httpConnect2(host_.c_str(), port_, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                      timeLimitSeconds_ * 1000, nullptr);
  if (!http) {
    whyNot = "cannot reach the print server " + ServerName() + Said(cupsLastErrorString());
    return false;
  }
  return true;
}

// An empty result means the queue can take a page.
std::string CupsQueue::Problem() {
  http_t* raw = nullptr;
  std::string whyNot;
  if (!Connect(raw, whyNot)) return whyNot;
  Http http(raw);
  bool timedOut = false;
  httpSetTimeout(http.get(), timeLimitSeconds_, GiveUp, &timedOut);
  ipp_t* request = Request(IPP_OP_GET_PRINTER_ATTRIBUTES, uri_);
  static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-state-reasons",
                                       "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
  const Ipp response(cupsDoRequest(http.get(), request, resource_.c_str()));
  if (timedOut || !response)
    return "no answer from the print server " + ServerName() + " within " + std::to_string(timeLimitSeconds_) +
           " seconds";
  // The codes up to this one are IPP's successes, including those for a request whose attributes
  // were partly ignored or replaced.
  if (ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING)
    return "the print queue " + queue_ + " at " + ServerName() + Said(cupsLastErrorString());
  const std::string message = Text(response.get(), "printer-state-message");
  const std::string said = Said(message.empty() ? Text(response.get(), "printer-state-reasons") : message);
  // A server that leaves out the state is taken to be idle, and below, one that leaves out whether
  // it accepts jobs is taken to accept them: only a clear refusal counts as a problem.
  if (Number(response.get(), "printer-state", IPP_PSTATE_IDLE) == IPP_PSTATE_STOPPED)
    return "the print queue " + queue_ + " is stopped" + said;
  ipp_attribute_t* accepting = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting && !ippGetBoolean(accepting, 0)) return "the print queue " + queue_ + " does not accept jobs" + said;
  return {};
}

std::optional<std::string> CupsQueue::Take(const PdfPage& page, std::string& whyNot) {
  http_t* raw = nullptr;
  if (!Connect(raw, whyNot)) return std::nullopt;
  Http http(raw);
  // Both steps share the connection, and the one that fails has filled whyNot. The Http closes the
  // connection on every way out.
  const auto job = SubmitJob(http.get(), page, whyNot);
  if (!job || !AwaitJob(http.get(), *job, whyNot)) return std::nullopt;
  return queue_ + "-" + std::to_string(*job);
}

std::optional<int> CupsQueue::SubmitJob(http_t* http, const PdfPage& page, std::string& whyNot) const {
  bool timedOut = false;
  httpSetTimeout(http, timeLimitSeconds_, GiveUp, &timedOut);
  // Held by an Ipp, unlike the other requests, because the method may return before sending it.
  Ipp request(Request(IPP_OP_PRINT_JOB, uri_));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "Tamlin page");
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
  // The page's own size (in 1/100 mm) and no scaling: printed 1:1.
  const Ipp size(ippNew());
  // An inch is 2540 hundredths of a millimetre: 36 inches give 91440. Rounding matters for sizes
  // that don't come out even: 8.27 inches are 21005.8 and become 21006, not 21005.
  ippAddInteger(size.get(), IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension",
                static_cast<int>(std::lround(page.widthInches * 2540)));
  ippAddInteger(size.get(), IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension",
                static_cast<int>(std::lround(page.lengthInches * 2540)));
  const Ipp media(ippNew());
  // The collection takes its own reference, so size and media can be deleted at the end of the
  // method without harming the request.
  ippAddCollection(media.get(), IPP_TAG_ZERO, "media-size", size.get());
  ippAddCollection(request.get(), IPP_TAG_JOB, "media-col", media.get());
  ippAddString(request.get(), IPP_TAG_JOB, IPP_TAG_KEYWORD, "print-scaling", nullptr, "none");

  // The page goes from a file in memory, as libcups sends a file.
  FileDescriptor document(::memfd_create("tamlin-page", MFD_CLOEXEC));
  // Writing leaves the file position at the end; without the seek back libcups would find nothing
  // to read.
  if (!document.IsOpen() || !WriteAll(document.Get(), page.bytes) || ::lseek(document.Get(), 0, SEEK_SET) != 0) {
    whyNot = "cannot hold the page for the print queue: " + std::string(std::strerror(errno));
    return std::nullopt;
  }
  // release() gives up ownership because the call frees the request; keeping it would free it
  // twice. The -1 means that no output file is wanted.
  const Ipp response(cupsDoIORequest(http, request.release(), resource_.c_str(), document.Get(), -1));
  if (timedOut || !response) {
    whyNot = timedOut ? "no answer from the print server " + ServerName() + " within " +
                            std::to_string(timeLimitSeconds_) + " seconds"
                      : "the print queue " + queue_ + " did not take the page" + Said(cupsLastErrorString());
    return std::nullopt;
  }
  if (ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) {
    whyNot = "the print queue " + queue_ + " refused the page" + Said(cupsLastErrorString());
    return std::nullopt;
  }
  // The fallback of -1 tells a missing number from one the server gave.
  const int job = Number(response.get(), "job-id", -1);
  if (job < 0) {
    whyNot = "the print queue " + queue_ + " gave the page no job number";
    return std::nullopt;
  }
  return job;
}

// The limit applies to standing still, not to the whole job: with 60 seconds, a job that changes
// every 50 may run for hours. True only for a completed job; otherwise whyNot says what happened.
bool CupsQueue::AwaitJob(http_t* http, int job, std::string& whyNot) const {
  using Clock = std::chrono::steady_clock;
  const std::string name = "job " + queue_ + "-" + std::to_string(job);
  const auto limit = std::chrono::seconds(timeLimitSeconds_);
  auto deadline = Clock::now() + limit;
  // Empty, so it differs from the first snapshot, and the first answer starts the deadline afresh.
  std::string progress;
  auto pause = std::chrono::milliseconds(20);
  for (;;) {
    bool timedOut = false;
    httpSetTimeout(http, timeLimitSeconds_, GiveUp, &timedOut);
    ipp_t* request = Request(IPP_OP_GET_JOB_ATTRIBUTES, uri_);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    static const char* const wanted[] = {"job-state", "job-state-reasons", "job-state-message",
                                         "job-printer-state-message", "job-impressions-completed",
                                         "job-media-sheets-completed", "job-k-octets-processed"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 7, nullptr, wanted);
    const Ipp response(cupsDoRequest(http, request, resource_.c_str()));
    if (timedOut || !response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) {
      whyNot = "no word of " + name + " from the print server " + ServerName() +
               (timedOut ? " within " + std::to_string(timeLimitSeconds_) + " seconds" : Said(cupsLastErrorString()));
      return false;
    }
    // A missing state gives 0, which matches no final state, so polling goes on until the
    // deadline.
    const int state = Number(response.get(), "job-state");
    const std::string reasons = Text(response.get(), "job-state-reasons");
    // The printer's own words come first, then the job's message, then the bare reasons.
    std::string message = Text(response.get(), "job-printer-state-message");
    if (message.empty()) message = Text(response.get(), "job-state-message");
    if (message.empty()) message = reasons;
    switch (state) {
      case IPP_JSTATE_COMPLETED:
        return true;
      case IPP_JSTATE_CANCELED:
        whyNot = name + " was cancelled" + Said(message);
        return false;
      case IPP_JSTATE_ABORTED:
        whyNot = name + " was aborted" + Said(message);
        return false;
      case IPP_JSTATE_STOPPED:
        // Left stopped, it would print whenever the queue goes on: it is
        // taken back, as the page is reported as not printed.
        CancelJob(http, job);
        whyNot = name + " stopped" + Said(message);
        return false;
      default:
        break;
    }
    // Any change of the job counts as progress; none for the whole time
    // limit is a printer that does not answer.
    const std::string now = std::to_string(state) + reasons + "/" +
                            std::to_string(Number(response.get(), "job-impressions-completed")) + "/" +
                            std::to_string(Number(response.get(), "job-media-sheets-completed")) + "/" +
                            std::to_string(Number(response.get(), "job-k-octets-processed"));
    // A snapshot reads like "5job-printing/3/3/120"; if only the 120 grows to 180, the deadline
    // already moves on.
    if (now != progress) {
      progress = now;
      deadline = Clock::now() + limit;
    } else if (Clock::now() >= deadline) {
      // Cancelled for the same reason as a stopped job: it must not print after being reported as
      // failed.
      CancelJob(http, job);
      whyNot = name + " got no further within " + std::to_string(timeLimitSeconds_) + " seconds" + Said(message);
      return false;
    }
    std::this_thread::sleep_for(pause);
    // The pauses run 20, 40, 80, 160, 320 and then 500 ms, so a short job is noticed quickly and a
    // long one doesn't flood the server.
    pause = std::min(pause * 2, std::chrono::milliseconds(500));
  }
}

// The outcome is ignored, as the caller already has its failure to report; ippDelete accepts a
// null response. The connection is left with this method's flag, so a caller that sends more must
// first call httpSetTimeout again.
void CupsQueue::CancelJob(http_t* http, int job) const {
  bool timedOut = false;
  httpSetTimeout(http, timeLimitSeconds_, GiveUp, &timedOut);
  ipp_t* request = Request(IPP_OP_CANCEL_JOB, uri_);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ippDelete(cupsDoRequest(http, request, resource_.c_str()));
}

}  // namespace platform
