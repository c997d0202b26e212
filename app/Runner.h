// The command line of the hushfall executable: the headless runner and the window.
#pragma once

namespace hf::app {
// `defaultContentDir` is where scenes are read from when --content is not given (main passes
// the content folder compiled into the executable). Returns the process's exit status.
int RunMain(int argc, char** argv, const char* defaultContentDir);
}  // namespace hf::app
