// The user's own directories on the host, by the XDG rules: where the
// programs keep their data (drive C: and the printer file by default) and
// their state (the reports of the batch runs).
#pragma once

#include <string>

namespace platform {

// xdgSetting + "/tamlin" when it is an absolute path, else home + fallback +
// "/tamlin"; without a home, the account's home directory from the password
// database, then /tmp.
std::string UserDirectory(const std::string& xdgSetting, const std::string& home, const char* fallback);

// $XDG_DATA_HOME/tamlin (~/.local/share/tamlin) and $XDG_STATE_HOME/tamlin
// (~/.local/state/tamlin), from the environment as it is now.
std::string DataDirectory();
std::string StateDirectory();

// The help line of where the run reports go, for --help.
std::string StateDirectoryHelp();

}  // namespace platform
