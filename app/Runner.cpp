// Placeholder until the runner lands.
#include "app/Runner.h"

namespace hf::app {
int RunMain(int, char**) { return 0; }
}  // namespace hf::app
