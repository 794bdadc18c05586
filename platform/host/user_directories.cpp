/*
 * Builds the per-user data and state paths from environment variables read anew on each call. Both
 * go through one function that picks the base directory; it only composes the path and creates
 * nothing.
 */
#include "platform/host/user_directories.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/host/help_text.h"

namespace platform {

namespace {

std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string UserDirectory(const std::string& xdgSetting, const std::string& home, const char* fallback) {
  std::string base = xdgSetting;
  // A relative setting counts as none: "data" with home /home/u and fallback /.local/share gives
  // /home/u/.local/share/tamlin.
  if (base.empty() || base.front() != '/') {
    std::string owner = home;
    if (owner.empty()) {
      // The entry's strings lie in buffer, so pw_dir is copied into owner before this block ends.
      passwd entry {}, *found = nullptr;
      char buffer[4096];
      if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        owner = found->pw_dir;
      if (owner.empty()) owner = "/tmp";
    }
    base = owner + fallback;
  }
  return base + "/tamlin";
}

std::string DataDirectory() { return UserDirectory(Getenv("XDG_DATA_HOME"), Getenv("HOME"), "/.local/share"); }

std::string StateDirectory() { return UserDirectory(Getenv("XDG_STATE_HOME"), Getenv("HOME"), "/.local/state"); }

std::string StateDirectoryHelp() {
  return HelpEntry("XDG_STATE_HOME",
                   "each batch run leaves a report in $XDG_STATE_HOME/tamlin (default ~/.local/state/tamlin); "
                   "the last 50 are kept; Tamlin's start-up scan leaves its report there as scan.txt");
}

}  // namespace platform
