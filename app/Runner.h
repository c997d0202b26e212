// The command line of the hushfall executable: the headless runner and the window.
#pragma once

namespace hf::app {
int RunMain(int argc, char** argv);
}
