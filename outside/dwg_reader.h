// DWG drawings converted to DXF before they are plotted: by LibreDWG built to
// WebAssembly (the npm package @mlightcad/libredwg-web), which our script
// dwg2dxf.mjs runs under Node.js. The build installs the package and the
// script with `npm ci` into dwg/ of the programs' data (share/tamlin).
#pragma once

#include <chrono>
#include <string>

#include "outside/helper_program.h"

namespace outside {

// Where the build puts the script: share/tamlin/dwg/dwg2dxf.mjs beside our bin/.
std::string DwgReaderScript();

// Converts the DWG file into the DXF file, with the work folder as Node.js's
// home, for at most limit. The problem names what failed: Node.js or the
// reader missing, a drawing the reader cannot read, the time limit.
StepResult ConvertDwgToDxf(const std::string& dwgPath, const std::string& dxfPath, const std::string& workFolder,
                           std::chrono::seconds limit, const platform::InterruptCatcher& catcher);

}  // namespace outside
