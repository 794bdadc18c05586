// Test support: a CUPS server of the test's own, nothing of the system's
// print service: its configuration, spool and logs in a fresh folder, a unix
// socket and a loopback port, and queues whose device is a file
// (FileDevice Yes). Started when made, stopped when it goes.
//
//   PrivateCups cups;
//   cups.AddQueue("Q");                        // jobs end up in cups.Output("Q")
//   setenv("CUPS_SERVER", cups.Socket().c_str(), 1);
#pragma once

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/pdf_tools.h"

class PrivateCups {
  // The server's folder: the tests' own, but not under /dev (TMPDIR=/dev/shm),
  // where the server takes a queue's file for a device and never makes it.
  static std::filesystem::path ServerFolder() {
    const std::string temporary = ::testing::TempDir();
    return temporary.rfind("/dev/", 0) == 0 ? std::filesystem::path("/tmp") : std::filesystem::path(temporary);
  }

 public:
  PrivateCups() : root_(ServerFolder() / ("cups_" + std::to_string(::getpid()))) {
    namespace fs = std::filesystem;
    fs::remove_all(root_);
    for (const char* dir : {"spool", "cache", "state", "log", "tmp", "out", "ppd"}) fs::create_directories(root_ / dir);
    // The filters run as the server's user and write where the queues print.
    fs::permissions(root_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(root_ / "out", fs::perms::all | fs::perms::sticky_bit);
    port_ = FreePort();
    const std::string user = ::geteuid() == 0 ? "lp" : Own(true);
    const std::string group = ::geteuid() == 0 ? "lp" : Own(false);
    WriteHostFile(root_ / "cups-files.conf",
                  "ServerRoot " + root_.string() + "\nRequestRoot " + (root_ / "spool").string() + "\nCacheDir " +
                      (root_ / "cache").string() + "\nStateDir " + (root_ / "state").string() + "\nTempDir " +
                      (root_ / "tmp").string() + "\nAccessLog " + (root_ / "log/access_log").string() +
                      "\nErrorLog " + (root_ / "log/error_log").string() + "\nPageLog " +
                      (root_ / "log/page_log").string() + "\nPrintcap " + (root_ / "printcap").string() +
                      "\nFileDevice Yes\nUser " + user + "\nGroup " + group + "\nSystemGroup root lpadmin\n");
    WriteHostFile(root_ / "cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) + "\nListen " + Socket() +
                                            "\nBrowsing No\nWebInterface No\nPreserveJobHistory Yes\nLogLevel info\n"
                                            "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n"
                                            "  Allow from @LOCAL\n</Location>\n<Policy default>\n  <Limit All>\n"
                                            "    Order deny,allow\n  </Limit>\n</Policy>\n");
    WriteHostFile(root_ / "roll.ppd", kRollPrinterPpd);
    const auto program = platform::FindHostProgram("cupsd");
    if (!program) {
      problem_ = "cupsd is not installed";
      return;
    }
    platform::ProgramRun run;
    run.program = *program;
    run.arguments = {"-f", "-c", (root_ / "cupsd.conf").string(), "-s", (root_ / "cups-files.conf").string()};
    run.environment = platform::EnvironmentWith({});
    std::string whyNot;
    auto started = platform::StartProgram(run, whyNot);
    if (!started) {
      problem_ = whyNot;
      return;
    }
    server_ = std::move(*started);
    // Ready when it answers; it takes some hundredths of a second.
    for (int tries = 0; tries < 500; ++tries) {
      if (Admin("lpstat", {"-r"}).out.find("scheduler is running") != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    problem_ = "cupsd did not start: " + ReadHostFile(root_ / "log/error_log");
  }
  ~PrivateCups() {
    if (server_.Running()) {
      ::kill(server_.Pid(), SIGCONT);
      ::kill(server_.Pid(), SIGTERM);
      std::string whyNot;
      server_.Wait(whyNot);
    }
    std::filesystem::remove_all(root_);
  }
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Why the server is not running; empty when it is.
  const std::string& Problem() const { return problem_; }
  std::string Socket() const { return (root_ / "cups.sock").string(); }
  int Port() const { return port_; }
  int Pid() const { return server_.Pid(); }
  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Output(const std::string& queue) const { return root_ / "out" / (queue + ".prn"); }

  // A queue printing into Output(queue), or to the device at deviceUri when
  // given, with the driver of a roll printer that takes PDF at any size.
  bool AddQueue(const std::string& queue, const std::string& deviceUri = {}) {
    const std::string uri = deviceUri.empty() ? "file://" + Output(queue).string() : deviceUri;
    const ProgramResult added = Admin("lpadmin", {"-p", queue, "-E", "-v", uri, "-P", (root_ / "roll.ppd").string()});
    if (added.status != 0) ADD_FAILURE() << added.out;
    return added.status == 0;
  }
  // lpadmin, lpstat, cupsdisable, cupsreject ... on this server.
  ProgramResult Admin(const std::string& tool, std::vector<std::string> arguments) const {
    const auto program = platform::FindHostProgram(tool);
    if (!program) return ProgramResult{-1, "", tool + " is not installed"};
    platform::ProgramRun run;
    run.program = *program;
    run.arguments = std::move(arguments);
    run.environment = platform::EnvironmentWith({"CUPS_SERVER=" + Socket()});
    const auto out = root_ / (tool + ".out");
    const platform::FileDescriptor fd(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    run.outputFd = fd.Get();
    run.errorFd = fd.Get();
    std::string whyNot;
    const auto status = platform::RunProgram(run, whyNot);
    return ProgramResult{status.value_or(-1), ReadHostFile(out), whyNot};
  }

  // A loopback port that takes connections and never answers: a printer or
  // a server that has hung. Closed when it goes.
  class SilentPort {
   public:
    SilentPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t size = sizeof address;
      if (::bind(fd_.Get(), reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd_.Get(), 8) == 0 &&
          ::getsockname(fd_.Get(), reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port_ = ntohs(address.sin_port);
    }
    int Port() const { return port_; }

   private:
    platform::FileDescriptor fd_;
    int port_ = 0;
  };

 private:
  static int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    ::close(fd);
    return port;
  }
  static std::string Own(bool user) {
    if (user) {
      const passwd* entry = ::getpwuid(::geteuid());
      return entry ? entry->pw_name : "nobody";
    }
    const group* entry = ::getgrgid(::getegid());
    return entry ? entry->gr_name : "nogroup";
  }

  // A roll printer taking PDF pages of any size: CUPS's own pdftopdf lays
  // them out (at the size and scaling the job asks for) and the result goes
  // to the device.
  static constexpr const char* kRollPrinterPpd =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TAMROLL.PPD\"\n*Manufacturer: \"Test\"\n"
      "*Product: \"(Test roll printer)\"\n*ModelName: \"Test roll printer\"\n*ShortNickName: \"Test roll printer\"\n"
      "*NickName: \"Test roll printer\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
      "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
      "*TTRasterizer: Type42\n*cupsFilter: \"application/vnd.cups-pdf 0 -\"\n"
      "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: Letter\n"
      "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
      "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: Letter\n"
      "*PageRegion Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
      "*DefaultImageableArea: Letter\n*ImageableArea Letter/Letter: \"0 0 612 792\"\n"
      "*DefaultPaperDimension: Letter\n*PaperDimension Letter/Letter: \"612 792\"\n*VariablePaperSize: True\n"
      "*MaxMediaWidth: \"3000\"\n*MaxMediaHeight: \"100000\"\n*HWMargins: 0 0 0 0\n"
      "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice\"\n"
      "*ParamCustomPageSize Width: 1 points 72 3000\n*ParamCustomPageSize Height: 2 points 72 100000\n"
      "*ParamCustomPageSize WidthOffset: 3 points 0 0\n*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
      "*ParamCustomPageSize Orientation: 5 int 0 0\n";

  std::filesystem::path root_;
  int port_ = 0;
  platform::ChildProcess server_;
  std::string problem_;
};
