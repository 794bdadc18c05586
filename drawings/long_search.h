// Searches whose specification is longer than the disk services take: a
// drawing directory may be up to 64 characters deep, so its drawings' paths
// can pass that.
#pragma once

#include <functional>
#include <string_view>

// Calls search with spec when the disk services take it whole (up to 64
// characters); otherwise with its last part alone while its directory is the
// current one, after which the current drive and that drive's directory are
// put back. false, and no call, when that directory cannot be entered.
bool SearchBySpec(std::string_view spec, const std::function<void(std::string_view)>& search);
