/*
 * Walks argv once from the left and lets the first argument that settles the matter decide the
 * exit status: a help or version text printed, or an unknown option refused; reaching the end
 * gives no value.
 */
#include "platform/program_options.h"

#include <cstdio>

#include "platform/host/cp437.h"
#include "platform/host/help_text.h"
#include "tamlin_version.h"

namespace platform {

namespace {

int Print(const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // Flushes here because buffered output may fail only on its way out, and the status has to tell.
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

std::string VersionLine(std::string_view program) {
  return std::string(program) + " " + kTamlinVersion + " (" + kTamlinVersionDate + ")\n";
}

std::string CommonOptionsHelp(bool shortHelp) {
  return HelpEntry(shortHelp ? "-h, --help" : "--help", "this help") +
         HelpEntry("--version", "the version and its date");
}

std::optional<int> TakeCommonOptions(int argc, char** argv, const CommonOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || (options.shortHelp && argument == "-h")) return Print(options.help());
    if (argument == "--version") return Print(VersionLine(options.program));
    // Lets operands and a lone "-" pass, and makes sure that argument[1] exists below.
    if (argument.size() < 2 || argument[0] != '-') continue;
    bool known = options.singleDashSwitches && argument[1] != '-';
    for (const ProgramOption& own : options.own) {
      if (argument != own.name) continue;
      known = true;
      // Steps over the value, so that one spelled "--help" is not taken for the option; a value
      // missing at the end simply ends the loop.
      if (own.takesValue) ++i;
    }
    if (known) continue;
    std::fprintf(stderr, "%.*s: unknown option %s (%.*s --help lists the options)\n",
                 static_cast<int>(options.program.size()), options.program.data(), ShownText(argument).c_str(),
                 static_cast<int>(options.program.size()), options.program.data());
    return 2;
  }
  return std::nullopt;
}

}  // namespace platform
