// The command line of the hushfall executable: the headless runner and the window.
#pragma once

#include <string>

namespace hf::app {
// `defaultContentDir` is where scenes are read from when --content is not given and no content
// is installed beside the executable (main passes the source tree's content folder, for builds
// that were never installed). Returns the process's exit status.
int RunMain(int argc, char** argv, const char* defaultContentDir);

// The content folder of an executable at `executable`: <prefix>/share/hushfall/content when it
// sits in <prefix>/bin and that folder holds scenes, else `builtIn`.
std::string FindContentDir(const std::string& executable, const std::string& builtIn);
}  // namespace hf::app
